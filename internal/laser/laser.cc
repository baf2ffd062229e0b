#include "internal/laser/laser.h"

namespace tarnwick::laser {
namespace {

// Keeps nothing and draws nothing; stands in until the overlay exists.
class NoOverlay final : public Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

}  // namespace

Laser& Overlay() {
  static NoOverlay overlay;
  return overlay;
}

}  // namespace tarnwick::laser
