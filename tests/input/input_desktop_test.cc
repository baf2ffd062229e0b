#include "internal/input/input_desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/base/log.h"
#include "tests/input/recording_layer.h"

namespace tarnwick::input {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingLayer;

class DesktopControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingLayer> layer = std::make_shared<RecordingLayer>();
  std::shared_ptr<desktopController> controller = newController(layer);
};

struct MoveCase {
  const char* name;
  std::vector<std::pair<double, double>> moves;
  std::vector<std::string> calls;
};

class MoveFractionsTest : public DesktopControllerTest,
                          public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveFractionsTest, PostsWholePixelsAndCarriesTheRest) {
  layer->SetPointer({100, 100});
  for (auto [dx, dy] : GetParam().moves) controller->Move(dx, dy);
  EXPECT_EQ(layer->Calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFractionsTest,
    ::testing::Values(
        MoveCase{"tenths", {{0.1, 0}, {0.1, 0}}, {"move 101 100 d 1 0"}},
        // The second 0.1 leaves nothing behind: the next 0.1 posts nothing.
        MoveCase{"tenthsThenAnother", {{0.1, 0}, {0.1, 0}, {0.1, 0}}, {"move 101 100 d 1 0"}},
        MoveCase{"eighths",
                 {{0.125, 0}, {0.125, 0}, {0.125, 0}, {0.125, 0}},
                 {"move 101 100 d 1 0", "move 102 100 d 1 0"}},
        // Four eighths leave 0.5; one more 0.1 makes exactly 1.
        MoveCase{"eighthsCarryHalf",
                 {{0.125, 0}, {0.125, 0}, {0.125, 0}, {0.125, 0}, {0.1, 0}},
                 {"move 101 100 d 1 0", "move 102 100 d 1 0", "move 103 100 d 1 0"}},
        // Truncation toward zero leaves -0.5; another -0.1 makes -1.
        MoveCase{"negative", {{-0.3, 0}, {-0.1, 0}}, {"move 99 100 d -1 0", "move 98 100 d -1 0"}},
        MoveCase{"oneUnit", {{1, 1}}, {"move 105 105 d 5 5"}},
        MoveCase{"mixedSigns", {{0.5, -0.5}}, {"move 102 98 d 2 -2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopControllerTest, MovesDragTheHeldButtonUntilItIsReleased) {
  layer->SetPointer({10, 10});
  controller->ButtonDown("left");
  controller->Move(2, 0);
  controller->ButtonUp("left");
  controller->Move(2, 0);
  EXPECT_THAT(layer->Calls(),
              ElementsAre("down left", "drag left 20 10", "up left", "move 30 10 d 10 0"));
}

TEST_F(DesktopControllerTest, ReleaseOfAnotherButtonKeepsTheHeldOne) {
  controller->ButtonDown("left");
  controller->ButtonUp("right");
  controller->Move(1, 0);
  EXPECT_THAT(layer->Calls(), ElementsAre("down left", "up right", "drag left 5 0"));
}

TEST_F(DesktopControllerTest, SecondPressReplacesTheHeldButtonWithoutARelease) {
  controller->ButtonDown("left");
  controller->ButtonDown("right");
  controller->Move(0, 1);
  controller->ButtonUp("left");  // not the held one: "right" keeps dragging
  controller->Move(0, 1);
  EXPECT_THAT(layer->Calls(), ElementsAre("down left", "down right", "drag right 0 5", "up left",
                                          "drag right 0 10"));
}

TEST_F(DesktopControllerTest, ButtonNamesCompareByteForByte) {
  controller->ButtonDown("left");
  controller->ButtonUp("Left");
  controller->Move(1, 0);
  EXPECT_THAT(layer->Calls(), ElementsAre("down left", "up Left", "drag left 5 0"));
}

TEST_F(DesktopControllerTest, ClicksAndKeysAreForwardedAndIgnoreTheHeldButton) {
  controller->ButtonDown("left");
  controller->Click("right");
  controller->ClickCount("middle", 3);
  controller->DoubleClick("left");
  controller->KeyTap("Return");
  controller->Shortcut({"cmd", "shift"}, "z");
  controller->Move(1, 0);
  EXPECT_THAT(layer->Calls(),
              ElementsAre("down left", "click right", "click middle x3", "double left",
                          "key Return", "shortcut [cmd shift] z", "drag left 5 0"));
}

TEST_F(DesktopControllerTest, PermissionHintOnTheTwelfthStuckMoveAndNeverAgain) {
  layer->SetStuck(true);
  base::log::Capture log;
  for (int i = 0; i < 11; ++i) controller->Move(1, 0);
  EXPECT_THAT(log.Lines(), IsEmpty());

  controller->Move(1, 0);
  EXPECT_THAT(
      log.Lines(),
      ElementsAre(
          "WARNING: Movement events are arriving, but macOS cursor is not moving.",
          "ACTION: Grant Accessibility to the app running this server (Terminal/iTerm or "
          "Tarnwick.app).",
          "Quick open: open "
          "'x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility'"));

  controller->Move(1, 0);  // thirteenth
  layer->SetStuck(false);
  controller->Move(1, 0);  // resets the count
  layer->SetStuck(true);
  for (int i = 0; i < 20; ++i) controller->Move(1, 0);
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(DesktopControllerTest, AMoveThatChangesThePointerResetsTheStuckCount) {
  base::log::Capture log;
  layer->SetStuck(true);
  for (int i = 0; i < 11; ++i) controller->Move(1, 0);
  layer->SetStuck(false);
  controller->Move(1, 0);
  layer->SetStuck(true);
  for (int i = 0; i < 11; ++i) controller->Move(1, 0);
  EXPECT_THAT(log.Lines(), IsEmpty());
  controller->Move(1, 0);
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(DesktopControllerTest, MovesBelowAPixelNeitherPostNorCount) {
  base::log::Capture log;
  layer->SetStuck(true);
  for (int i = 0; i < 11; ++i) controller->Move(1, 0);
  for (int i = 0; i < 5; ++i) controller->Move(0.01, 0);  // 0.25 px in all: nothing posted
  EXPECT_EQ(layer->Calls().size(), 11u);
  EXPECT_THAT(log.Lines(), IsEmpty());
}

struct ScrollCase {
  const char* name;
  std::vector<std::pair<double, double>> scrolls;
  std::vector<std::string> calls;
};

class ScrollRemaindersTest : public DesktopControllerTest,
                             public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollRemaindersTest, PostsWholePixelsAndCarriesTheRest) {
  for (auto [dx, dy] : GetParam().scrolls) controller->Scroll(dx, dy);
  EXPECT_EQ(layer->Calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollRemaindersTest,
    ::testing::Values(ScrollCase{"eighths", {{0.125, 0}, {0.125, 0}}, {"scroll 1 0", "scroll 2 0"}},
                      ScrollCase{"downOne", {{0, -1}}, {"scroll 0 -12"}},
                      // 0.6, then 1.2 (posted as 1): about 0.2 stays in each remainder,
                      // so three more calls reach 2.0 again.
                      ScrollCase{"twentieths",
                                 {{0.05, 0.05}, {0.05, 0.05}, {0.05, 0.05}, {0.05, 0.05}},
                                 {"scroll 1 1", "scroll 1 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Absurd amounts must not leave a remainder that freezes the pointer for good.
TEST_F(DesktopControllerTest, NonFiniteSumsAreDroppedAndLaterMovesStillWork) {
  controller->Move(1e308, 0);  // 5e308 overflows to infinity
  controller->Scroll(0, -1e308);
  controller->Move(1, 0);
  controller->Scroll(0, 1);
  EXPECT_THAT(layer->Calls(), ElementsAre("move 5 0 d 5 0", "scroll 0 12"));
}

}  // namespace
}  // namespace tarnwick::input
