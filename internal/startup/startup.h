// Start at login: keeps the tray registered to start when the user logs in.
#pragma once

#include <memory>
#include <string>

#include "internal/base/error.h"

namespace tarnwick::startup {

// Every implementation works from the file system alone and keeps no state, so one value
// may be used from any thread; calls that change the same files must not overlap (the tray
// makes them from one task at a time).
class Manager {
 public:
  virtual ~Manager() = default;
  // Registers `executablePath` (absolute) to start at login.
  virtual base::Status Enable(const std::string& executablePath) = 0;
  // Removes the registration; success when there is none.
  virtual base::Status Disable() = 0;
  // True when the registration exists and starts the executable that is running now.
  virtual base::Result<bool> Status() = 0;
};

// The platform's manager: a launch agent on macOS, an XDG autostart entry elsewhere.
std::unique_ptr<Manager> NewManager();

}  // namespace tarnwick::startup
