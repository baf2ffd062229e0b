// The reply lines the server writes: compact JSON objects, keys in ascending byte order,
// HTML-safe escapes, one line feed. Pure functions: safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::protocol {

// The host OS value every reply names.
inline constexpr std::string_view kHostOS = "darwin";

std::string WelcomeFor(std::string_view appCode, std::string_view deviceName,
                       std::string_view hostOS);
std::string Welcome(std::string_view deviceName, std::string_view hostOS);
std::string ConnectedFor(std::string_view appCode, std::string_view hostOS);
std::string Connected(std::string_view hostOS);
std::string PongFor(std::string_view appCode, std::string_view hostOS);
std::string Error(std::string_view message);

}  // namespace tarnwick::protocol
