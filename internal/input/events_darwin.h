// The macOS event layer's platform routines: plain C++ over CoreGraphics and IOKit.
// Every routine creates, posts and releases its own objects; a failed creation skips
// that post. The only process-wide state is the media-key device, the HID system
// connection and the press numbers of the mouse buttons, each created once and guarded.
// All routines are safe from any thread.
#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/hid/IOHIDUserDevice.h>

#include <cstdint>

namespace tarnwick::input {

// Buttons by the first byte of their name: "r" right, "m" centre, anything else left.
inline CGMouseButton mapButton(const char* b) {
  if (b[0] == 'r') return kCGMouseButtonRight;
  if (b[0] == 'm') return kCGMouseButtonCenter;
  return kCGMouseButtonLeft;
}

inline CGEventType downType(CGMouseButton button) {
  switch (button) {
    case kCGMouseButtonRight:
      return kCGEventRightMouseDown;
    case kCGMouseButtonCenter:
      return kCGEventOtherMouseDown;
    default:
      return kCGEventLeftMouseDown;
  }
}

inline CGEventType upType(CGMouseButton button) {
  switch (button) {
    case kCGMouseButtonRight:
      return kCGEventRightMouseUp;
    case kCGMouseButtonCenter:
      return kCGEventOtherMouseUp;
    default:
      return kCGEventLeftMouseUp;
  }
}

inline CGEventType dragType(CGMouseButton button) {
  switch (button) {
    case kCGMouseButtonRight:
      return kCGEventRightMouseDragged;
    case kCGMouseButtonCenter:
      return kCGEventOtherMouseDragged;
    default:
      return kCGEventLeftMouseDragged;
  }
}

// Pointer (cursor_darwin.cc). A location that cannot be read is (0, 0) for pt_loc; the
// routines that post at the current location post nothing then.
void pt_loc(int32_t* x, int32_t* y);
void pt_move(int32_t x, int32_t y, int32_t dx, int32_t dy);
void pt_move_with_button(int32_t x, int32_t y, const char* b);

// Buttons, clicks and scrolling (events_darwin.cc).
void pt_button(const char* b, int32_t isDown);
void pt_click_count(const char* b, int32_t count);
void pt_double_button(const char* b);
void pt_scroll(int32_t dx, int32_t dy);
void pt_hover_refresh();

// Press numbers (event_number_darwin.cc): AppKit takes a press, its drags and its release
// for one gesture only when they carry the same kCGMouseEventNumber. Each press gets the
// next number of a process-wide counter that starts above the HID system's own count of
// presses; its drags and its release carry the number of the button's last press.
int64_t pt_next_press_number(CGMouseButton button);
// 1 and the number of `button`'s last press, or 0 when it was never pressed.
int pt_last_press_number(CGMouseButton button, int64_t* outNumber);

// Keys (keys_darwin.cc).
int pt_special_keycode(const char* key, CGKeyCode* outCode);
int pt_char_keycode(char c, CGKeyCode* outCode);
void pt_key_tap(const char* key);
CGEventFlags pt_mod_flags(const char* modsCsv);
void pt_shortcut(const char* modsCsv, const char* key);

// Media keys (media_keys_darwin.cc). pt_media_tap_key: 0 not a media key, 1 delivered
// through the virtual device, 2 sent the legacy way (whether or not that could post).
int32_t pt_media_tap_key(const char* key);
int pt_media_keycode(const char* key, int32_t* outNXCode, uint16_t* outHIDUsage);
IOHIDUserDeviceRef pt_media_user_device();
int pt_media_user_device_tap(uint16_t usage);
void pt_cfset_int(CFMutableDictionaryRef dict, CFStringRef key, int32_t value);
io_connect_t pt_auxiliary_key_driver();
void pt_media_legacy_tap(int32_t code);

}  // namespace tarnwick::input
