// Where the dot view goes for given offsets: the overlay's placement arithmetic, kept free of
// any window so it can be checked alone. Pure; safe from any thread.
#pragma once

namespace tarnwick::laser {

// Diameter of the solid dot, in points.
inline constexpr double dotSize = 12;
// Side of the dot view (the dot plus room for its glow), in points.
inline constexpr double glowSize = 28;
// Spread of the red glow around the dot, in points.
inline constexpr double glowRadius = 9;
// Points of offset per unit of pitch or yaw.
inline constexpr double moveScale = 3600;

// A position in screen points, origin at the bottom-left corner, y growing upward.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The bottom-left corner of the dot view whose centre is the screen centre moved by the
// offsets. The centre keeps half a view (14 points) from every edge: the upper bound is applied
// first and the lower bound last, so on a screen smaller than the view the lower bound wins.
// The offsets themselves are never clamped.
Point dotFrameOrigin(double laserX, double laserY, double screenWidth, double screenHeight);

}  // namespace tarnwick::laser
