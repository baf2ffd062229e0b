// desktopController: the Controller that scales the phone's movement and scrolling into
// whole pixels, carries the fractions between calls, turns movement into drags while a
// button is held, notices moves that leave the pointer where it was (the usual sign of a
// missing Accessibility permission), and posts everything through an EventLayer.
//
// Safe for concurrent callers: Move and Scroll hold `mu` for their whole run;
// ButtonDown/ButtonUp hold it only while updating heldButton; clicks and keys take no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "internal/input/event_layer.h"
#include "internal/input/input.h"

namespace tarnwick::input {

class desktopController final : public Controller {
 public:
  static constexpr double kMoveScale = 5;     // pixels per unit of Move's dx, dy
  static constexpr double kScrollScale = 12;  // pixels per unit of Scroll's dx, dy
  static constexpr int64_t kNoMoveThreshold = 12;

  explicit desktopController(std::shared_ptr<EventLayer> layer);

  void ButtonDown(const std::string& button) override;
  void ButtonUp(const std::string& button) override;
  void Click(const std::string& button) override;
  void ClickCount(const std::string& button, int64_t count) override;
  void DoubleClick(const std::string& button) override;
  void KeyTap(const std::string& key) override;
  void Move(double dx, double dy) override;
  void Scroll(double dx, double dy) override;
  void Shortcut(const std::vector<std::string>& modifiers, const std::string& key) override;

 private:
  void noteNoMove();  // needs mu

  const std::shared_ptr<EventLayer> layer_;

  std::mutex mu;
  double remX = 0;  // scaled movement not yet posted
  double remY = 0;
  double scrollRemX = 0;  // scaled scrolling not yet posted
  double scrollRemY = 0;
  std::string heldButton;  // pressed by ButtonDown, not yet released; empty when none
  int64_t consecutiveNoMoveWrites = 0;
  bool permissionHintShown = false;
};

// A zero-valued controller over `layer`.
std::shared_ptr<desktopController> newController(std::shared_ptr<EventLayer> layer);

}  // namespace tarnwick::input
