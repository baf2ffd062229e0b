// The Linux answer against real X servers (Xvfb with and without XTEST).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/permissions/permissions.h"

extern char** environ;

namespace tarnwick::permissions {
namespace {

// A private X server; its display name is ":N".
class Xvfb {
 public:
  explicit Xvfb(bool withXTest) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::string displayFd = std::to_string(fds[1]);
    std::vector<const char*> argv{"Xvfb", "-displayfd", displayFd.c_str(), "-screen",
                                  "0",    "320x200x24", "-nolisten",       "tcp"};
    if (!withXTest) {
      argv.push_back("-extension");
      argv.push_back("XTEST");
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd p{.fd = fds[0], .events = POLLIN, .revents = 0};
    char c;
    while (pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::optional<std::string>& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> display_;
};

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
  Xvfb withXTest(true), withoutXTest(false);
  ASSERT_TRUE(withXTest.display() && withoutXTest.display()) << "Xvfb did not start";
  struct Case {
    const char* input;  // TARNWICK_INPUT, or null for unset
    std::optional<std::string> display;
    bool trusted;
  } cases[] = {
      {nullptr, std::nullopt, true},
      {nullptr, withXTest.display(), true},
      {nullptr, withoutXTest.display(), true},  // auto falls back to dry-run
      {"auto", ":9999", true},
      {"dry-run", withoutXTest.display(), true},
      {"dry-run", std::nullopt, true},
      {"x11", withXTest.display(), true},
      {"x11", withoutXTest.display(), false},
      {"x11", ":9999", false},
      {"x11", std::nullopt, false},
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
