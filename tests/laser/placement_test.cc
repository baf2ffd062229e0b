#include "internal/laser/placement.h"

#include <gtest/gtest.h>

namespace tarnwick::laser {
namespace {

struct PlacementCase {
  const char* name;
  double laserX, laserY, width, height;
  Point origin;
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesViewCornerFromCentreAndOffsets) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(dotFrameOrigin(c.laserX, c.laserY, c.width, c.height), c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    testing::Values(
        PlacementCase{"centre", 0, 0, 1440, 900, {706, 436}},
        // pitch 0.01 and yaw -0.02 from the centre: 36 right, 72 down.
        PlacementCase{
            "pitchRightYawDown", 0.01 * moveScale, -0.02 * moveScale, 1440, 900, {742, 364}},
        PlacementCase{"pastRightEdge", 5000, 0, 1440, 900, {1440 - 28, 436}},
        PlacementCase{"pastLeftEdge", -5000, 0, 1440, 900, {0, 436}},
        PlacementCase{"pastTopEdge", 0, 5000, 1440, 900, {706, 900 - 28}},
        PlacementCase{"pastBottomEdge", 0, -5000, 1440, 900, {706, 0}},
        PlacementCase{"pastTopRightCorner", 1e9, 1e9, 1440, 900, {1412, 872}},
        PlacementCase{"exactlyAtMargin", 720 - 14, -(450 - 14), 1440, 900, {1412, 0}},
        // On a screen smaller than the view the lower bound wins on both axes.
        PlacementCase{"tinyScreenLowerBoundWins", 0, 0, 20, 10, {0, 0}},
        PlacementCase{"tinyScreenOffsetsIgnored", 500, -500, 20, 10, {0, 0}},
        PlacementCase{"fractionalOffsetsKept", 0.36, -0.36, 1440, 900, {706.36, 435.64}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// Only the drawn position is clamped: going back shows only once the excess is undone.
TEST(PlacementTest, MovementBackShowsOnlyOnceExcessIsUndone) {
  const double width = 1440, height = 900;
  double laserX = 0;
  laserX += 1000;  // 280 past where the right margin stops the centre (720 - 14 = 706)
  EXPECT_EQ(dotFrameOrigin(laserX, 0, width, height).x, 1412);
  laserX -= 200;  // still 94 past
  EXPECT_EQ(dotFrameOrigin(laserX, 0, width, height).x, 1412);
  laserX -= 294;  // excess undone and 200 more: the dot moves back 200
  EXPECT_EQ(dotFrameOrigin(laserX, 0, width, height).x, 1212);
}

}  // namespace
}  // namespace tarnwick::laser
