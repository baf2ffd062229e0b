// The darwin pointer events against the stand-in's record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "internal/base/log.h"
#include "internal/input/events_darwin.h"
#include "internal/input/input_desktop.h"
#include "tests/input/darwin_fixture.h"

namespace tarnwick::input {
namespace {

using standin::PostedEvent;
using testing::DarwinTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Fields = std::map<CGEventField, int64_t>;

std::vector<CGEventType> typesOf(const std::vector<PostedEvent>& events) {
  std::vector<CGEventType> types;
  for (const auto& e : events) types.push_back(e.type);
  return types;
}

struct ButtonCase {
  const char* name;
  CGMouseButton button;
  CGEventType down, drag, up;
  bool buttonNumber;
};

class ButtonMappingTest : public DarwinTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonMappingTest, FirstByteChoosesTheButton) {
  const ButtonCase& c = GetParam();
  layer->buttonDown(c.name);
  layer->movePointerWithButton(10, 20, c.name);
  layer->buttonUp(c.name);

  auto events = standin::Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_THAT(typesOf(events), ElementsAre(c.down, c.drag, c.up));
  for (const auto& e : events) {
    EXPECT_EQ(e.button, c.button);
    EXPECT_EQ(e.fields.contains(kCGMouseEventButtonNumber), c.buttonNumber);
    if (c.buttonNumber) {
      EXPECT_EQ(e.fields.at(kCGMouseEventButtonNumber), 2);
    }
    EXPECT_EQ(e.tap, kCGHIDEventTap);
    EXPECT_EQ(e.sourceId, 0);
    EXPECT_FALSE(e.fields.contains(kCGMouseEventClickState));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ButtonMappingTest,
    ::testing::Values(ButtonCase{"right", kCGMouseButtonRight, kCGEventRightMouseDown,
                                 kCGEventRightMouseDragged, kCGEventRightMouseUp, false},
                      ButtonCase{"rubbish", kCGMouseButtonRight, kCGEventRightMouseDown,
                                 kCGEventRightMouseDragged, kCGEventRightMouseUp, false},
                      ButtonCase{"middle", kCGMouseButtonCenter, kCGEventOtherMouseDown,
                                 kCGEventOtherMouseDragged, kCGEventOtherMouseUp, true},
                      ButtonCase{"left", kCGMouseButtonLeft, kCGEventLeftMouseDown,
                                 kCGEventLeftMouseDragged, kCGEventLeftMouseUp, false},
                      ButtonCase{"", kCGMouseButtonLeft, kCGEventLeftMouseDown,
                                 kCGEventLeftMouseDragged, kCGEventLeftMouseUp, false},
                      ButtonCase{"Right", kCGMouseButtonLeft, kCGEventLeftMouseDown,
                                 kCGEventLeftMouseDragged, kCGEventLeftMouseUp, false}));

TEST_F(DarwinTest, ClickIsAPressAndReleaseWithoutClickState) {
  for (int64_t count : {1, 0, -5}) {
    standin::Reset();
    layer->clickButtonCount("left", count);
    auto events = standin::Events();
    ASSERT_EQ(events.size(), 2u) << count;
    EXPECT_THAT(typesOf(events), ElementsAre(kCGEventLeftMouseDown, kCGEventLeftMouseUp));
    for (const auto& e : events) {
      EXPECT_FALSE(e.fields.contains(kCGMouseEventClickState));
      EXPECT_EQ(e.sourceId, 0);
    }
  }
}

TEST_F(DarwinTest, CountedClickIsOnePairFromAHidSystemSource) {
  for (int64_t count : {2, 3}) {
    standin::Reset();
    standin::SetPointer({40.5, 60.25});
    layer->clickButtonCount("left", count);
    auto events = standin::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_THAT(typesOf(events), ElementsAre(kCGEventLeftMouseDown, kCGEventLeftMouseUp));
    for (const auto& e : events) {
      EXPECT_EQ(e.fields.at(kCGMouseEventClickState), count);
      EXPECT_NE(e.sourceId, 0);
      EXPECT_EQ(e.sourceState, kCGEventSourceStateHIDSystemState);
      EXPECT_EQ(e.location.x, 40.5);
      EXPECT_EQ(e.location.y, 60.25);
    }
    EXPECT_EQ(events[0].sourceId, events[1].sourceId);
  }
}

TEST_F(DarwinTest, DoubleClickIsTwoPairsSixtyMillisecondsApart) {
  standin::SetPointer({7, 8});
  layer->doubleClickButton("middle");
  auto events = standin::Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_THAT(typesOf(events), ElementsAre(kCGEventOtherMouseDown, kCGEventOtherMouseUp,
                                           kCGEventOtherMouseDown, kCGEventOtherMouseUp));
  std::vector<int64_t> states;
  for (const auto& e : events) {
    states.push_back(e.fields.at(kCGMouseEventClickState));
    EXPECT_EQ(e.fields.at(kCGMouseEventButtonNumber), 2);
    EXPECT_EQ(e.sourceId, events[0].sourceId);
    EXPECT_EQ(e.location.x, 7);
    EXPECT_EQ(e.location.y, 8);
  }
  EXPECT_THAT(states, ElementsAre(1, 1, 2, 2));
  EXPECT_GE(events[2].postedAt - events[1].postedAt, std::chrono::milliseconds(60));
}

TEST_F(DarwinTest, ScrollPostsAZeroDeltaMoveThenVerticalThenHorizontalWheel) {
  standin::SetPointer({30.9, 40.2});
  layer->scrollBy(0, 5);
  layer->scrollBy(-3, -4);
  auto events = standin::Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_THAT(typesOf(events), ElementsAre(kCGEventMouseMoved, kCGEventScrollWheel,
                                           kCGEventMouseMoved, kCGEventScrollWheel));
  EXPECT_EQ(events[0].location.x, 30.9);
  EXPECT_EQ(events[0].location.y, 40.2);
  EXPECT_EQ(events[0].fields, (Fields{{kCGMouseEventDeltaX, 0}, {kCGMouseEventDeltaY, 0}}));
  EXPECT_EQ(events[1].scrollUnit, kCGScrollEventUnitPixel);
  EXPECT_THAT(events[1].wheels, ElementsAre(5, 0));
  EXPECT_THAT(events[3].wheels, ElementsAre(-4, -3));
}

TEST_F(DarwinTest, LocationIsTruncatedTowardZero) {
  standin::SetPointer({100.7, -10.7});
  EXPECT_EQ(layer->currentPointer(), (Point{100, -10}));
  // Events at the current location use the coordinates as read.
  layer->buttonDown("left");
  EXPECT_EQ(standin::Events().at(0).location.x, 100.7);
  EXPECT_EQ(standin::Events().at(0).location.y, -10.7);
}

TEST_F(DarwinTest, MovesKeepTheLow32BitsAndCarryTheirDeltas) {
  layer->movePointerAbsolute((int64_t{1} << 32) + 5, -1, 3, -4);
  layer->movePointerAbsolute((int64_t{1} << 32) + (int64_t{1} << 31), 7, (int64_t{1} << 32) - 1, 0);
  auto events = standin::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, kCGEventMouseMoved);
  EXPECT_EQ(events[0].button, kCGMouseButtonLeft);
  EXPECT_EQ(events[0].location.x, 5);
  EXPECT_EQ(events[0].location.y, -1);
  EXPECT_EQ(events[0].fields, (Fields{{kCGMouseEventDeltaX, 3}, {kCGMouseEventDeltaY, -4}}));
  EXPECT_EQ(events[1].location.x, -2147483648.0);
  EXPECT_EQ(events[1].fields.at(kCGMouseEventDeltaX), -1);
  EXPECT_EQ(standin::Pointer().x, -2147483648.0);
}

TEST_F(DarwinTest, DragsCarryNoDeltas) {
  layer->movePointerWithButton(12, 34, "left");
  auto events = standin::Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, kCGEventLeftMouseDragged);
  EXPECT_FALSE(events[0].fields.contains(kCGMouseEventDeltaX));
  EXPECT_FALSE(events[0].fields.contains(kCGMouseEventDeltaY));
  EXPECT_EQ(standin::Pointer().x, 12);
}

