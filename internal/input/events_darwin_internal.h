// Small helpers shared by the darwin event files. Safe from any thread.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include "internal/input/events_darwin.h"

namespace tarnwick::input {

// The pointer location as CoreGraphics reports it (not truncated); false when the
// location event could not be created.
bool readPointerLocation(CGPoint* out);

// Centre-button events carry button number 2; others never set the field.
inline void setButtonNumber(CGEventRef event, CGMouseButton button) {
  if (button == kCGMouseButtonCenter) {
    CGEventSetIntegerValueField(event, kCGMouseEventButtonNumber, 2);
  }
}

// Drags and releases carry the number of their button's last press.
inline void setLastPressNumber(CGEventRef event, CGMouseButton button) {
  int64_t press;
  if (pt_last_press_number(button, &press)) {
    CGEventSetIntegerValueField(event, kCGMouseEventNumber, press);
  }
}

}  // namespace tarnwick::input
