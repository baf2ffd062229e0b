#include "internal/input/events_x11.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "internal/base/format.h"
#include "internal/base/log.h"
#include "internal/input/normalize_key.h"

namespace tarnwick::input {
namespace {

using namespace std::chrono_literals;

// X clients count clicks by the time between them; this gap makes two clicks a double click.
constexpr auto kDoubleClickGap = 60ms;
// A client re-reads the keymap when it looks up the key after being told the keymap changed;
// the spare keycode must still carry the character then, also for a client that is busy.
constexpr auto kSpareKeycodeHold = 40ms;
// Coordinates travel as 16-bit values; the server clamps them to the screen.
constexpr int64_t kMinCoordinate = -32768;
constexpr int64_t kMaxCoordinate = 32767;

struct NamedKeysym {
  std::string_view name;
  KeySym keysym;
};

// "delete" erases backwards, as the key of that name on a Mac keyboard does: backspace.
constexpr NamedKeysym kSpecialKeys[] = {
    {"enter", XK_Return},
    {"return", XK_Return},
    {"tab", XK_Tab},
    {"escape", XK_Escape},
    {"esc", XK_Escape},
    {"backspace", XK_BackSpace},
    {"delete", XK_BackSpace},
    {"space", XK_space},
    {"left", XK_Left},
    {"arrowleft", XK_Left},
    {"right", XK_Right},
    {"arrowright", XK_Right},
    {"up", XK_Up},
    {"arrowup", XK_Up},
    {"down", XK_Down},
    {"arrowdown", XK_Down},
    {"f1", XK_F1},
    {"f2", XK_F2},
    {"f3", XK_F3},
    {"f4", XK_F4},
    {"f5", XK_F5},
    {"f6", XK_F6},
    {"f7", XK_F7},
    {"f8", XK_F8},
    {"f9", XK_F9},
    {"f10", XK_F10},
    {"f11", XK_F11},
    {"f12", XK_F12},
};

constexpr NamedKeysym kMediaKeys[] = {
    {"audio_vol_up", XF86XK_AudioRaiseVolume},
    {"audio_vol_down", XF86XK_AudioLowerVolume},
    {"audio_mute", XF86XK_AudioMute},
    {"audio_play", XF86XK_AudioPlay},
    {"audio_pause", XF86XK_AudioPause},
    {"audio_next", XF86XK_AudioNext},
    {"audio_prev", XF86XK_AudioPrev},
    {"lights_mon_up", XF86XK_MonBrightnessUp},
    {"lights_mon_down", XF86XK_MonBrightnessDown},
};

template <size_t N>
std::optional<KeySym> lookup(const NamedKeysym (&table)[N], std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.keysym;
  }
  return std::nullopt;
}

// Latin-1 characters are their own keysyms; the rest of Unicode has keysyms at 0x01000000.
std::optional<KeySym> keysymForCharacter(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff) return std::nullopt;
  if (c <= 0xff) return KeySym{c};
  return KeySym{0x01000000 + c};
}

// The one character `text` holds, if it holds exactly one.
std::optional<char32_t> singleCharacter(std::string_view text) {
  char32_t c = 0;
  size_t length = base::DecodeUtf8(text, c);
  if (length == 0 || length != text.size()) return std::nullopt;
  return c;
}

unsigned mapButton(const std::string& button) {
  if (!button.empty() && button[0] == 'r') return 3;
  if (!button.empty() && button[0] == 'm') return 2;
  return 1;
}

// The core keyboard mapping of group 1, read fresh from the server for one call.
class KeyboardMapping {
 public:
  struct Place {
    KeyCode code = 0;
    bool shift = false;
  };

  explicit KeyboardMapping(Display* display) {
    XDisplayKeycodes(display, &min_, &max_);
    syms_ = XGetKeyboardMapping(display, static_cast<KeyCode>(min_), max_ - min_ + 1, &perCode_);
  }
  ~KeyboardMapping() {
    if (syms_ != nullptr) XFree(syms_);
  }
  KeyboardMapping(const KeyboardMapping&) = delete;
  KeyboardMapping& operator=(const KeyboardMapping&) = delete;

