// Opening things for the user: a folder in the file manager, the Accessibility settings.
// Both start a command through the launcher and return at once; a command that cannot be
// started is ignored. Safe from any thread.
#pragma once

#include <string>

#include "cmd/tarnwick-tray/launcher.h"

namespace tarnwick::tray {

// `open path` on macOS, `xdg-open path` elsewhere; `path` is passed as one argument.
void openPath(Launcher& launcher, const std::string& path);

// Opens the Accessibility list of System Settings on macOS. Elsewhere there is no such
// page (X11 needs no permission), so it only logs a line saying so.
void openMacPermissionScreens(Launcher& launcher);

}  // namespace tarnwick::tray
