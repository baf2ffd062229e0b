// The machine's network host name.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace tarnwick::base {

// The host name as the operating system reports it (may be empty). Any thread.
Result<std::string> Hostname();

}  // namespace tarnwick::base
