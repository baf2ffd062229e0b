// The laser operations dispatch calls for laser and gyro messages.
// Safe from any thread; each returns after its work is done on the main thread.
#pragma once

namespace tarnwick::laser {

class Laser {
 public:
  virtual ~Laser() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Calibrate() = 0;
  virtual void Move(double pitch, double yaw) = 0;
};

// The process's one overlay. With a QApplication on the main thread it draws in a window of
// its own; without one (headless) it keeps its offsets and draws nothing. Needs no set-up.
Laser& Overlay();

}  // namespace tarnwick::laser
