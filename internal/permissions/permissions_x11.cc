// Linux with X11: the input layer in use is X11 with XTest or dry-run (which logs instead of
// posting), both of which work, unless TARNWICK_INPUT forces X11 onto a display without
// XTest (or no display at all).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdlib.h>

#include <memory>
#include <string_view>

#include "internal/permissions/permissions.h"

namespace tarnwick::permissions {
namespace {

bool displayOffersXTest() {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return false;
  int event, error, major, minor;
  return XTestQueryExtension(display.get(), &event, &error, &major, &minor);
}

}  // namespace

bool Check() {
  const char* setting = ::getenv("TARNWICK_INPUT");
  if (setting == nullptr || std::string_view(setting) != "x11") return true;
  return displayOffersXTest();
}

bool CheckAndPrompt() {
  return Check();
}

}  // namespace tarnwick::permissions
