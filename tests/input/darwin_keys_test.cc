// Key taps and shortcuts of the darwin layer against the stand-in's record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "internal/input/events_darwin.h"
#include "tests/input/darwin_fixture.h"

namespace tarnwick::input {
namespace {

using standin::PostedEvent;
using testing::DarwinTest;

// The expected pair: key code, flags (none when never set), typed text (none when unset).
struct KeyPair {
  CGKeyCode code;
  std::optional<CGEventFlags> flags;
  std::optional<std::u16string> text;
};

void expectPair(const std::vector<PostedEvent>& events, const std::optional<KeyPair>& want) {
  if (!want) {
    EXPECT_TRUE(events.empty()) << events.size() << " events posted";
    return;
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, kCGEventKeyDown);
  EXPECT_EQ(events[1].type, kCGEventKeyUp);
  for (const PostedEvent& e : events) {
    EXPECT_EQ(e.kind, PostedEvent::Kind::Keyboard);
    EXPECT_EQ(e.keyCode, want->code);
    EXPECT_EQ(e.flags, want->flags);
    EXPECT_EQ(e.unicode, want->text);
    EXPECT_EQ(e.sourceId, 0);
    EXPECT_EQ(e.tap, kCGHIDEventTap);
  }
}

struct TapCase {
  const char* name;
  std::string key;
  std::optional<KeyPair> want;
};

class KeyTapTest : public DarwinTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(KeyTapTest, PostsThePairOrNothing) {
  layer->keyTap(GetParam().key);
  expectPair(standin::Events(), GetParam().want);
}

constexpr CGEventFlags kNone = 0;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTapTest,
    ::testing::Values(TapCase{"upperLetter", "A", KeyPair{0, kCGEventFlagMaskShift, {}}},
                      TapCase{"lowerLetter", "a", KeyPair{0, kNone, {}}},
                      TapCase{"digit", "7", KeyPair{26, kNone, {}}},
                      TapCase{"punctuation", "!", KeyPair{0, {}, u"!"}},
                      TapCase{"blank", " ", std::nullopt},
                      TapCase{"space", "space", KeyPair{49, {}, {}}},
                      TapCase{"returnAnyCase", "Return", KeyPair{36, {}, {}}},
                      TapCase{"f12", "F12", KeyPair{111, {}, {}}},
                      TapCase{"escapePadded", "  ESCAPE ", KeyPair{53, {}, {}}},
                      TapCase{"word", "hello", std::nullopt}, TapCase{"f13", "f13", std::nullopt},
                      // One character of several bytes is typed as its UTF-16 text, case kept.
                      TapCase{"eAcute", "é", KeyPair{0, {}, u"é"}},
                      TapCase{"upperEAcute", "É", KeyPair{0, {}, u"É"}},
                      TapCase{"euro", "€", KeyPair{0, {}, u"€"}},
                      TapCase{"emoji", "😀", KeyPair{0, {}, u"😀"}},
                      TapCase{"emojiPadded", "\u00a0😀\u2003", KeyPair{0, {}, u"😀"}},
                      TapCase{"twoCharacters", "éé", std::nullopt},
                      TapCase{"invalidUtf8", "\xC3", KeyPair{0, {}, std::u16string(1, u'\u00C3')}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShortcutCase {
  const char* name;
  std::vector<std::string> modifiers;
  std::string key;
  std::optional<KeyPair> want;
};

class ShortcutTest : public DarwinTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, PostsOnePairWithTheModifierFlags) {
  layer->shortcut(GetParam().modifiers, GetParam().key);
  expectPair(standin::Events(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"cmdC", {"cmd"}, "c", KeyPair{8, 0x100000, {}}},
        ShortcutCase{"longNames", {"Command", " OPTION "}, "Tab", KeyPair{48, 0x180000, {}}},
        ShortcutCase{"shiftA", {"shift"}, "a", KeyPair{0, 0x20000, {}}},
        ShortcutCase{"upperKeyAddsNoShift", {"cmd"}, "A", KeyPair{0, 0x100000, {}}},
        ShortcutCase{"fn", {"fn"}, "x", KeyPair{7, 0, {}}},
        ShortcutCase{"allBlank", {" ", "\u3000"}, "x", KeyPair{7, 0, {}}},
        ShortcutCase{"haltIsAlt", {"halt"}, "x", KeyPair{7, 0x80000, {}}},
        ShortcutCase{"ctrlShiftLeft", {"Control", "SHIFT"}, "ArrowLeft", KeyPair{123, 0x60000, {}}},
        ShortcutCase{"metaPrimary", {"meta", "primary"}, "1", KeyPair{18, 0x100000, {}}},
        ShortcutCase{"punctuation", {"cmd"}, "!", std::nullopt},
        ShortcutCase{"media", {"cmd"}, "volume_up", std::nullopt},
        ShortcutCase{"nonAscii", {"cmd"}, "é", std::nullopt},
        ShortcutCase{"unknown", {"cmd"}, "home", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DarwinTest, ModifierFlagsSearchTheJoinedText) {
  EXPECT_EQ(pt_mod_flags(nullptr), 0u);
  EXPECT_EQ(pt_mod_flags(""), 0u);
  EXPECT_EQ(pt_mod_flags("cmd,shift"), kCGEventFlagMaskCommand | kCGEventFlagMaskShift);
  EXPECT_EQ(pt_mod_flags("ctrl,alt,shift,cmd"), 0x1E0000u);
  EXPECT_EQ(pt_mod_flags("fn"), 0u);
}

}  // namespace
}  // namespace tarnwick::input
