// A flood of connections must neither starve a verified client nor leak descriptors,
// threads or the connection count.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/log.h"
#include "internal/server/runtime.h"
#include "tests/server/fakes.h"

namespace tarnwick::server {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::TestClient;

int CountEntries(const char* dir) {
  int n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n - 1;  // the directory's own descriptor, while it is read
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST(ServerFlood, VerifiedClientIsServedAndResourcesComeBack) {
  auto ctrl = std::make_shared<testing::RecordingController>();
  testing::RecordingLaser laser;
  auto runtime = New(0, ctrl, laser);
  ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  const int64_t port = runtime->ListeningPort();

  TestClient verified = TestClient::Connect(port);
  verified.Hello();
  ASSERT_TRUE(verified.PingPong());
  const int fds = CountEntries("/proc/self/fd");
  const int threads = CountEntries("/proc/self/task");

  std::atomic<bool> flooding{true};
  std::atomic<int> pongs{0};
  std::atomic<bool> lost{false};
  std::jthread pinger([&] {
    while (flooding.load()) {
      if (!verified.PingPong()) {
        lost = true;
        return;
      }
      ++pongs;
    }
  });

  for (int i = 0; i < 1000; ++i) TestClient::Connect(port).Close();
  ASSERT_TRUE(Eventually([&] { return runtime->ActiveConnections() == 1; }, 30s));

  base::log::Capture logs;
  std::vector<TestClient> burst;
  for (int i = 0; i < 200; ++i) burst.push_back(TestClient::Connect(port));
  int greeted = 0;
  int closed = 0;
  for (TestClient& c : burst) {
    if (c.ReadLine(10s)) {
      ++greeted;
    } else {
      ++closed;
    }
  }
  EXPECT_EQ(greeted, kMaxConnections - 1);  // the verified client holds one place
  EXPECT_EQ(closed, 200 - greeted);
  EXPECT_EQ(runtime->ActiveConnections(), kMaxConnections);
  EXPECT_EQ(CountContaining(logs.Lines(), "too many open connections"), size_t(closed));
  burst.clear();

  flooding = false;
  pinger.join();
  EXPECT_FALSE(lost);
  EXPECT_GT(pongs.load(), 0);
  ASSERT_TRUE(verified.PingPong());

  EXPECT_TRUE(Eventually([&] { return runtime->ActiveConnections() == 1; }, 30s));
  EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/fd") == fds; }, 10s))
      << CountEntries("/proc/self/fd") << " fds, started with " << fds;
  EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/task") == threads; }, 10s))
      << CountEntries("/proc/self/task") << " threads, started with " << threads;
}

}  // namespace
}  // namespace tarnwick::server
