// Whether this process may post synthetic input: the Accessibility trust on macOS; on Linux,
// whether the input layer in use can post (always, unless X11 is forced and lacks XTest).
// Stateless; safe from any thread.
#pragma once

#include <string_view>

namespace tarnwick::permissions {

// The Accessibility list of System Settings (Privacy & Security), for `open`.
inline constexpr std::string_view kAccessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// True when trusted. Shows nothing to the user.
bool Check();

// True when trusted; on macOS, when not, the system shows its own permission prompt.
bool CheckAndPrompt();

}  // namespace tarnwick::permissions
