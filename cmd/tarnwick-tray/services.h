// What the tray application needs from the rest of the system, as replaceable parts: the
// real ones are made by RealServices() (system.h); tests pass fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "internal/base/context.h"
#include "internal/base/error.h"
#include "internal/config/config.h"
#include "internal/startup/startup.h"

namespace tarnwick::tray {

// The connection server as the tray drives it. Every method is safe from any thread.
class Server {
 public:
  virtual ~Server() = default;
  virtual base::Status Start(const base::Context& ctx) = 0;
  virtual base::Status Stop() = 0;
  virtual bool Running() const = 0;
  virtual int64_t ActiveConnections() const = 0;
};

// A running network advertisement. Close withdraws it; calling it again does nothing.
class Advertisement {
 public:
  virtual ~Advertisement() = default;
  virtual void Close() = 0;
};

struct Services {
  std::function<base::Result<config::Settings>()> loadSettings;
  std::function<base::Status(const config::Settings&)> saveSettings;
  std::function<base::Result<std::string>()> configPath;
  // A stopped server for the port.
  std::function<std::unique_ptr<Server>(int64_t port)> newServer;
  std::function<base::Result<std::shared_ptr<Advertisement>>(const base::Context& ctx,
                                                             int64_t port)>
      advertise;
  std::function<std::unique_ptr<startup::Manager>()> newStartupManager;
  // Accessibility trust, without and with the system's prompt.
  std::function<bool()> checkPermission;
  std::function<bool()> checkPermissionAndPrompt;
  // Both return at once; failures to start the command are ignored.
  std::function<void(const std::string& path)> openPath;
  std::function<void()> openPermissionScreens;
  // True when something accepts connections on 127.0.0.1:port.
  std::function<bool(int64_t port)> isPortOpen;
  // The status item's icon (encoded image bytes).
  std::function<base::Result<std::string>()> loadIcon;
  std::string executablePath;
  std::chrono::milliseconds refreshPeriod{std::chrono::seconds(1)};
};

}  // namespace tarnwick::tray
