#include <unistd.h>

#include <optional>

#include "internal/input/cf_ref_darwin.h"
#include "internal/input/events_darwin_internal.h"

namespace tarnwick::input {
namespace {

constexpr useconds_t kDoubleClickGapMicros = 60000;

// A press or release of `button` at `at`, numbered `press`, with a click state if given;
// null when it could not be created.
CFRef<CGEventRef> buttonEvent(CGEventSourceRef source, CGEventType type, CGPoint at,
                              CGMouseButton button, int64_t press,
                              std::optional<int32_t> clickState) {
  CFRef<CGEventRef> event(CGEventCreateMouseEvent(source, type, at, button));
  if (!event) return event;
  if (clickState) CGEventSetIntegerValueField(event.get(), kCGMouseEventClickState, *clickState);
  setButtonNumber(event.get(), button);
  CGEventSetIntegerValueField(event.get(), kCGMouseEventNumber, press);
  return event;
}

// A press and its release from `source`, both with click state `clickState`. Both or
// neither are posted: a press without its release would leave the button down.
void postClickPair(CGEventSourceRef source, CGPoint at, CGMouseButton button, int32_t clickState) {
  int64_t press = pt_next_press_number(button);
  CFRef<CGEventRef> down = buttonEvent(source, downType(button), at, button, press, clickState);
  CFRef<CGEventRef> up = buttonEvent(source, upType(button), at, button, press, clickState);
  if (!down || !up) return;
  CGEventPost(kCGHIDEventTap, down.get());
  CGEventPost(kCGHIDEventTap, up.get());
}

}  // namespace

void pt_button(const char* b, int32_t isDown) {
  CGMouseButton button = mapButton(b);
  CGPoint at;
  if (!readPointerLocation(&at)) return;
  if (isDown != 0) {
    CFRef<CGEventRef> down =
        buttonEvent(nullptr, downType(button), at, button, pt_next_press_number(button), {});
    if (down) CGEventPost(kCGHIDEventTap, down.get());
    return;
  }
  CFRef<CGEventRef> event(CGEventCreateMouseEvent(nullptr, upType(button), at, button));
  if (!event) return;
  setButtonNumber(event.get(), button);
  setLastPressNumber(event.get(), button);
  CGEventPost(kCGHIDEventTap, event.get());
}

void pt_click_count(const char* b, int32_t count) {
  CGMouseButton button = mapButton(b);
  CGPoint at;
  if (!readPointerLocation(&at)) return;
  CFRef<CGEventSourceRef> source(CGEventSourceCreate(kCGEventSourceStateHIDSystemState));
  if (!source) return;
  postClickPair(source.get(), at, button, count);
}

void pt_double_button(const char* b) {
  CGMouseButton button = mapButton(b);
  CGPoint at;
  if (!readPointerLocation(&at)) return;
  CFRef<CGEventSourceRef> source(CGEventSourceCreate(kCGEventSourceStateHIDSystemState));
  if (!source) return;
  postClickPair(source.get(), at, button, 1);
  usleep(kDoubleClickGapMicros);
  postClickPair(source.get(), at, button, 2);
}

void pt_scroll(int32_t dx, int32_t dy) {
  // Vertical first, then horizontal; signs as given.
  CFRef<CGEventRef> event(
      CGEventCreateScrollWheelEvent(nullptr, kCGScrollEventUnitPixel, 2, dy, dx));
  if (!event) return;
  CGEventPost(kCGHIDEventTap, event.get());
}

void pt_hover_refresh() {
  CGPoint at;
  if (!readPointerLocation(&at)) return;
  CFRef<CGEventRef> event(
      CGEventCreateMouseEvent(nullptr, kCGEventMouseMoved, at, kCGMouseButtonLeft));
  if (!event) return;
  CGEventSetIntegerValueField(event.get(), kCGMouseEventDeltaX, 0);
  CGEventSetIntegerValueField(event.get(), kCGMouseEventDeltaY, 0);
  CGEventPost(kCGHIDEventTap, event.get());
}

}  // namespace tarnwick::input
