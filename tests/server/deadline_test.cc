// The 30-second read deadline, measured per line. Takes half a minute.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "internal/base/log.h"
#include "internal/server/runtime.h"
#include "tests/server/fakes.h"

namespace tarnwick::server {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;

TEST(ServerDeadline, ClientsWithoutACompleteLineFor30SecondsAreDisconnected) {
  auto ctrl = std::make_shared<testing::RecordingController>();
  testing::RecordingLaser laser;
  auto runtime = New(0, ctrl, laser);
  ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  const int64_t port = runtime->ListeningPort();
  base::log::Capture logs;

  // One never sends anything; the other is verified and then only trickles bytes of an
  // unfinished line, which must not extend its deadline.
  TestClient silent = TestClient::Connect(port);
  silent.Greeting();
  const auto start = Clock::now();
  TestClient trickler = TestClient::Connect(port);
  trickler.Hello();
  ASSERT_TRUE(trickler.PingPong());
  auto trickling = std::async(std::launch::async, [&] {
    const std::string partial = R"({"type":"ping")";
    for (char byte : partial) {
      trickler.Send(std::string(1, byte));
      std::this_thread::sleep_for(2s);
    }
  });

  EXPECT_TRUE(silent.ClosedByServer(40s));
  EXPECT_GE(Clock::now() - start, 29s);
  EXPECT_TRUE(trickler.ClosedByServer(40s));
  trickling.wait();

  const std::string quietPeer = silent.LocalAddress();
  const std::string tricklePeer = trickler.LocalAddress();
  // The two time-outs fall due together, so their lines may interleave.
  EXPECT_THAT(logs.Lines(), ::testing::UnorderedElementsAre("client connected: " + tricklePeer,
                                                            "client read error: read: i/o timeout",
                                                            "client read error: read: i/o timeout",
                                                            "client disconnected: " + tricklePeer))
      << quietPeer;
}

}  // namespace
}  // namespace tarnwick::server
