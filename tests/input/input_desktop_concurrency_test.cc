#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "internal/input/input_desktop.h"
#include "tests/input/recording_layer.h"

namespace tarnwick::input {
namespace {

using testing::RecordingLayer;

// Several connections' queues move, scroll and press at once; every fraction must land.
TEST(DesktopControllerConcurrencyTest, ConcurrentMovesLoseNoPixels) {
  auto layer = std::make_shared<RecordingLayer>();
  auto controller = newController(layer);
  constexpr int kThreads = 4;
  constexpr int kMovesEach = 500;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < kMovesEach; ++i) {
          controller->Move(0.1, -0.1);
          controller->Scroll(0.25, 0);
        }
      });
    }
    threads.emplace_back([&] {
      for (int i = 0; i < kMovesEach; ++i) {
        controller->ButtonDown("left");
        controller->ButtonUp("left");
      }
    });
  }
  // 2000 * 0.5 px = 1000 px; 2000 * 3 px of scrolling = 6000 px.
  EXPECT_EQ(layer->currentPointer(), (Point{1000, -1000}));
  int64_t scrolled = 0;
  for (const std::string& call : layer->Calls()) {
    int dx, dy;
    if (std::sscanf(call.c_str(), "scroll %d %d", &dx, &dy) == 2) scrolled += dx;
  }
  EXPECT_EQ(scrolled, 6000);
}

}  // namespace
}  // namespace tarnwick::input
