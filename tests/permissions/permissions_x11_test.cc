// The Linux answer against real X servers (Xvfb with and without XTEST).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "internal/permissions/permissions.h"
#include "tests/input_x11/xvfb_server.h"

namespace tarnwick::permissions {
namespace {

void setOrUnset(const char* name, const char* value) {
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

class X11PermissionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("TARNWICK_INPUT");
    ::unsetenv("DISPLAY");
  }
  // Both queries, which must agree on Linux.
  void expectTrusted(bool want) {
    EXPECT_EQ(Check(), want);
    EXPECT_EQ(CheckAndPrompt(), want);
  }
};

TEST_F(X11PermissionsTest, AnswersForEveryInputSettingAndDisplay) {
  auto serverWithXTest = x11test::XvfbServer::Start();
  auto serverWithoutXTest = x11test::XvfbServer::Start({"-extension", "XTEST"});
  ASSERT_TRUE(serverWithXTest.ok() && serverWithoutXTest.ok()) << "Xvfb did not start";
  const std::string withXTest = serverWithXTest.value()->display();
  const std::string withoutXTest = serverWithoutXTest.value()->display();
  struct Case {
    const char* input;  // TARNWICK_INPUT, or null for unset
    std::optional<std::string> display;
    bool trusted;
  } cases[] = {
      {nullptr, std::nullopt, true},    // dry-run
      {nullptr, withXTest, true},       // X11
      {nullptr, withoutXTest, true},    // auto falls back to dry-run
      {"auto", ":9999", true},          // no server there: dry-run
      {"dry-run", withoutXTest, true},  // asked for
      {"dry-run", std::nullopt, true},  // asked for
      {"x11", withXTest, true},         // asked for, and offered
      {"x11", withoutXTest, false},     // no XTest
      {"x11", ":9999", false},          // no server
      {"x11", std::nullopt, false},     // no display at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input ? c.input : "<unset>") + " on " +
                 c.display.value_or("<no display>"));
    setOrUnset("TARNWICK_INPUT", c.input);
    setOrUnset("DISPLAY", c.display ? c.display->c_str() : nullptr);
    expectTrusted(c.trusted);
  }
}

}  // namespace
}  // namespace tarnwick::permissions
