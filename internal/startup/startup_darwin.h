// The macOS launch agent: ~/Library/LaunchAgents/com.tarnwick.server.plist, which runs the
// tray's executable at login. Plain file code; it builds and works on every system.
#pragma once

#include <string>
#include <string_view>

#include "internal/startup/startup.h"

namespace tarnwick::startup {

class macManager final : public Manager {
 public:
  // `launchctl` is the program Disable runs to unload the agent.
  explicit macManager(std::string launchctl = "/bin/launchctl")
      : launchctl_(std::move(launchctl)) {}

  // Writes the agent file; launchd picks it up at the next login.
  base::Status Enable(const std::string& executablePath) override;
  // Unloads the agent (whatever launchctl says) and deletes the file.
  base::Status Disable() override;
  base::Result<bool> Status() override;

 private:
  std::string launchctl_;
};

// The seven-line property list that starts `executablePath`, escaped for XML.
std::string launchAgentDocument(std::string_view executablePath);

}  // namespace tarnwick::startup