  int perCode() const { return perCode_; }

  // Where `keysym` is typed: level 1 anywhere first, then (when allowed) level 2 with Shift.
  std::optional<Place> find(KeySym keysym, bool allowShift) const {
    for (int level = 0; level < (allowShift ? 2 : 1); ++level) {
      for (int code = min_; code <= max_; ++code) {
        if (levelSym(code, level) == keysym) return Place{static_cast<KeyCode>(code), level == 1};
      }
    }
    return std::nullopt;
  }

  // A keycode with nothing mapped to it; the highest one, which hardware is least likely to send.
  std::optional<KeyCode> spare() const {
    for (int code = max_; code >= min_; --code) {
      bool empty = true;
      for (int i = 0; i < perCode_ && empty; ++i) empty = sym(code, i) == NoSymbol;
      if (empty) return static_cast<KeyCode>(code);
    }
    return std::nullopt;
  }

 private:
  KeySym sym(int code, int index) const {
    if (syms_ == nullptr || index >= perCode_) return NoSymbol;
    return syms_[(code - min_) * perCode_ + index];
  }

  // A key listing one keysym types its lower case alone and its upper case with Shift.
  KeySym levelSym(int code, int level) const {
    KeySym first = sym(code, 0);
    KeySym second = sym(code, 1);
    if (second == NoSymbol) {
      KeySym lower = NoSymbol;
      KeySym upper = NoSymbol;
      XConvertCase(first, &lower, &upper);
      first = lower;
      second = upper;
    }
    return level == 0 ? first : second;
  }

  int min_ = 0;
  int max_ = 0;
  int perCode_ = 0;
  KeySym* syms_ = nullptr;
};

// Maps `keysym` to a spare keycode for as long as it lives; then waits for clients to have
// read the mapping and clears the keycode again, on every path.
class SpareKeycodeMapping {
 public:
  SpareKeycodeMapping(Display* display, KeyCode code, int perCode, KeySym keysym)
      : display_(display), code_(code), perCode_(perCode) {
    std::vector<KeySym> syms(static_cast<size_t>(perCode_), NoSymbol);
    syms[0] = keysym;
    if (perCode_ > 1) syms[1] = keysym;  // the same character with or without Shift
    XChangeKeyboardMapping(display_, code_, perCode_, syms.data(), 1);
    XSync(display_, False);
  }
  ~SpareKeycodeMapping() {
    std::this_thread::sleep_for(kSpareKeycodeHold);
    std::vector<KeySym> none(static_cast<size_t>(perCode_), NoSymbol);
    XChangeKeyboardMapping(display_, code_, perCode_, none.data(), 1);
    XSync(display_, False);
  }
  SpareKeycodeMapping(const SpareKeycodeMapping&) = delete;
  SpareKeycodeMapping& operator=(const SpareKeycodeMapping&) = delete;

 private:
  Display* display_;
  KeyCode code_;
  int perCode_;
};

void tapCode(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
}

}  // namespace

void X11EventLayer::DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

base::Result<std::shared_ptr<X11EventLayer>> X11EventLayer::Open(const std::string& displayName) {
  const char* envName = std::getenv("DISPLAY");
  std::string shownName = !displayName.empty() ? displayName : (envName ? envName : "");
  if (shownName.empty()) return base::Error("DISPLAY is not set");
  std::unique_ptr<_XDisplay, DisplayCloser> display(
      XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
  if (!display) return base::Error("cannot open display " + base::Quote(shownName));
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
    return base::Error("display " + base::Quote(shownName) + " does not offer XTest");
  }
  // Another client's grab must not swallow what the phone sends.
  XTestGrabControl(display.get(), True);
  return std::shared_ptr<X11EventLayer>(new X11EventLayer(std::move(display)));
}

