// Key and modifier names: the loose names the phone sends brought to one canonical
// vocabulary. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::input {

// Trims Unicode white space; a key that is exactly one character (one code point, whatever
// its byte length) keeps its case; anything longer is lower-cased (simple case mapping per
// code point) and aliases ("escape", "volume_up", ...) become their canonical names.
std::string normalizeKeyName(std::string_view key);

// Trims and lower-cases; "meta", "command", "primary" become "cmd", "option" "alt",
// "control" "ctrl". An all-blank name becomes the empty string.
std::string normalizeModifierName(std::string_view mod);

// True for the canonical media-key names ("audio_vol_up", ..., "lights_mon_down").
bool isMediaKeyName(std::string_view key);

// True when `s` is exactly one Unicode character: one byte, or one valid UTF-8 sequence.
bool isSingleCharacter(std::string_view s);

}  // namespace tarnwick::input
