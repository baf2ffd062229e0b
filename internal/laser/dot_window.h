// The overlay window: frameless, always on top, click-through, never focused and never
// activating, covering the primary screen and carrying the 28-point dot view. The window is
// shaped by a mask to the dot and its glow, so it works without a compositor (which would
// ignore alpha). Main thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tarnwick::laser {

inline constexpr char kOverlayTitle[] = "Tarnwick Laser Overlay";
inline constexpr char kDotViewName[] = "laserDotView";

class DotWindow final : public QWidget {
 public:
  // Covers `screen` (global coordinates); not shown yet.
  explicit DotWindow(const QRect& screen);
  ~DotWindow() override;

  // Moves the dot view's top-left corner to `topLeft` (window coordinates, y downward) and
  // reshapes the window around it.
  void placeDot(QPoint topLeft);

 private:
  QWidget* laserDotView_;
};

}  // namespace tarnwick::laser
