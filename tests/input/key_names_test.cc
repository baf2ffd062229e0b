// Key and modifier names and the two key-code lookups.
#include <gtest/gtest.h>

#include <clocale>

#include "internal/input/events_darwin.h"
#include "internal/input/normalize_key.h"

namespace tarnwick::input {
namespace {

struct NameCase {
  std::string in;
  std::string want;
};

TEST(NormalizeKeyNameTest, Table) {
  const NameCase cases[] = {
      {" Escape\t", "esc"},
      {"ESC", "esc"},
      {"rEtUrN", "enter"},
      {"ARROWLEFT", "left"},
      {"arrowup", "up"},
      {"A", "A"},
      {" a ", "a"},
      {"AB", "ab"},
      {" ", ""},
      {"", ""},
      {"Volume_Up", "audio_vol_up"},
      {"VOLUMEUP", "audio_vol_up"},
      {"Media_Play_Pause", "audio_play"},
      {"brightness_down", "lights_mon_down"},
      {"previous", "audio_prev"},
      {"audio_pause", "audio_pause"},
      {"F5", "f5"},
      {"Hello World", "hello world"},
      // One character of any byte length keeps its case.
      {"É", "É"},
      {"é", "é"},
      {"€", "€"},
      {"😀", "😀"},
      {"\u00a0Tab\u00a0", "tab"},
      {"\u2003É\u2003", "É"},
      {"\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x\v\f\r\n", "x"},
      {"ÀB", "àb"},
      {"ΣΑΣ", "σασ"},
      {"\u200bx", "\u200bx"},  // a zero-width space is not white space
      {"A\xFF", "a\xFF"},      // invalid bytes are kept
  };
  for (const NameCase& c : cases) EXPECT_EQ(normalizeKeyName(c.in), c.want) << c.in;
}

TEST(NormalizeKeyNameTest, LowerCasingIgnoresTheProcessLocale) {
  const char* before = std::setlocale(LC_ALL, nullptr);
  std::string saved = before == nullptr ? "C" : before;
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(normalizeKeyName("ÀÉÎ"), "àéî");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(NormalizeModifierNameTest, Table) {
  const NameCase cases[] = {
      {" Command ", "cmd"}, {"META", "cmd"},
      {"primary", "cmd"},   {"Option", "alt"},
      {"control", "ctrl"},  {"SHIFT", "shift"},
      {"fn", "fn"},         {" \t ", ""},
      {"A", "a"},           {"\u3000Ctrl\u00a0", "ctrl"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(normalizeModifierName(c.in), c.want) << c.in;
}

TEST(KeyCodeTest, SpecialKeysAreCaseSensitive) {
  const std::pair<const char*, int> cases[] = {
      {"enter", 36},      {"return", 36},      {"tab", 48},   {"escape", 53},   {"esc", 53},
      {"backspace", 51},  {"delete", 51},      {"space", 49}, {"left", 123},    {"arrowleft", 123},
      {"right", 124},     {"arrowright", 124}, {"up", 126},   {"arrowup", 126}, {"down", 125},
      {"arrowdown", 125}, {"f1", 122},         {"f2", 120},   {"f3", 99},       {"f4", 118},
      {"f5", 96},         {"f6", 97},          {"f7", 98},    {"f8", 100},      {"f9", 101},
      {"f10", 109},       {"f11", 103},        {"f12", 111},
  };
  for (auto [name, want] : cases) {
    CGKeyCode code = 999;
    EXPECT_EQ(pt_special_keycode(name, &code), 1) << name;
    EXPECT_EQ(code, want) << name;
  }
  for (const char* name : {"Tab", "f13", "home", "", "ENTER"}) {
    CGKeyCode code = 999;
    EXPECT_EQ(pt_special_keycode(name, &code), 0) << name;
    EXPECT_EQ(code, 999) << name;
  }
}

TEST(KeyCodeTest, CharactersHaveUsAnsiPositions) {
  const std::string chars = "0123456789abcdefghijklmnopqrstuvwxyz";
  const int codes[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25, 0, 11, 8,  2, 14, 3, 5,  4,
                       34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6};
  for (size_t i = 0; i < chars.size(); ++i) {
    CGKeyCode code = 999;
    EXPECT_EQ(pt_char_keycode(chars[i], &code), 1) << chars[i];
    EXPECT_EQ(code, codes[i]) << chars[i];
  }
  for (char c : std::string("Q !;\x80")) {
    CGKeyCode code = 999;
    EXPECT_EQ(pt_char_keycode(c, &code), 0) << c;
    EXPECT_EQ(code, 999);
  }
}

}  // namespace
}  // namespace tarnwick::input
