#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/base/format.h"
#include "internal/input/cf_ref_darwin.h"
#include "internal/input/events_darwin.h"

namespace tarnwick::input {
namespace {

constexpr std::array<std::pair<std::string_view, CGKeyCode>, 28> kSpecialKeys{{
    {"enter", 36},      {"return", 36},      {"tab", 48},   {"escape", 53},   {"esc", 53},
    {"backspace", 51},  {"delete", 51},      {"space", 49}, {"left", 123},    {"arrowleft", 123},
    {"right", 124},     {"arrowright", 124}, {"up", 126},   {"arrowup", 126}, {"down", 125},
    {"arrowdown", 125}, {"f1", 122},         {"f2", 120},   {"f3", 99},       {"f4", 118},
    {"f5", 96},         {"f6", 97},          {"f7", 98},    {"f8", 100},      {"f9", 101},
    {"f10", 109},       {"f11", 103},        {"f12", 111},
}};

// US ANSI key positions of the digits and lower-case letters.
constexpr std::array<CGKeyCode, 10> kDigitCodes{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr std::array<CGKeyCode, 26> kLetterCodes{0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                 45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};

struct ModifierFlag {
  std::string_view text;
  CGEventFlags flag;
};
constexpr std::array<ModifierFlag, 8> kModifierFlags{{
    {"ctrl", kCGEventFlagMaskControl},
    {"control", kCGEventFlagMaskControl},
    {"alt", kCGEventFlagMaskAlternate},
    {"option", kCGEventFlagMaskAlternate},
    {"shift", kCGEventFlagMaskShift},
    {"cmd", kCGEventFlagMaskCommand},
    {"command", kCGEventFlagMaskCommand},
    {"meta", kCGEventFlagMaskCommand},
}};

// A key-down and key-up pair; `flags` set on both when given; `text` typed when given.
// Both or neither are posted: a press without its release would leave the key down.
void postKeyPair(CGKeyCode code, std::optional<CGEventFlags> flags,
                 const std::u16string* text = nullptr) {
  CFRef<CGEventRef> down(CGEventCreateKeyboardEvent(nullptr, code, true));
  CFRef<CGEventRef> up(CGEventCreateKeyboardEvent(nullptr, code, false));
  if (!down || !up) return;
  for (CGEventRef event : {down.get(), up.get()}) {
    if (flags) CGEventSetFlags(event, *flags);
    if (text != nullptr) {
      CGEventKeyboardSetUnicodeString(event, text->size(),
                                      reinterpret_cast<const UniChar*>(text->data()));
    }
  }
  CGEventPost(kCGHIDEventTap, down.get());
  CGEventPost(kCGHIDEventTap, up.get());
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

int pt_special_keycode(const char* key, CGKeyCode* outCode) {
  for (const auto& [name, code] : kSpecialKeys) {
    if (name == key) {
      *outCode = code;
      return 1;
    }
  }
  return 0;
}

int pt_char_keycode(char c, CGKeyCode* outCode) {
  if (c >= '0' && c <= '9') {
    *outCode = kDigitCodes[c - '0'];
    return 1;
  }
  if (c >= 'a' && c <= 'z') {
    *outCode = kLetterCodes[c - 'a'];
    return 1;
  }
  return 0;
}

void pt_key_tap(const char* key) {
  CGKeyCode code;
  if (pt_special_keycode(key, &code)) {
    postKeyPair(code, std::nullopt);
    return;
  }
  std::string_view name(key);
  if (name.size() != 1) {
    // One character of several bytes is typed as text; other names have no key.
    char32_t c;
    if (name.empty() || base::DecodeUtf8(name, c) != name.size()) return;
    std::u16string text;
    appendUtf16(text, c);
    postKeyPair(0, std::nullopt, &text);
    return;
  }
  char c = name[0];
  bool upper = c >= 'A' && c <= 'Z';
  if (pt_char_keycode(upper ? char(c - 'A' + 'a') : c, &code)) {
    postKeyPair(code, upper ? kCGEventFlagMaskShift : CGEventFlags{0});
    return;
  }
  std::u16string text(1, static_cast<char16_t>(static_cast<unsigned char>(c)));
  postKeyPair(0, std::nullopt, &text);
}

CGEventFlags pt_mod_flags(const char* modsCsv) {
  if (modsCsv == nullptr || modsCsv[0] == '\0') return 0;
  std::string_view mods(modsCsv);
  CGEventFlags flags = 0;
  for (const auto& [text, flag] : kModifierFlags) {
    if (mods.find(text) != std::string_view::npos) flags |= flag;
  }
  return flags;
}

void pt_shortcut(const char* modsCsv, const char* key) {
  CGEventFlags flags = pt_mod_flags(modsCsv);
  CGKeyCode code;
  if (!pt_special_keycode(key, &code)) {
    if (std::strlen(key) != 1) return;
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (!pt_char_keycode(c, &code)) return;
  }
  postKeyPair(code, flags);
}

}  // namespace tarnwick::input