X11EventLayer::X11EventLayer(std::unique_ptr<_XDisplay, DisplayCloser> display)
    : display_(std::move(display)) {}

X11EventLayer::~X11EventLayer() = default;

std::string X11EventLayer::displayName() const {
  return XDisplayString(display_.get());
}

Point X11EventLayer::currentPointer() {
  std::lock_guard lock(mu_);
  Display* d = display_.get();
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return Point{rootX, rootY};
}

void X11EventLayer::movePointerAbsolute(int64_t x, int64_t y, int64_t, int64_t) {
  std::lock_guard lock(mu_);
  moveTo(x, y);
}

// The server keeps the button pressed since buttonDown; a drag is a motion meanwhile.
void X11EventLayer::movePointerWithButton(int64_t x, int64_t y, const std::string&) {
  std::lock_guard lock(mu_);
  moveTo(x, y);
}

void X11EventLayer::buttonDown(const std::string& button) {
  std::lock_guard lock(mu_);
  pressButton(mapButton(button), true);
  XSync(display_.get(), False);
}

void X11EventLayer::buttonUp(const std::string& button) {
  std::lock_guard lock(mu_);
  pressButton(mapButton(button), false);
  XSync(display_.get(), False);
}

void X11EventLayer::clickButton(const std::string& button) {
  std::lock_guard lock(mu_);
  postClicks(mapButton(button), 1);
}

void X11EventLayer::clickButtonCount(const std::string& button, int64_t count) {
  std::lock_guard lock(mu_);
  postClicks(mapButton(button), std::max<int64_t>(count, 1));
}

void X11EventLayer::doubleClickButton(const std::string& button) {
  unsigned b = mapButton(button);
  {
    std::lock_guard lock(mu_);
    postClicks(b, 1);
  }
  std::this_thread::sleep_for(kDoubleClickGap);
  std::lock_guard lock(mu_);
  postClicks(b, 1);
}

void X11EventLayer::scrollBy(int64_t dx, int64_t dy) {
  constexpr int64_t kMaxPixels = kMaxNotchesPerCall * kScrollPixelsPerNotch;
  std::lock_guard lock(mu_);
  scrollRemX_ += std::clamp(dx, -kMaxPixels, kMaxPixels);
  scrollRemY_ += std::clamp(dy, -kMaxPixels, kMaxPixels);
  int64_t notchesX = scrollRemX_ / kScrollPixelsPerNotch;
  int64_t notchesY = scrollRemY_ / kScrollPixelsPerNotch;
  scrollRemX_ -= notchesX * kScrollPixelsPerNotch;
  scrollRemY_ -= notchesY * kScrollPixelsPerNotch;
  postNotches(notchesY, 4, 5);  // up, down
  postNotches(notchesX, 6, 7);  // left, right
  XSync(display_.get(), False);
}

void X11EventLayer::keyTap(const std::string& key) {
  std::string name = normalizeKeyName(key);
  if (name.empty()) return;
  if (auto keysym = lookup(kSpecialKeys, name)) {
    std::lock_guard lock(mu_);
    tapKeysym(*keysym);
    return;
  }
  if (auto keysym = lookup(kMediaKeys, name)) {  // no fallback route: X has keysyms for them
    std::lock_guard lock(mu_);
    tapKeysym(*keysym);
    return;
  }
  auto character = singleCharacter(name);
  if (!character) return;  // a name with no key: dropped
  std::lock_guard lock(mu_);
  tapCharacter(*character);
}

