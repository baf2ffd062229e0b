#include "internal/shell/shell.h"

#include <cstdlib>
#include <string>

#include "internal/base/format.h"
#include "internal/base/log.h"
#include "internal/shell/headless_shell.h"

#if TARNWICK_WITH_QT
#include "internal/shell/qt_shell.h"
#endif
#if TARNWICK_WITH_X11
#include <X11/Xlib.h>
#endif

namespace tarnwick::shell {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts the process when it cannot reach its display, so look before creating it.
// Empty when there is a display; otherwise why not.
[[maybe_unused]] std::string noDisplayReason() {
#ifdef __APPLE__
  return "";
#else
  // An explicit Qt platform (offscreen, wayland, ...) is Qt's own business.
  if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return "";
  if (!set("DISPLAY")) return "DISPLAY is not set";
#if TARNWICK_WITH_X11
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return fmt::format("cannot open display {}", base::Quote(std::getenv("DISPLAY")));
  XCloseDisplay(display);
#endif
  return "";
#endif
}

}  // namespace

std::unique_ptr<Shell> New(bool headless, [[maybe_unused]] int& argc,
                           [[maybe_unused]] char** argv) {
  if (headless) {
    base::log::Line("running headless: the menu is only logged");
    return std::make_unique<HeadlessShell>();
  }
#if TARNWICK_WITH_QT
  std::string why = noDisplayReason();
  if (why.empty()) return std::make_unique<QtShell>(argc, argv);
  base::log::Printf("no display ({}): running headless, the menu is only logged", why);
#else
  base::log::Line("built without Qt: running headless, the menu is only logged");
#endif
  return std::make_unique<HeadlessShell>();
}

}  // namespace tarnwick::shell
