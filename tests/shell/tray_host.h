// Waits for a tray host on the X display of $DISPLAY (kept apart from the tests: Xlib's
// macros clash with GoogleTest's names).
#pragma once

#include <chrono>

namespace tarnwick::shell {

// True once a tray host owns the system tray selection of screen 0, false when `timeout`
// passes first. A busy machine may start the tray host later than the X server's script waits.
bool trayHostReady(std::chrono::seconds timeout);

}  // namespace tarnwick::shell
