// Several connections sending their first media key at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "internal/base/log.h"
#include "internal/input/events_darwin.h"
#include "tests/input/darwin_fixture.h"

namespace tarnwick::input {
namespace {

using testing::DarwinTest;

constexpr int kThreads = 8;

template <class F>
void runTogether(F body) {
  std::atomic<bool> go{false};
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      body();
    });
  }
  go = true;
}

TEST_F(DarwinTest, ConcurrentFirstMediaKeysCreateOneDevice) {
  standin::SetDeviceCreationDelay(std::chrono::milliseconds(30));
  std::atomic<int> delivered{0};
  runTogether([&] { delivered += pt_media_tap_key("audio_vol_up") == 1; });
  EXPECT_EQ(standin::DevicesCreated(), 1);
  EXPECT_EQ(delivered.load(), kThreads);
  EXPECT_EQ(standin::Reports().size(), size_t{2 * kThreads});
}

TEST_F(DarwinTest, ConcurrentFallbacksOpenTheHidSystemOnceAndWarnOnce) {
  standin::SetRefuseDeviceCreation(true);
  base::log::Capture log;
  runTogether([&] { layer->keyTap("mute"); });
  EXPECT_EQ(standin::HidSystemOpens(), 1);
  EXPECT_EQ(standin::LegacyEvents().size(), size_t{2 * kThreads});
  EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
}  // namespace tarnwick::input
