// The absolute path of the running executable. Any thread.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace tarnwick::startup {

base::Result<std::string> currentExecutable();

}  // namespace tarnwick::startup
