// The whole path under Xvfb: tarnwick-client sends protocol lines to a real server, whose
// desktop controller posts through the X11 layer it chose, to a recording X client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal/base/context.h"
#include "internal/input/input.h"
#include "internal/laser/laser.h"
#include "internal/server/runtime.h"
#include "tests/input_x11/x11_fixture.h"

extern char** environ;

namespace tarnwick::x11test {
namespace {

using input::Point;
using ::testing::Contains;
using ::testing::IsSupersetOf;

class NoLaser final : public laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

// Runs tarnwick-client with `args`; returns its exit status.
int runClient(std::vector<std::string> args) {
  args.insert(args.begin(), TARNWICK_CLIENT_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using WholePathTest = X11Fixture;

TEST_F(WholePathTest, ClientLinesArriveAtAnXClient) {
  setenv("DISPLAY", xvfb_->display().c_str(), 1);
  unsetenv("TARNWICK_INPUT");
  NoLaser laser;
  auto runtime = server::New(0, input::NewController(), laser);
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  ASSERT_FALSE(runtime->Start(ctx));
  layer_->movePointerAbsolute(300, 300, 0, 0);

  const std::string text = "Hi wörld €";
  std::vector<std::string> lines = {
      R"({"type":"move","x":20,"y":-10})",  // 5 pixels a unit
      R"({"type":"click","button":"left"})",
      R"({"type":"click","button":"left","count":2})",
      R"({"type":"scroll","x":0,"y":10})",  // 120 pixels up: three notches
      R"({"type":"shortcut","modifiers":["cmd"],"key":"a"})",
      R"({"type":"key","key":"volume_up"})",
  };
  for (const auto& key : {"H", "i", "space", "w", "ö", "r", "l", "d", "space", "€"}) {
    lines.push_back(std::string(R"({"type":"key","key":")") + key + R"("})");
  }
  // The server gives up a connection's queued input when the connection closes, so the
  // lines are paced and a ping goes last: the last key is posted before the client leaves.
  std::vector<std::string> args = {"--port", std::to_string(runtime->ListeningPort()), "--interval",
                                   "120", "--ping"};
  args.insert(args.end(), lines.begin(), lines.end());
  ASSERT_EQ(runClient(args), 0);

  recorder_->WaitFor([&](const std::vector<Recorded>& events) {
    std::string typed;
    for (const auto& e : events) typed += e.text;
    return typed.ends_with(text);
  });
  auto events = Describe(recorder_->Events());
  EXPECT_THAT(events, Contains("motion 400,250"));
  EXPECT_EQ(layer_->currentPointer(), (Point{400, 250}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "press 1"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "press 4"), 3);
  EXPECT_THAT(events, IsSupersetOf({"key Control_L", "key a +ctrl", "key XF86AudioRaiseVolume"}));
  EXPECT_TRUE(recorder_->Text().ends_with(text)) << recorder_->Text();
  EXPECT_FALSE(runtime->Stop());
}

}  // namespace
}  // namespace tarnwick::x11test
