#include "internal/input/normalize_key.h"

#include <locale.h>
#include <wctype.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif

#include <array>
#include <utility>

#include "internal/base/format.h"

namespace tarnwick::input {
namespace {

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Length of the white-space character at the start of `s`, or 0.
size_t leadingSpace(std::string_view s) {
  char32_t c;
  size_t n = base::DecodeUtf8(s, c);
  return n != 0 && isUnicodeSpace(c) ? n : 0;
}

// Length of the white-space character that ends `s`, or 0.
size_t trailingSpace(std::string_view s) {
  for (size_t n = 1; n <= 4 && n <= s.size(); ++n) {
    std::string_view tail = s.substr(s.size() - n);
    char32_t c;
    if (base::DecodeUtf8(tail, c) == n) return isUnicodeSpace(c) ? n : 0;
  }
  return 0;
}

std::string_view trimSpace(std::string_view s) {
  while (size_t n = leadingSpace(s)) s.remove_prefix(n);
  while (size_t n = trailingSpace(s)) s.remove_suffix(n);
  return s;
}

// A UTF-8 character-type locale of our own, so that lower-casing does not depend on the
// locale the process happens to run under.
locale_t utf8Locale() {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t{})) return l;
    }
    return locale_t{};
  }();
  return loc;
}

char32_t lowerRune(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  locale_t loc = utf8Locale();
  if (loc == locale_t{}) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
}

// Invalid UTF-8 bytes are kept as they are.
std::string lowerCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    char32_t c;
    size_t n = base::DecodeUtf8(s, c);
    if (n == 0) {
      out += s[0];
      s.remove_prefix(1);
      continue;
    }
    base::AppendUtf8(out, lowerRune(c));
    s.remove_prefix(n);
  }
  return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kKeyAliases{{
    {"escape", "esc"},
    {"return", "enter"},
    {"arrowup", "up"},
    {"arrowdown", "down"},
    {"arrowleft", "left"},
    {"arrowright", "right"},
    {"mute", "audio_mute"},
    {"volume_mute", "audio_mute"},
    {"volumeup", "audio_vol_up"},
    {"volume_up", "audio_vol_up"},
    {"volumedown", "audio_vol_down"},
    {"volume_down", "audio_vol_down"},
    {"playpause", "audio_play"},
    {"media_play_pause", "audio_play"},
    {"next", "audio_next"},
    {"media_next", "audio_next"},
    {"prev", "audio_prev"},
    {"previous", "audio_prev"},
    {"media_previous", "audio_prev"},
    {"brightnessup", "lights_mon_up"},
    {"brightness_up", "lights_mon_up"},
    {"brightnessdown", "lights_mon_down"},
    {"brightness_down", "lights_mon_down"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kModifierAliases{{
    {"meta", "cmd"},
    {"command", "cmd"},
    {"primary", "cmd"},
    {"option", "alt"},
    {"control", "ctrl"},
}};

constexpr std::array<std::string_view, 9> kMediaKeyNames{
    "audio_vol_up", "audio_vol_down", "audio_mute",    "audio_play",      "audio_pause",
    "audio_next",   "audio_prev",     "lights_mon_up", "lights_mon_down",
};

}  // namespace

bool isSingleCharacter(std::string_view s) {
  if (s.size() == 1) return true;
  char32_t c;
  return !s.empty() && base::DecodeUtf8(s, c) == s.size();
}

std::string normalizeKeyName(std::string_view key) {
  std::string_view trimmed = trimSpace(key);
  // One typed character keeps its case: "A" and "É" are what the user typed.
  if (isSingleCharacter(trimmed)) return std::string(trimmed);
  std::string lower = lowerCase(trimmed);
  for (const auto& [alias, canonical] : kKeyAliases) {
    if (lower == alias) return std::string(canonical);
  }
  return lower;
}

std::string normalizeModifierName(std::string_view mod) {
  std::string lower = lowerCase(trimSpace(mod));
  for (const auto& [alias, canonical] : kModifierAliases) {
    if (lower == alias) return std::string(canonical);
  }
  return lower;
}

bool isMediaKeyName(std::string_view key) {
  for (std::string_view name : kMediaKeyNames) {
    if (key == name) return true;
  }
  return false;
}

}  // namespace tarnwick::input
