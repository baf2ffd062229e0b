#include "internal/laser/placement.h"

#include <algorithm>

namespace tarnwick::laser {

namespace {

// Distance of the view's centre from its corner, kept from every screen edge.
constexpr double margin = glowSize / 2;

}  // namespace

Point dotFrameOrigin(double laserX, double laserY, double screenWidth, double screenHeight) {
  // std::clamp would be undefined when the screen is smaller than the view; this order keeps
  // the lower bound.
  const auto keepOnScreen = [](double centre, double extent) {
    return std::max(margin, std::min(extent - margin, centre));
  };
  const double centreX = keepOnScreen(screenWidth * 0.5 + laserX, screenWidth);
  const double centreY = keepOnScreen(screenHeight * 0.5 + laserY, screenHeight);
  return {centreX - margin, centreY - margin};
}

}  // namespace tarnwick::laser
