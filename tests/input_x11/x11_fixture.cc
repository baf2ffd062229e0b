#include "tests/input_x11/x11_fixture.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

namespace tarnwick::x11test {
namespace {

std::string modifiers(unsigned state) {
  std::string text;
  if (state & ControlMask) text += " +ctrl";
  if (state & Mod1Mask) text += " +alt";
  if (state & ShiftMask) text += " +shift";
  return text;
}

std::string keyName(unsigned long keysym) {
  // Xlib allocates (and never frees) the names of Unicode keysyms.
  if ((keysym & 0xff000000) == 0x01000000) {
    char name[16];
    std::snprintf(name, sizeof name, "U%04lX", keysym & 0x00ffffff);
    return name;
  }
  const char* name = XKeysymToString(keysym);
  return name != nullptr ? name : "0x" + std::to_string(keysym);
}

}  // namespace

std::string Describe(const Recorded& e) {
  switch (e.kind) {
    case Recorded::Kind::kMotion: {
      std::string text = "motion " + std::to_string(e.x) + "," + std::to_string(e.y);
      if (e.state & Button1Mask) text += " b1";
      if (e.state & Button2Mask) text += " b2";
      if (e.state & Button3Mask) text += " b3";
      return text;
    }
    case Recorded::Kind::kButtonDown:
      return "press " + std::to_string(e.button);
    case Recorded::Kind::kButtonUp:
      return "release " + std::to_string(e.button);
    case Recorded::Kind::kKeyDown:
      return "key " + keyName(e.keysym) + modifiers(e.state);
    case Recorded::Kind::kKeyUp:
      return "up " + keyName(e.keysym) + modifiers(e.state);
  }
  return "?";
}

std::vector<std::string> Describe(const std::vector<Recorded>& events) {
  std::vector<std::string> text;
  for (const auto& e : events) text.push_back(Describe(e));
  return text;
}

void FillFreeKeycodes(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr);
  int min = 0, max = 0, perCode = 0;
  XDisplayKeycodes(display, &min, &max);
  KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perCode);
  for (int code = min; code <= max; ++code) {
    bool free = true;
    for (int i = 0; i < perCode; ++i) free = free && syms[(code - min) * perCode + i] == NoSymbol;
    KeySym filler = XK_F35;  // nothing in the tests types it
    if (free) XChangeKeyboardMapping(display, code, 1, &filler, 1);
  }
  XFree(syms);
  XCloseDisplay(display);
}

void X11Fixture::SetUp() {
  auto xvfb = XvfbServer::Start();
  ASSERT_TRUE(xvfb.ok()) << xvfb.error().message();
  xvfb_ = std::move(xvfb.value());
  auto recorder = RecordingClient::Start(xvfb_->display());
  ASSERT_TRUE(recorder.ok()) << recorder.error().message();
  recorder_ = std::move(recorder.value());
  auto layer = input::X11EventLayer::Open(xvfb_->display());
  ASSERT_TRUE(layer.ok()) << layer.error().message();
  layer_ = layer.value();
}

std::vector<Recorded> X11Fixture::EventsBeforeSentinel() {
  layer_->keyTap("f11");
  auto isSentinel = [](const Recorded& e) {
    return e.kind == Recorded::Kind::kKeyUp && e.keysym == XK_F11;
  };
  auto events = recorder_->WaitFor([&](const std::vector<Recorded>& events) {
    return std::any_of(events.begin(), events.end(), isSentinel);
  });
  auto sentinel = std::find_if(events.begin(), events.end(), isSentinel);
  EXPECT_NE(sentinel, events.end()) << "the sentinel F11 did not arrive";
  if (sentinel == events.end()) return events;
  // Drop the F11 press and release.
  events.erase(sentinel - 1, events.end());
  return events;
}

}  // namespace tarnwick::x11test