// AppKit ties a press, its drags and its release into one gesture by their event number;
// without it a click into a background window does not focus it and window drags fail.
TEST_F(DarwinTest, PressesAreNumberedAboveTheHidSystemCountAndTheirDragsAndReleasesShareIt) {
  standin::SetEventCounter(kCGEventLeftMouseDown, 5);
  standin::SetEventCounter(kCGEventRightMouseDown, 7);
  standin::SetEventCounter(kCGEventOtherMouseDown, 1);

  layer->movePointerWithButton(1, 1, "middle");  // no press yet: no number
  layer->buttonDown("left");                     // 14
  layer->movePointerWithButton(2, 2, "left");
  layer->buttonDown("right");  // 15
  layer->movePointerWithButton(3, 3, "left");
  layer->buttonUp("left");
  layer->buttonUp("right");
  layer->clickButton("left");              // 16, 16
  layer->clickButtonCount("left", 2);      // 17, 17
  layer->doubleClickButton("left");        // 18, 18, 19, 19
  layer->movePointerAbsolute(9, 9, 1, 1);  // plain moves are not numbered
  layer->scrollBy(0, 1);

  std::vector<int64_t> numbers;
  for (const auto& e : standin::Events()) {
    auto it = e.fields.find(kCGMouseEventNumber);
    numbers.push_back(it == e.fields.end() ? -1 : it->second);
  }
  EXPECT_THAT(numbers,
              ElementsAre(-1, 14, 14, 15, 14, 14, 15, 16, 16, 17, 17, 18, 18, 19, 19, -1, -1, -1));
}

