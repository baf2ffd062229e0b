#include <cmath>

#include "internal/input/cf_ref_darwin.h"
#include "internal/input/events_darwin_internal.h"

namespace tarnwick::input {

bool readPointerLocation(CGPoint* out) {
  CFRef<CGEventRef> event(CGEventCreate(nullptr));
  if (!event) return false;
  *out = CGEventGetLocation(event.get());
  return true;
}

void pt_loc(int32_t* x, int32_t* y) {
  CGPoint at{0, 0};
  readPointerLocation(&at);
  *x = static_cast<int32_t>(std::trunc(at.x));
  *y = static_cast<int32_t>(std::trunc(at.y));
}

void pt_move(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  CFRef<CGEventRef> event(CGEventCreateMouseEvent(
      nullptr, kCGEventMouseMoved, CGPoint{double(x), double(y)}, kCGMouseButtonLeft));
  if (!event) return;
  CGEventSetIntegerValueField(event.get(), kCGMouseEventDeltaX, dx);
  CGEventSetIntegerValueField(event.get(), kCGMouseEventDeltaY, dy);
  CGEventPost(kCGHIDEventTap, event.get());
}

void pt_move_with_button(int32_t x, int32_t y, const char* b) {
  CGMouseButton button = mapButton(b);
  CFRef<CGEventRef> event(
      CGEventCreateMouseEvent(nullptr, dragType(button), CGPoint{double(x), double(y)}, button));
  if (!event) return;
  setButtonNumber(event.get(), button);
  setLastPressNumber(event.get(), button);
  CGEventPost(kCGHIDEventTap, event.get());
}

}  // namespace tarnwick::input
