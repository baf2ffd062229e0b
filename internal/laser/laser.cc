#include "internal/laser/laser.h"

#include "internal/laser/laser_overlay.h"
#include "internal/laser/main_thread.h"
#include "internal/laser/placement.h"

namespace tarnwick::laser {

void LaserOverlay::Show() {
  runOnMainSync([this] { laserShow(); });
}

void LaserOverlay::Hide() {
  runOnMainSync([this] { laserHide(); });
}

void LaserOverlay::Calibrate() {
  runOnMainSync([this] { laserCalibrate(); });
}

void LaserOverlay::Move(double pitch, double yaw) {
  runOnMainSync([this, pitch, yaw] { laserMove(pitch, yaw); });
}

Offsets LaserOverlay::offsets() {
  Offsets result;
  runOnMainSync([this, &result] { result = {laserX, laserY}; });
  return result;
}

void LaserOverlay::laserShow() {
  createLaserWindowIfNeeded();
  if (Panel* panel = drawable()) {
    updateLaserDotFrame();
    panel->show();
  }
}

void LaserOverlay::laserHide() {
  if (Panel* panel = drawable()) panel->hide();
}

void LaserOverlay::laserCalibrate() {
  laserX = 0;
  laserY = 0;
  updateLaserDotFrame();
}

void LaserOverlay::laserMove(double pitch, double yaw) {
  laserX += pitch * moveScale;
  laserY += yaw * moveScale;
  updateLaserDotFrame();
}

void LaserOverlay::createLaserWindowIfNeeded() {
  if (!onMainThread() || (laserWindow && laserWindow->alive())) return;
  // Built once per application: a panel whose application has gone is replaced.
  laserWindow = buildPanel();
  if (!laserWindow) return;
  screenWidth = laserWindow->screen().width;
  screenHeight = laserWindow->screen().height;
}

void LaserOverlay::updateLaserDotFrame() {
  if (Panel* panel = drawable()) {
    panel->placeDot(dotFrameOrigin(laserX, laserY, screenWidth, screenHeight));
  }
}

Panel* LaserOverlay::drawable() {
  if (!onMainThread() || !laserWindow || !laserWindow->alive()) return nullptr;
  return laserWindow.get();
}

Laser& Overlay() {
  static LaserOverlay overlay;
  return overlay;
}

}  // namespace tarnwick::laser
