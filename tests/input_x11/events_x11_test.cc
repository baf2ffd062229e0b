// The X11 event layer against a real X server: what a recording client receives.
#include "internal/input/events_x11.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "internal/base/format.h"
#include "internal/base/log.h"
#include "internal/input/input_desktop.h"
#include "tests/input_x11/x11_fixture.h"

namespace tarnwick::x11test {
namespace {

using input::Point;
using input::X11EventLayer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = Recorded::Kind;

using X11LayerTest = X11Fixture;

// The characters of `text`, each as the phone sends it as a key ("space" for a blank).
std::vector<std::string> keysOf(std::string_view text) {
  std::vector<std::string> keys;
  while (!text.empty()) {
    char32_t c = 0;
    size_t n = base::DecodeUtf8(text, c);
    if (n == 0) break;
    keys.push_back(c == ' ' ? "space" : std::string(text.substr(0, n)));
    text.remove_prefix(n);
  }
  return keys;
}

TEST_F(X11LayerTest, MovesCarryFractionsAndThePointerReadsBack) {
  auto controller = input::newController(layer_);
  layer_->movePointerAbsolute(100, 100, 0, 0);
  EXPECT_EQ(layer_->currentPointer(), (Point{100, 100}));

  controller->Move(0.1, 0);  // half a pixel: nothing yet
  EXPECT_EQ(layer_->currentPointer(), (Point{100, 100}));
  controller->Move(0.1, 0);
  EXPECT_EQ(layer_->currentPointer(), (Point{101, 100}));
  controller->Move(1, -1);
  EXPECT_EQ(layer_->currentPointer(), (Point{106, 95}));

  auto events = recorder_->WaitFor([](const std::vector<Recorded>& events) {
    return !events.empty() && Describe(events.back()) == "motion 106,95";
  });
  EXPECT_THAT(Describe(events), ElementsAre("motion 100,100", "motion 101,100", "motion 106,95"));

  // Far outside the screen, even beyond 16 bits: the pointer stops at the edge.
  layer_->movePointerAbsolute(int64_t{1} << 40, -70000, 0, 0);
  EXPECT_EQ(layer_->currentPointer(), (Point{XvfbServer::kWidth - 1, 0}));
}

TEST_F(X11LayerTest, DragPressesMovesWithTheButtonDownAndReleases) {
  auto controller = input::newController(layer_);
  layer_->movePointerAbsolute(200, 200, 0, 0);
  controller->ButtonDown("left");
  controller->Move(2, 0);
  controller->ButtonUp("left");
  controller->Move(1, 0);
  auto events = recorder_->WaitFor([](const std::vector<Recorded>& events) {
    return !events.empty() && Describe(events.back()) == "motion 215,200";
  });
  EXPECT_THAT(Describe(events), ElementsAre("motion 200,200", "press 1", "motion 210,200 b1",
                                            "release 1", "motion 215,200"));
  EXPECT_EQ(layer_->currentPointer(), (Point{215, 200}));
}

TEST_F(X11LayerTest, ButtonsMapByTheirFirstLetter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"left", "1"}, {"right", "3"}, {"middle", "2"}, {"", "1"}, {"rocket", "3"}, {"x", "1"}};
  for (const auto& [name, number] : cases) {
    recorder_->Clear();
    layer_->clickButton(name);
    auto events = recorder_->WaitForCount(Kind::kButtonUp, 1);
    EXPECT_THAT(Describe(events), ElementsAre("press " + number, "release " + number)) << name;
  }
  recorder_->Clear();
  layer_->buttonDown("right");
  layer_->buttonUp("right");
  EXPECT_THAT(Describe(recorder_->WaitForCount(Kind::kButtonUp, 1)),
              ElementsAre("press 3", "release 3"));
}