void X11EventLayer::shortcut(const std::vector<std::string>& modifiers, const std::string& key) {
  std::string name = normalizeKeyName(key);
  std::string joined;
  for (const auto& m : modifiers) {
    std::string n = normalizeModifierName(m);
    if (n.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += n;
  }
  auto has = [&joined](std::string_view word) { return joined.find(word) != std::string::npos; };
  // "cmd" is the phone's copy-and-paste modifier, which is Control on Linux desktops.
  bool control = has("ctrl") || has("control") || has("cmd") || has("command") || has("meta");
  bool alt = has("alt") || has("option");
  bool shift = has("shift");

  std::optional<KeySym> keysym = lookup(kSpecialKeys, name);
  if (!keysym) {
    auto character = singleCharacter(name);
    if (!character) return;  // media keys and unknown names take no modifiers
    if (*character >= 'A' && *character <= 'Z') *character += 'a' - 'A';
    keysym = keysymForCharacter(*character);
    if (!keysym) return;
  }

  std::lock_guard lock(mu_);
  Display* d = display_.get();
  KeyboardMapping mapping(d);
  auto target = mapping.find(*keysym, false);
  if (!target) return;  // no key to hold the modifiers around
  std::vector<KeyCode> held;
  for (auto [wanted, modifierSym] :
       {std::pair{control, KeySym{XK_Control_L}}, std::pair{alt, KeySym{XK_Alt_L}},
        std::pair{shift, KeySym{XK_Shift_L}}}) {
    if (!wanted) continue;
    auto place = mapping.find(modifierSym, false);
    if (!place) return;  // without the modifier this would be a different key press
    held.push_back(place->code);
  }
  for (KeyCode code : held) XTestFakeKeyEvent(d, code, True, CurrentTime);
  tapCode(d, target->code);
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    XTestFakeKeyEvent(d, *it, False, CurrentTime);
  }
  XSync(d, False);
}

void X11EventLayer::moveTo(int64_t x, int64_t y) {
  Display* d = display_.get();
  XTestFakeMotionEvent(
      d, DefaultScreen(d), static_cast<int>(std::clamp(x, kMinCoordinate, kMaxCoordinate)),
      static_cast<int>(std::clamp(y, kMinCoordinate, kMaxCoordinate)), CurrentTime);
  XSync(d, False);
}

void X11EventLayer::pressButton(unsigned button, bool down) {
  XTestFakeButtonEvent(display_.get(), button, down ? True : False, CurrentTime);
}

void X11EventLayer::postClicks(unsigned button, int64_t pairs) {
  for (int64_t i = 0; i < pairs; ++i) {
    pressButton(button, true);
    pressButton(button, false);
  }
  XSync(display_.get(), False);
}

void X11EventLayer::postNotches(int64_t notches, unsigned positiveButton, unsigned negativeButton) {
  unsigned button = notches > 0 ? positiveButton : negativeButton;
  for (int64_t i = 0; i < std::abs(notches); ++i) {
    pressButton(button, true);
    pressButton(button, false);
  }
}

void X11EventLayer::tapCharacter(char32_t character) {
  if (auto keysym = keysymForCharacter(character)) tapKeysym(*keysym);
}

void X11EventLayer::tapKeysym(unsigned long keysym) {
  Display* d = display_.get();
  KeyboardMapping mapping(d);
  auto place = mapping.find(keysym, true);
  auto shiftPlace = mapping.find(XK_Shift_L, false);
  if (place && (!place->shift || shiftPlace)) {
    if (place->shift) XTestFakeKeyEvent(d, shiftPlace->code, True, CurrentTime);
    tapCode(d, place->code);
    if (place->shift) XTestFakeKeyEvent(d, shiftPlace->code, False, CurrentTime);
    XSync(d, False);
    return;
  }
  auto spare = mapping.spare();
  if (!spare) {
    warnNoSpareKeycode();
    return;
  }
  SpareKeycodeMapping remapped(d, *spare, mapping.perCode(), keysym);
  tapCode(d, *spare);
  XSync(d, False);
}

void X11EventLayer::warnNoSpareKeycode() {
  if (noSpareKeycodeWarned_) return;
  noSpareKeycodeWarned_ = true;
  base::log::Line(
      "WARNING: The X keymap has no free keycode; characters missing from the keyboard layout "
      "are dropped.");
  base::log::Line(
      "ACTION: Free a keycode in the X keymap (xmodmap) or use a keyboard layout that has the "
      "characters.");
}

}  // namespace tarnwick::input
