// The real parts behind the tray's Services: the connection server, the DNS-SD
// advertisement, the settings file, start at login, the permission check and the opener.
#pragma once

#include "cmd/tarnwick-tray/launcher.h"
#include "cmd/tarnwick-tray/services.h"

namespace tarnwick::tray {

// `launcher` starts the commands that open things; it must outlive the services.
Services RealServices(Launcher& launcher);

}  // namespace tarnwick::tray
