// The overlay behind Overlay(): the offsets, the screen size and, once shown with a display,
// the panel. All state is touched only inside runOnMainSync bodies, which never overlap.
// The operations are safe from any thread and return once their work is done. Destroy an
// overlay on the main thread, or after the application is gone.
#pragma once

#include <memory>

#include "internal/laser/laser.h"
#include "internal/laser/panel.h"

namespace tarnwick::laser {

struct Offsets {
  double laserX = 0;
  double laserY = 0;
};

class LaserOverlay final : public Laser {
 public:
  LaserOverlay() = default;
  LaserOverlay(const LaserOverlay&) = delete;
  LaserOverlay& operator=(const LaserOverlay&) = delete;

  void Show() override;
  void Hide() override;
  void Calibrate() override;
  void Move(double pitch, double yaw) override;

  // The accumulated offsets, in points.
  Offsets offsets();

 private:
  void laserShow();
  void laserHide();
  void laserCalibrate();
  void laserMove(double pitch, double yaw);

  void createLaserWindowIfNeeded();
  void updateLaserDotFrame();
  // The panel when this thread may draw on it; null headless or before the first Show.
  Panel* drawable();

  std::unique_ptr<Panel> laserWindow;
  double laserX = 0;
  double laserY = 0;
  double screenWidth = 0;
  double screenHeight = 0;
};

}  // namespace tarnwick::laser
