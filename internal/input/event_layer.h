// The event layer: the platform primitives the desktop controller posts through. The
// controller owns the meaning (scaling, fractions, held button); a layer only posts.
// Implementations: darwin (CoreGraphics/IOKit), x11 (XTest), dry-run (logs).
// Every method is safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::input {

struct Point {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const Point&) const = default;
};

class EventLayer {
 public:
  virtual ~EventLayer() = default;

  virtual Point currentPointer() = 0;
  // A plain move to (x, y) carrying the whole-pixel steps (dx, dy).
  virtual void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) = 0;
  // A drag of `button` to (x, y).
  virtual void movePointerWithButton(int64_t x, int64_t y, const std::string& button) = 0;
  virtual void buttonDown(const std::string& button) = 0;
  virtual void buttonUp(const std::string& button) = 0;
  virtual void clickButton(const std::string& button) = 0;
  virtual void clickButtonCount(const std::string& button, int64_t count) = 0;
  virtual void doubleClickButton(const std::string& button) = 0;
  // Pixels; positive dy scrolls up, positive dx scrolls left.
  virtual void scrollBy(int64_t dx, int64_t dy) = 0;
  virtual void keyTap(const std::string& key) = 0;
  virtual void shortcut(const std::vector<std::string>& modifiers, const std::string& key) = 0;
};

}  // namespace tarnwick::input