TEST_F(X11LayerTest, CountedClicksPostPairsAndADoubleClickPausesBetweenThem) {
  auto controller = input::newController(layer_);
  controller->ClickCount("left", 3);
  EXPECT_THAT(Describe(recorder_->WaitForCount(Kind::kButtonUp, 3)),
              ElementsAre("press 1", "release 1", "press 1", "release 1", "press 1", "release 1"));

  for (int64_t count : {0, 1, -4}) {
    recorder_->Clear();
    controller->ClickCount("left", count);
    EXPECT_THAT(Describe(EventsBeforeSentinel()), ElementsAre("press 1", "release 1")) << count;
  }

  recorder_->Clear();
  controller->DoubleClick("left");
  auto events = recorder_->WaitForCount(Kind::kButtonUp, 2);
  ASSERT_THAT(Describe(events), ElementsAre("press 1", "release 1", "press 1", "release 1"));
  // X clients tell a double click by the time between the clicks: ours must be visible.
  EXPECT_GE(events[2].time - events[1].time, 50u);
}

TEST_F(X11LayerTest, ScrollsBecomeWheelNotchesAndCarryTheRemainder) {
  constexpr int64_t kNotch = X11EventLayer::kScrollPixelsPerNotch;
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> scrolls;  // dx, dy
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{{0, 2 * kNotch}}, {"press 4", "release 4", "press 4", "release 4"}},  // up
      {{{0, -kNotch}}, {"press 5", "release 5"}},                             // down
      {{{kNotch, 0}}, {"press 6", "release 6"}},                              // left
      {{{-kNotch - 1, 0}}, {"press 7", "release 7"}},                         // right
      {{{0, kNotch / 2}, {0, kNotch / 2}}, {"press 4", "release 4"}},         // carried
      {{{0, kNotch - 1}}, {}},                                                // still short
      {{{0, -1}, {0, -kNotch + 2}}, {}},  // -1 of the carried right is made up, the rest short
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    recorder_->Clear();
    for (auto [dx, dy] : cases[i].scrolls) layer_->scrollBy(dx, dy);
    EXPECT_THAT(Describe(EventsBeforeSentinel()), ElementsAreArray(cases[i].expected))
        << "case " << i;
  }
}

TEST_F(X11LayerTest, AHugeScrollIsCutToABoundedNumberOfNotches) {
  layer_->scrollBy(0, std::numeric_limits<int64_t>::max());
  layer_->scrollBy(std::numeric_limits<int64_t>::min(), 0);
  auto events = EventsBeforeSentinel();
  EXPECT_EQ(events.size(), 4u * X11EventLayer::kMaxNotchesPerCall);
}

TEST_F(X11LayerTest, TypedTextArrivesAndTheKeymapIsLeftAsItWas) {
  auto controller = input::newController(layer_);
  const auto keymapBefore = recorder_->Keymap();
  const std::string text = "Hello, wörld! €";
  for (const auto& key : keysOf(text)) controller->KeyTap(key);
  recorder_->WaitFor([&](const std::vector<Recorded>& events) {
    std::string typed;
    for (const auto& e : events) typed += e.text;
    return typed == text;
  });
  EXPECT_EQ(recorder_->Text(), text);
  EXPECT_EQ(recorder_->Keymap(), keymapBefore);
}

