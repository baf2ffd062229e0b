// Start and Close against a real registrar. Run only by mdns_registrar_e2e.sh, inside a
// private network namespace with its own avahi-daemon and system bus.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "internal/base/log.h"
#include "internal/discovery/mdns.h"
#include "internal/discovery/registrar_loop.h"

namespace tarnwick::discovery {
namespace {

using namespace std::chrono_literals;

const std::string kLine = "mDNS advertising \"_tarnwick._tcp.local\" on :8765";

// The registrar refuses a second registration of the name it holds, so whether a fresh
// Start succeeds tells whether the advertisement under test is still registered.
bool nameIsFree() {
  auto probe = Start(base::Context::Background(), 8766);
  if (!probe.ok()) {
    EXPECT_NE(probe.error().message().find("name conflict"), std::string::npos)
        << probe.error().message();
    return false;
  }
  probe.value()->Close();
  return true;
}

bool loopLetGo() {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (RegistrarLoop::Instance().Held() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(Registrar, StartRegistersOnceAndLogsOneLine) {
  base::log::Capture capture;
  auto a = Start(base::Context::Background(), 8765);
  ASSERT_TRUE(a.ok()) << a.error().message();
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{kLine});
  EXPECT_FALSE(nameIsFree());
  EXPECT_EQ(capture.Lines().size(), 1u) << "a refused Start logged";
  a.value()->Close();
  EXPECT_TRUE(nameIsFree());
  a.value()->Close();  // again: nothing left to do
  EXPECT_TRUE(loopLetGo());
}

TEST(Registrar, EndOfContextClosesTheAdvertisement) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  auto a = Start(ctx, 8765);
  ASSERT_TRUE(a.ok()) << a.error().message();
  cancel();
  EXPECT_TRUE(loopLetGo());
  EXPECT_TRUE(nameIsFree());
  a.value()->Close();  // after the context closed it: nothing left to do
}

TEST(Registrar, DroppedHandleKeepsAdvertisingUntilTheContextEnds) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  {
    auto a = Start(ctx, 8765);
    ASSERT_TRUE(a.ok()) << a.error().message();
  }
  EXPECT_FALSE(nameIsFree());
  cancel();
  EXPECT_TRUE(loopLetGo());
  EXPECT_TRUE(nameIsFree());
}

TEST(Registrar, CancelAfterCloseDoesNothingMore) {
  base::log::Capture capture;
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  auto a = Start(ctx, 8765);
  ASSERT_TRUE(a.ok()) << a.error().message();
  a.value()->Close();
  EXPECT_TRUE(loopLetGo());
  cancel();
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{kLine});
  EXPECT_TRUE(nameIsFree());
}

}  // namespace
}  // namespace tarnwick::discovery
