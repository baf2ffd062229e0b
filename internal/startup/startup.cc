#include "internal/startup/startup.h"

#include "internal/startup/startup_darwin.h"
#include "internal/startup/startup_xdg.h"

namespace tarnwick::startup {

std::unique_ptr<Manager> NewManager() {
#ifdef __APPLE__
  return std::make_unique<macManager>();
#else
  return std::make_unique<xdgManager>();
#endif
}

}  // namespace tarnwick::startup