TEST_F(X11LayerTest, KeyNamesArriveAsTheirKeysyms) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"Return", {"key Return", "up Return"}},
      {" escape ", {"key Escape", "up Escape"}},
      {"F12", {"key F12", "up F12"}},
      {"delete", {"key BackSpace", "up BackSpace"}},
      {"ArrowLeft", {"key Left", "up Left"}},
      {"space", {"key space", "up space"}},
      {"a", {"key a", "up a"}},
      {"A", {"key Shift_L", "key A +shift", "up A +shift", "up Shift_L +shift"}},
      {"!", {"key Shift_L", "key exclam +shift", "up exclam +shift", "up Shift_L +shift"}},
      {"Ö", {"key Odiaeresis", "up Odiaeresis"}},
      {"volume_up", {"key XF86AudioRaiseVolume", "up XF86AudioRaiseVolume"}},
      {"VolumeDown", {"key XF86AudioLowerVolume", "up XF86AudioLowerVolume"}},
      {"mute", {"key XF86AudioMute", "up XF86AudioMute"}},
      {"media_play_pause", {"key XF86AudioPlay", "up XF86AudioPlay"}},
      {"audio_pause", {"key XF86AudioPause", "up XF86AudioPause"}},
      {"next", {"key XF86AudioNext", "up XF86AudioNext"}},
      {"previous", {"key XF86AudioPrev", "up XF86AudioPrev"}},
      {"brightness_up", {"key XF86MonBrightnessUp", "up XF86MonBrightnessUp"}},
      {"brightnessdown", {"key XF86MonBrightnessDown", "up XF86MonBrightnessDown"}},
      {"hello", {}},
      {" ", {}},
      {"\x01", {}},
  };
  const auto keymapBefore = recorder_->Keymap();
  for (const auto& [key, expected] : cases) {
    recorder_->Clear();
    layer_->keyTap(key);
    EXPECT_THAT(Describe(EventsBeforeSentinel()), ElementsAreArray(expected)) << base::Quote(key);
  }
  EXPECT_EQ(recorder_->Keymap(), keymapBefore);
}

TEST_F(X11LayerTest, ShortcutsHoldTheModifierKeysAroundTheKey) {
  struct Case {
    std::vector<std::string> modifiers;
    std::string key;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // The phone's copy/paste modifier is Control here.
      {{"cmd"}, "a", {"key Control_L", "key a +ctrl", "up a +ctrl", "up Control_L +ctrl"}},
      {{"Command", " OPTION "},
       "Tab",
       {"key Control_L", "key Alt_L +ctrl", "key Tab +ctrl +alt", "up Tab +ctrl +alt",
        "up Alt_L +ctrl +alt", "up Control_L +ctrl"}},
      {{"ctrl", "shift"},
       "z",
       {"key Control_L", "key Shift_L +ctrl", "key Z +ctrl +shift", "up Z +ctrl +shift",
        "up Shift_L +ctrl +shift", "up Control_L +ctrl"}},
      {{"meta", "control"},
       "c",
       {"key Control_L", "key c +ctrl", "up c +ctrl", "up Control_L +ctrl"}},
      {{"cmd"}, "A", {"key Control_L", "key a +ctrl", "up a +ctrl", "up Control_L +ctrl"}},
      {{"halt"}, "x", {"key Alt_L", "key x +alt", "up x +alt", "up Alt_L +alt"}},
      {{"fn"}, "x", {"key x", "up x"}},
      {{" ", ""}, "enter", {"key Return", "up Return"}},
      {{"ctrl"}, "volume_up", {}},
      {{"cmd"}, "€", {}},
      {{"cmd"}, "!", {}},
  };
  for (const auto& c : cases) {
    recorder_->Clear();
    layer_->shortcut(c.modifiers, c.key);
    EXPECT_THAT(Describe(EventsBeforeSentinel()), ElementsAreArray(c.expected))
        << base::FormatList(c.modifiers) << " " << c.key;
  }
}

TEST_F(X11LayerTest, WithNoFreeKeycodeAMissingCharacterIsDroppedWithOneWarning) {
  FillFreeKeycodes(xvfb_->display());
  const auto keymapBefore = recorder_->Keymap();
  base::log::Capture log;
  layer_->keyTap("€");
  layer_->keyTap("ö");
  layer_->keyTap("a");
  EXPECT_THAT(Describe(EventsBeforeSentinel()), ElementsAre("key a", "up a"));
  EXPECT_EQ(recorder_->Keymap(), keymapBefore);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(log.Lines()[0].starts_with("WARNING: ")) << log.Lines()[0];
  EXPECT_TRUE(log.Lines()[1].starts_with("ACTION: ")) << log.Lines()[1];
}

}  // namespace
}  // namespace tarnwick::x11test
