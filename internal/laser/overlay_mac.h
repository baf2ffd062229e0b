// What Qt cannot set on the overlay window on macOS. macOS only; main thread only.
#pragma once

#include <qwindowdefs.h>

namespace tarnwick::laser {

// Status-window level, every Space and beside full-screen apps, out of the window cycle, a
// non-activating panel, and an accessory application (no Dock icon, no activation).
void applyMacPanelSettings(WId window);

}  // namespace tarnwick::laser
