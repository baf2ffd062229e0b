// The choice of event layer on Linux: X11 where a display with XTest opens, else dry-run
// with one line saying why; TARNWICK_INPUT overrides. (The error for an unknown setting is
// tested with the dry-run layer in tests/input.)
#include "internal/input/layer_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "internal/base/log.h"
#include "internal/input/events_dryrun.h"
#include "internal/input/events_x11.h"
#include "tests/input_x11/xvfb_server.h"

namespace tarnwick::x11test {
namespace {

using input::ChooseEventLayer;
using input::DryRunEventLayer;
using input::X11EventLayer;
using ::testing::ElementsAre;

bool isX11(const std::shared_ptr<input::EventLayer>& layer) {
  return dynamic_cast<X11EventLayer*>(layer.get()) != nullptr;
}
bool isDryRun(const std::shared_ptr<input::EventLayer>& layer) {
  return dynamic_cast<DryRunEventLayer*>(layer.get()) != nullptr;
}

std::string dryRunLine(const std::string& why) {
  return "input: using the dry-run event layer (" + why + "); no input will be posted";
}

class LayerChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TARNWICK_INPUT");
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    unsetenv("TARNWICK_INPUT");
    unsetenv("DISPLAY");
  }

  // Starts an Xvfb with `args` and points DISPLAY at it.
  void UseXvfb(std::vector<std::string> args = {}) {
    auto xvfb = XvfbServer::Start(std::move(args));
    ASSERT_TRUE(xvfb.ok()) << xvfb.error().message();
    xvfb_ = std::move(xvfb.value());
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
  }

  std::unique_ptr<XvfbServer> xvfb_;
};

TEST_F(LayerChoiceTest, X11WhereADisplayWithXTestOpens) {
  UseXvfb();
  for (const char* setting : {"", "auto", "x11"}) {
    setenv("TARNWICK_INPUT", setting, 1);
    base::log::Capture log;
    EXPECT_TRUE(isX11(ChooseEventLayer())) << setting;
    EXPECT_THAT(log.Lines(),
                ElementsAre("input: posting through XTest on display \"" + xvfb_->display() + "\""))
        << setting;
  }
}

TEST_F(LayerChoiceTest, DryRunOnRequestEvenWithADisplay) {
  UseXvfb();
  setenv("TARNWICK_INPUT", "dry-run", 1);
  base::log::Capture log;
  EXPECT_TRUE(isDryRun(ChooseEventLayer()));
  EXPECT_THAT(log.Lines(), ElementsAre(dryRunLine("TARNWICK_INPUT=dry-run")));
}

TEST_F(LayerChoiceTest, DryRunWithoutADisplaySaysWhy) {
  struct Case {
    const char* display;  // nullptr: unset
    const char* setting;
    std::string why;
  };
  const Case cases[] = {
      {nullptr, "", "DISPLAY is not set"},
      {nullptr, "auto", "DISPLAY is not set"},
      {nullptr, "x11", "TARNWICK_INPUT=x11, but DISPLAY is not set"},
      {":4077", "", "cannot open display \":4077\""},
  };
  for (const auto& c : cases) {
    if (c.display != nullptr) {
      setenv("DISPLAY", c.display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    setenv("TARNWICK_INPUT", c.setting, 1);
    base::log::Capture log;
    EXPECT_TRUE(isDryRun(ChooseEventLayer())) << c.why;
    EXPECT_THAT(log.Lines(), ElementsAre(dryRunLine(c.why)));
  }
}

TEST_F(LayerChoiceTest, DryRunWhenTheDisplayOffersNoXTest) {
  UseXvfb({"-extension", "XTEST"});
  base::log::Capture log;
  EXPECT_TRUE(isDryRun(ChooseEventLayer()));
  EXPECT_THAT(log.Lines(),
              ElementsAre(dryRunLine("display \"" + xvfb_->display() + "\" does not offer XTest")));
}

}  // namespace
}  // namespace tarnwick::x11test