TEST_F(DarwinTest, UntrustedPostsLeaveThePointerAndTheControllerHintsOnce) {
  standin::SetTrusted(false);
  standin::SetPointer({50, 50});
  auto controller = newController(layer);
  base::log::Capture log;
  for (int i = 0; i < 12; ++i) controller->Move(1, 1);
  EXPECT_EQ(standin::Pointer().x, 50);
  EXPECT_EQ(standin::Events().size(), 12u);
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_TRUE(
      log.Contains("WARNING: Movement events are arriving, but macOS cursor is not moving."));
}

TEST_F(DarwinTest, TrustedMovesReachThePointerThroughTheController) {
  standin::SetPointer({100, 100});
  auto controller = newController(layer);
  controller->Move(1, 1);
  controller->ButtonDown("left");
  controller->Move(-2, 0);
  controller->ButtonUp("left");
  EXPECT_EQ(standin::Pointer().x, 95);
  EXPECT_EQ(standin::Pointer().y, 105);
  EXPECT_THAT(typesOf(standin::Events()),
              ElementsAre(kCGEventMouseMoved, kCGEventLeftMouseDown, kCGEventLeftMouseDragged,
                          kCGEventLeftMouseUp));
}

TEST_F(DarwinTest, FailedCreationPostsNothingAndLeaksNothing) {
  int live = standin::LiveObjects();
  standin::SetFailEventCreation(true);
  layer->movePointerAbsolute(1, 2, 1, 2);
  layer->movePointerWithButton(1, 2, "left");
  layer->clickButton("left");
  layer->clickButtonCount("left", 3);
  layer->doubleClickButton("left");
  layer->scrollBy(1, 1);
  layer->keyTap("a");
  layer->shortcut({"cmd"}, "c");
  EXPECT_EQ(layer->currentPointer(), (Point{0, 0}));
  EXPECT_THAT(standin::Events(), IsEmpty());

  standin::SetFailEventCreation(false);
  standin::SetFailSourceCreation(true);
  layer->clickButtonCount("left", 2);
  layer->doubleClickButton("left");
  EXPECT_THAT(standin::Events(), IsEmpty());
  layer->clickButton("left");  // needs no source
  EXPECT_EQ(standin::Events().size(), 2u);
  EXPECT_EQ(standin::LiveObjects(), live);
}

TEST_F(DarwinTest, EveryEventAndSourceIsReleased) {
  int live = standin::LiveObjects();
  layer->currentPointer();
  layer->movePointerAbsolute(1, 2, 1, 2);
  layer->movePointerWithButton(1, 2, "middle");
  layer->clickButtonCount("right", 3);
  layer->doubleClickButton("left");
  layer->scrollBy(1, 1);
  layer->keyTap("!");
  layer->keyTap("A");
  layer->shortcut({"cmd"}, "c");
  EXPECT_EQ(standin::LiveObjects(), live);
}

}  // namespace
}  // namespace tarnwick::input
