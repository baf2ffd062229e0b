// The X11 event layer: posts pointer, wheel and key events through XTest on one display
// connection that the layer owns. Characters missing from the keymap are typed through a
// spare keycode that is remapped for one tap and restored before the call returns.
// Every method is safe from any thread: one mutex guards the connection and the wheel
// remainders, and each call waits (XSync) until the server has taken its events.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/input/event_layer.h"

struct _XDisplay;

namespace tarnwick::input {

class X11EventLayer final : public EventLayer {
 public:
  // Wheel notches are whole; a scroll of this many pixels posts one. A notch scrolls about
  // three lines in common X toolkits, close to what this many pixels scroll on macOS.
  static constexpr int64_t kScrollPixelsPerNotch = 40;
  // A larger scroll in one call is cut to this many notches rather than flood the server.
  static constexpr int64_t kMaxNotchesPerCall = 50;

  // Opens `displayName`, or $DISPLAY when it is empty. Fails when the display does not
  // open or does not offer XTest.
  static base::Result<std::shared_ptr<X11EventLayer>> Open(const std::string& displayName = {});

  ~X11EventLayer() override;
  X11EventLayer(const X11EventLayer&) = delete;
  X11EventLayer& operator=(const X11EventLayer&) = delete;

  // The name of the display the layer posts to (":1").
  std::string displayName() const;

  Point currentPointer() override;
  void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) override;
  void movePointerWithButton(int64_t x, int64_t y, const std::string& button) override;
  void buttonDown(const std::string& button) override;
  void buttonUp(const std::string& button) override;
  void clickButton(const std::string& button) override;
  void clickButtonCount(const std::string& button, int64_t count) override;
  void doubleClickButton(const std::string& button) override;
  void scrollBy(int64_t dx, int64_t dy) override;
  void keyTap(const std::string& key) override;
  void shortcut(const std::vector<std::string>& modifiers, const std::string& key) override;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };

  explicit X11EventLayer(std::unique_ptr<_XDisplay, DisplayCloser> display);

  // The helpers below expect mu_ to be held.
  void moveTo(int64_t x, int64_t y);
  void pressButton(unsigned button, bool down);
  void postClicks(unsigned button, int64_t pairs);
  void postNotches(int64_t notches, unsigned positiveButton, unsigned negativeButton);
  void tapCharacter(char32_t character);
  // A key missing from the keymap goes through a spare keycode.
  void tapKeysym(unsigned long keysym);
  void warnNoSpareKeycode();

  std::mutex mu_;
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
  int64_t scrollRemX_ = 0;
  int64_t scrollRemY_ = 0;
  bool noSpareKeycodeWarned_ = false;
};

}  // namespace tarnwick::input
