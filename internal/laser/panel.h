// The drawing side of the overlay: a window over the primary screen carrying the dot view.
// Main thread only (see onMainThread()); the overlay calls it from inside runOnMainSync.
#pragma once

#include <memory>

#include "internal/laser/placement.h"

namespace tarnwick::laser {

struct ScreenSize {
  double width = 0;
  double height = 0;
};

class Panel {
 public:
  virtual ~Panel() = default;

  // False once the window has gone with the application that owned it.
  virtual bool alive() const = 0;
  // The size of the screen the panel covers, taken when it was built.
  virtual ScreenSize screen() const = 0;
  // Puts the dot view's bottom-left corner at `origin`.
  virtual void placeDot(Point origin) = 0;
  // Makes the panel fully opaque and puts it in front, without taking focus or activating.
  virtual void show() = 0;
  virtual void hide() = 0;
};

// Builds the panel over the primary screen, not yet shown. Null when there is nothing to draw
// on (headless, or no screen).
std::unique_ptr<Panel> buildPanel();

}  // namespace tarnwick::laser
