// Start without a registrar to reach. The system bus is pointed at places we own, so no
// daemon of this machine is ever touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "internal/base/log.h"
#include "internal/discovery/mdns.h"
#include "internal/discovery/registrar_loop.h"

extern char** environ;

namespace tarnwick::discovery {
namespace {

namespace fs = std::filesystem;

bool registrarLoopRuns() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == RegistrarLoop::kThreadName) return true;
  }
  return false;
}

int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// A private message bus on which no registrar is running.
class EmptyBus {
 public:
  explicit EmptyBus(const std::string& socket) {
    std::string address = "--address=unix:path=" + socket;
    const char* argv[] = {"dbus-daemon", "--session",     "--nofork",
                          "--nopidfile", address.c_str(), nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      pid_ = -1;
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~EmptyBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class NoRegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarnwick-bus.XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    fs::remove_all(dir_);
  }

  // Start fails at once with the registrar's error, logs nothing and leaves no task behind.
  void expectRefusedQuietly() {
    // A first call lets runtime helpers (a sanitizer's thread, say) start before counting.
    EXPECT_FALSE(Start(base::Context::Background(), 8765).ok());
    base::log::Capture capture;
    int threads = threadCount();
    auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
    auto a = Start(ctx, 8765);
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.error().message().find("refused"), std::string::npos) << a.error().message();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(threadCount(), threads);
    EXPECT_FALSE(registrarLoopRuns());
    cancel();
  }

  std::string dir_;
};

TEST_F(NoRegistrarTest, BusUnreachable) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str(), 1);
  expectRefusedQuietly();
}

TEST_F(NoRegistrarTest, BusWithoutRegistrar) {
  EmptyBus bus(dir_ + "/bus");
  if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/bus").c_str(), 1);
  expectRefusedQuietly();
}

TEST(StartTest, PortOutsideTheTcpRangeIsRefused) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test-bus", 1);
  base::log::Capture capture;
  for (int64_t port : {int64_t(0), int64_t(-1), int64_t(65536), int64_t(1) << 40}) {
    auto a = Start(base::Context::Background(), port);
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error().message(), "mdns: invalid port " + std::to_string(port));
  }
  EXPECT_TRUE(capture.Lines().empty());
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace tarnwick::discovery
