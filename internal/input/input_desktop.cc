#include "internal/input/input_desktop.h"

#include <cmath>
#include <limits>
#include <utility>

#include "internal/base/log.h"
#include "internal/permissions/permissions.h"

namespace tarnwick::input {
namespace {

// accumulator = amount * scale + accumulator with one rounding. A non-finite sum (from an
// absurd amount) would stick for good and freeze the pointer, so it is dropped.
void accumulate(double& accumulator, double amount, double scale) {
  accumulator = std::fma(amount, scale, accumulator);
  if (!std::isfinite(accumulator)) accumulator = 0;
}

// Truncation toward zero, saturated to the 64-bit range.
int64_t wholeSteps(double v) {
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (v >= kLimit) return std::numeric_limits<int64_t>::max();
  if (v <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// Adds amount * scale to a carried remainder and takes the whole steps out of it; the
// fraction is kept for the next call.
int64_t takeWholeSteps(double& remainder, double amount, double scale) {
  accumulate(remainder, amount, scale);
  int64_t steps = wholeSteps(remainder);
  remainder -= static_cast<double>(steps);
  return steps;
}

// Two's-complement addition; the event layer keeps only the low 32 bits anyway.
int64_t wrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

desktopController::desktopController(std::shared_ptr<EventLayer> layer)
    : layer_(std::move(layer)) {}

std::shared_ptr<desktopController> newController(std::shared_ptr<EventLayer> layer) {
  return std::make_shared<desktopController>(std::move(layer));
}

void desktopController::Move(double dx, double dy) {
  std::lock_guard lock(mu);
  int64_t stepX = takeWholeSteps(remX, dx, kMoveScale);
  int64_t stepY = takeWholeSteps(remY, dy, kMoveScale);
  if (stepX == 0 && stepY == 0) return;

  Point before = layer_->currentPointer();
  int64_t targetX = wrappingAdd(before.x, stepX);
  int64_t targetY = wrappingAdd(before.y, stepY);
  if (!heldButton.empty()) {
    layer_->movePointerWithButton(targetX, targetY, heldButton);
  } else {
    layer_->movePointerAbsolute(targetX, targetY, stepX, stepY);
  }
  if (layer_->currentPointer() != before) {
    consecutiveNoMoveWrites = 0;
    return;
  }
  noteNoMove();
}

void desktopController::noteNoMove() {
  ++consecutiveNoMoveWrites;
  if (consecutiveNoMoveWrites < kNoMoveThreshold || permissionHintShown) return;
  permissionHintShown = true;
  base::log::Line("WARNING: Movement events are arriving, but macOS cursor is not moving.");
  base::log::Line(
      "ACTION: Grant Accessibility to the app running this server (Terminal/iTerm or "
      "Tarnwick.app).");
  base::log::Printf("Quick open: open '{}'", permissions::kAccessibilitySettingsURL);
}

void desktopController::Scroll(double dx, double dy) {
  std::lock_guard lock(mu);
  int64_t x = takeWholeSteps(scrollRemX, dx, kScrollScale);
  int64_t y = takeWholeSteps(scrollRemY, dy, kScrollScale);
  if (x == 0 && y == 0) return;
  layer_->scrollBy(x, y);
}

void desktopController::ButtonDown(const std::string& button) {
  {
    std::lock_guard lock(mu);
    heldButton = button;
  }
  layer_->buttonDown(button);
}

void desktopController::ButtonUp(const std::string& button) {
  {
    std::lock_guard lock(mu);
    if (heldButton == button) heldButton.clear();
  }
  layer_->buttonUp(button);
}

void desktopController::Click(const std::string& button) {
  layer_->clickButton(button);
}

void desktopController::ClickCount(const std::string& button, int64_t count) {
  layer_->clickButtonCount(button, count);
}

void desktopController::DoubleClick(const std::string& button) {
  layer_->doubleClickButton(button);
}

void desktopController::KeyTap(const std::string& key) {
  layer_->keyTap(key);
}

void desktopController::Shortcut(const std::vector<std::string>& modifiers,
                                 const std::string& key) {
  layer_->shortcut(modifiers, key);
}

}  // namespace tarnwick::input
