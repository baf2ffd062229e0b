// The optional per-message input log. The flag is fixed when the process starts; both
// functions are safe from any thread.
#pragma once

#include <fmt/format.h>

#include <utility>

#include "internal/base/log.h"

namespace tarnwick::server {

// On exactly when TARNWICK_LOG_INPUT_EVENTS held "1" as the process started.
bool verboseInputLogs() noexcept;

// Writes one log line when verboseInputLogs() is on; formats nothing otherwise.
template <class... Args>
void logInputf(fmt::format_string<Args...> format, Args&&... args) {
  if (verboseInputLogs()) base::log::Printf(format, std::forward<Args>(args)...);
}

}  // namespace tarnwick::server
