#include "tests/shell/tray_host.h"

#include <X11/Xlib.h>

#include <thread>

namespace tarnwick::shell {

bool trayHostReady(std::chrono::seconds timeout) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  bool ready = false;
  while (!(ready = XGetSelectionOwner(display, selection) != None) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(display);
  return ready;
}

}  // namespace tarnwick::shell
