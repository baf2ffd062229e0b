// The overlay without a QApplication: no window, state kept, concurrent callers serialised.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "internal/laser/laser.h"
#include "internal/laser/laser_overlay.h"

namespace tarnwick::laser {
namespace {

TEST(HeadlessOverlayTest, OperationsKeepOffsetsAndDrawNothing) {
  LaserOverlay overlay;
  overlay.Hide();  // before any Show: nothing happens
  overlay.Move(0.01, -0.02);
  overlay.Show();
  overlay.Move(0.01, 0);
  overlay.Hide();
  const Offsets offsets = overlay.offsets();
  EXPECT_DOUBLE_EQ(offsets.laserX, 72);
  EXPECT_DOUBLE_EQ(offsets.laserY, -72);

  overlay.Calibrate();
  EXPECT_EQ(overlay.offsets().laserX, 0);
  EXPECT_EQ(overlay.offsets().laserY, 0);
}

TEST(HeadlessOverlayTest, OffsetsAreNeverClamped) {
  LaserOverlay overlay;
  overlay.Move(100, -100);
  EXPECT_EQ(overlay.offsets().laserX, 360000);
  EXPECT_EQ(overlay.offsets().laserY, -360000);
}

TEST(HeadlessOverlayTest, ConcurrentCallersLoseNoIncrement) {
  LaserOverlay overlay;
  constexpr int kThreads = 4, kMoves = 2000;
  {
    std::vector<std::jthread> connections;
    for (int t = 0; t < kThreads; ++t) {
      connections.emplace_back([&overlay] {
        for (int i = 0; i < kMoves; ++i) {
          overlay.Move(0.25, -0.5);  // 900 and -1800 points: exact in binary
          if (i % 100 == 0) overlay.Show();
          if (i % 100 == 50) overlay.Hide();
        }
      });
    }
  }
  EXPECT_EQ(overlay.offsets().laserX, 900.0 * kThreads * kMoves);
  EXPECT_EQ(overlay.offsets().laserY, -1800.0 * kThreads * kMoves);
}

TEST(HeadlessOverlayTest, ProcessOverlayIsOneObject) {
  EXPECT_EQ(&Overlay(), &Overlay());
}

}  // namespace
}  // namespace tarnwick::laser
