#include "cmd/tarnwick-tray/opener.h"

#include "internal/base/log.h"
#include "internal/permissions/permissions.h"

namespace tarnwick::tray {

void openPath(Launcher& launcher, const std::string& path) {
#ifdef __APPLE__
  launcher.Start({"open", path});
#else
  launcher.Start({"xdg-open", path});
#endif
}

void openMacPermissionScreens([[maybe_unused]] Launcher& launcher) {
#ifdef __APPLE__
  launcher.Start({"open", std::string(permissions::kAccessibilitySettingsURL)});
#else
  base::log::Line("no Accessibility settings to open: X11 input needs no permission");
#endif
}

}  // namespace tarnwick::tray
