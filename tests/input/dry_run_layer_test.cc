// The dry-run layer's log lines and the input setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/base/log.h"
#include "internal/input/events_dryrun.h"
#include "internal/input/input_desktop.h"
#include "internal/input/layer_choice.h"

namespace tarnwick::input {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(DryRunLayerTest, LogsOneLinePerEventAndKeepsAVirtualPointer) {
  auto layer = std::make_shared<DryRunEventLayer>();
  auto controller = newController(layer);
  base::log::Capture log;
  controller->Move(2, 1);
  controller->ButtonDown("left");
  controller->Move(0, -1);
  controller->ButtonUp("left");
  controller->Click("right");
  controller->ClickCount("left", 3);
  controller->DoubleClick("middle");
  controller->Scroll(0, -1);
  controller->KeyTap(" Return ");
  controller->KeyTap("VolumeUp");
  controller->KeyTap("\"");
  controller->Shortcut({"Command", " ", "Shift"}, "Z");
  EXPECT_THAT(log.Lines(),
              ElementsAre("dry-run: move x=10 y=5 dx=10 dy=5",
                          "dry-run: button-down button=\"left\" x=10 y=5",
                          "dry-run: drag button=\"left\" x=10 y=0",
                          "dry-run: button-up button=\"left\" x=10 y=0",
                          "dry-run: click button=\"right\" x=10 y=0",
                          "dry-run: click-count button=\"left\" count=3 x=10 y=0",
                          "dry-run: double-click button=\"middle\" x=10 y=0",
                          "dry-run: scroll dx=0 dy=-12 x=10 y=0", "dry-run: key key=\"enter\"",
                          "dry-run: media-key key=\"audio_vol_up\"", "dry-run: key key=\"\\\"\"",
                          "dry-run: shortcut modifiers=[cmd shift] key=\"Z\""));
  EXPECT_EQ(layer->currentPointer(), (Point{10, 0}));
}

class InputSettingTest : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("TARNWICK_INPUT"); }
};

TEST_F(InputSettingTest, KnownValuesAreAcceptedAndOthersExplained) {
  for (const char* value : {"", "auto", "x11", "dry-run"}) {
    setenv("TARNWICK_INPUT", value, 1);
    EXPECT_FALSE(ValidateInputSetting()) << value;
  }
  unsetenv("TARNWICK_INPUT");
  EXPECT_FALSE(ValidateInputSetting());

  setenv("TARNWICK_INPUT", "X11", 1);
  auto err = ValidateInputSetting();
  ASSERT_TRUE(err);
  EXPECT_THAT(err->message(), HasSubstr("\"X11\""));
  EXPECT_THAT(err->message(), HasSubstr("auto, x11 or dry-run"));
}

TEST_F(InputSettingTest, DryRunIsChosenOnRequestWithALogLine) {
  setenv("TARNWICK_INPUT", "dry-run", 1);
  base::log::Capture log;
  auto layer = ChooseEventLayer();
  EXPECT_NE(dynamic_cast<DryRunEventLayer*>(layer.get()), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace tarnwick::input
