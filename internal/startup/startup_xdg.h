// The XDG autostart entry ($XDG_CONFIG_HOME/autostart/tarnwick.desktop, else
// ~/.config/autostart/), which desktop sessions on Linux start at login.
#pragma once

#include <string>
#include <string_view>

#include "internal/startup/startup.h"

namespace tarnwick::startup {

class xdgManager final : public Manager {
 public:
  base::Status Enable(const std::string& executablePath) override;
  base::Status Disable() override;
  base::Result<bool> Status() override;
};

// The desktop entry that starts `executablePath`, quoted by the desktop-entry rules.
std::string autostartEntry(std::string_view executablePath);

}  // namespace tarnwick::startup
