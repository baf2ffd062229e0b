// The server over real loopback sockets, with a recording controller and laser.
#include "internal/server/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/host.h"
#include "internal/base/log.h"
#include "internal/protocol/app_code.h"
#include "internal/protocol/replies.h"
#include "internal/server/dial.h"
#include "internal/server/listener.h"
#include "tests/server/fakes.h"

namespace tarnwick::server {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::RecordingController;
using testing::RecordingLaser;
using testing::TestClient;
using Calls = std::vector<std::string>;

const std::string kHello =
    R"({"type":"hello","appCode":")" + std::string(protocol::AppCode()) + R"("})";

std::string PongLine() {
  std::string pong = protocol::PongFor(protocol::AppCode(), "darwin");
  pong.pop_back();  // the line feed
  return pong;
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = New(0, ctrl_, laser_);
    ASSERT_EQ(runtime_->Start(base::Context::Background()), std::nullopt);
    port_ = runtime_->ListeningPort();
    ASSERT_GT(port_, 0);
  }

  // A client past the greeting and a compatible hello, proven by a pong.
  TestClient Verified() {
    TestClient c = TestClient::Connect(port_);
    c.Hello();
    EXPECT_TRUE(c.PingPong());
    return c;
  }

  std::shared_ptr<RecordingController> ctrl_ = std::make_shared<RecordingController>();
  RecordingLaser laser_;
  std::unique_ptr<Runtime> runtime_;
  int64_t port_ = 0;
};

TEST_F(Server, GreetsWithExactlyOneWelcomeAndOneConnectedLine) {
  auto name = base::Hostname();
  const std::string device = name.ok() && !name.value().empty() ? name.value() : "Tarnwick-Server";
  TestClient c = TestClient::Connect(port_);
  std::string welcome = protocol::Welcome(device, "darwin");
  std::string connected = protocol::Connected("darwin");
  welcome.pop_back();
  connected.pop_back();
  EXPECT_EQ(c.Greeting(), (Calls{welcome, connected}));
  std::string error;
  EXPECT_FALSE(c.ReadLine(100ms, &error));
  EXPECT_NE(error.find("timeout"), std::string::npos) << error;
}

TEST_F(Server, ClosesWithoutReplyUnlessTheFirstValidLineIsACompatibleHello) {
  const std::string code(protocol::AppCode());
  std::string oneByteOff = code;
  oneByteOff.back() ^= 1;
  const std::vector<std::string> firstLines = {
      R"({"type":"ping"})",
      R"({"type":"move","x":1,"y":1})",
      R"({"type":"probe","appCode":")" + code + R"("})",
      R"({"type":"hello"})",
      R"({"type":"hello","appCode":")" + code.substr(1) + R"("})",
      R"({"type":"hello","appCode":")" + code + R"(x"})",
      R"({"type":"hello","appCode":")" + oneByteOff + R"("})",
  };
  base::log::Capture logs;
  for (const std::string& line : firstLines) {
    TestClient c = TestClient::Connect(port_);
    c.Greeting();
    c.SendLine(line);
    EXPECT_TRUE(c.ClosedByServer()) << line;
  }
  EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 0; }));
  EXPECT_EQ(logs.Lines(), Calls{});
  EXPECT_EQ(ctrl_->log.Calls(), Calls{});
}

TEST_F(Server, MalformedLinesAreAnsweredAndSurvived) {
  base::log::Capture logs;
  TestClient c = TestClient::Connect(port_);
  c.Greeting();
  c.SendLine("not json");
  auto reply = c.ReadLine();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->starts_with(R"({"message":"invalid json: )")) << *reply;
  c.SendLine(kHello);
  c.SendLine(R"({"type":"move","x":1})");
  EXPECT_EQ(c.ReadLine(), R"({"message":"missing x/y","type":"error"})");
  EXPECT_TRUE(c.PingPong());
  const std::string peer = c.LocalAddress();
  auto lines = logs.Lines();
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("protocol error from " + peer + ": invalid json: ")) << lines[0];
  EXPECT_EQ(lines[1], "client connected: " + peer);
  EXPECT_EQ(lines[2], "protocol error from " + peer + ": missing x/y");
}

TEST_F(Server, PongCarriesTheFirstHellosAppCode) {
  TestClient c = Verified();
  c.SendLine(R"({"type":"hello","appCode":"some-other-code-of-27-bytes"})");
  c.SendLine(R"({"type":"ping"})");
  EXPECT_EQ(c.ReadLine(), PongLine());
}

TEST_F(Server, ProbeClosesSilentlyBeforeOrAfterTheHello) {
  base::log::Capture logs;
  TestClient before = TestClient::Connect(port_);
  before.Greeting();
  EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 1; }));
  before.SendLine(R"({"type":"probe"})");
  EXPECT_TRUE(before.ClosedByServer());

  TestClient after = Verified();
  after.SendLine(R"({"type":"probe","appCode":"anything"})");
  EXPECT_TRUE(after.ClosedByServer());
  EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 0; }));
  EXPECT_EQ(logs.Lines(), (Calls{"client connected: " + after.LocalAddress()}));
}

TEST_F(Server, CleanCloseLogsConnectedAndDisconnectedOnly) {
  base::log::Capture logs;
  std::vector<std::string> peers;
  for (const std::string host : {"127.0.0.1", "::1"}) {
    TestClient c = TestClient::Connect(port_, host);
    c.Hello();
    EXPECT_TRUE(c.PingPong());
    peers.push_back(c.LocalAddress());
    c.Close();
    EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 0; }));
  }
  EXPECT_TRUE(peers[1].starts_with("[::1]:")) << peers[1];
  EXPECT_EQ(logs.Lines(),
            (Calls{"client connected: " + peers[0], "client disconnected: " + peers[0],
                   "client connected: " + peers[1], "client disconnected: " + peers[1]}));
}

TEST_F(Server, DispatchesEveryMessageToItsEffect) {
  TestClient c = Verified();
  const std::vector<std::string> lines = {
      R"({"type":"click","button":"left"})",
      R"({"type":"click","button":"right","count":1})",
      R"({"type":"click","button":"left","count":2})",
      R"({"type":"click","button":"left","count":3})",
      R"({"type":"click","button":"right","action":"down"})",
      R"({"type":"click","button":"right","action":"up"})",
      R"({"type":"click","button":"middle","action":"double"})",
      R"({"type":"key","key":"a","action":"tap"})",
      R"({"type":"shortcut","modifiers":["cmd","shift"],"key":"c"})",
      R"({"type":"move","x":1.5,"y":-2})",
      R"({"type":"scroll","x":0,"y":3})",
      R"({"type":"laser","state":"on"})",
      R"({"type":"laser"})",
      R"({"type":"gyro","action":"calibrate","pitch":1,"yaw":2})",
      R"({"type":"gyro","pitch":0.25,"yaw":-0.5})",
      R"({"type":"laser","state":"off"})",
      R"({"type":"key","key":"enter"})",
  };
  for (const std::string& line : lines) c.SendLine(line);
  EXPECT_TRUE(c.PingPong());
  const Calls want = {"Click(left)",         "Click(right)",      "ClickCount(left,2)",
                      "ClickCount(left,3)",  "ButtonDown(right)", "ButtonUp(right)",
                      "DoubleClick(middle)", "KeyTap(a)",         "Shortcut([cmd shift],c)",
                      "Move(1.5,-2)",        "Scroll(0,3)",       "KeyTap(enter)"};
  EXPECT_TRUE(ctrl_->log.WaitForCount(want.size()));
  EXPECT_EQ(ctrl_->log.Calls(), want);
  EXPECT_EQ(laser_.log.Calls(), (Calls{"Show()", "Calibrate()", "Move(0.25,-0.5)", "Hide()"}));
}

TEST_F(Server, MovesAreSummedAndHandedOverBeforeTheNextClick) {
  TestClient c = Verified();
  ctrl_->Hold();
  c.SendLine(R"({"type":"click","button":"middle"})");
  ASSERT_TRUE(ctrl_->log.WaitForCount(1));
  c.SendLine(R"({"type":"move","x":1,"y":2})");
  c.SendLine(R"({"type":"move","x":3,"y":4})");
  c.SendLine(R"({"type":"move","x":-1,"y":0})");
  c.SendLine(R"({"type":"click","button":"left"})");
  EXPECT_TRUE(c.PingPong());  // the lines are queued behind the parked click
  ctrl_->Release();
  EXPECT_TRUE(ctrl_->log.WaitForCount(3));
  EXPECT_EQ(ctrl_->log.Calls(), (Calls{"Click(middle)", "Move(3,6)", "Click(left)"}));
}

TEST_F(Server, InputSentJustBeforeClosingIsNotLost) {
  // A phone taps a key and closes at once, while the desktop is still busy with its click.
  base::log::Capture logs;
  TestClient c = Verified();
  const std::string peer = c.LocalAddress();
  ctrl_->Hold();
  c.SendLine(R"({"type":"click","button":"left"})");
  ASSERT_TRUE(ctrl_->log.WaitForCount(1));
  c.SendLine(R"({"type":"move","x":1,"y":1})");
  c.SendLine(R"({"type":"key","key":"a"})");
  c.SendLine(R"({"type":"shortcut","modifiers":["cmd"],"key":"v"})");
  c.Close();
  EXPECT_TRUE(Eventually([&] { return logs.Contains("client disconnected: " + peer); }));
  ctrl_->Release();
  EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 0; }));
  EXPECT_EQ(ctrl_->log.Calls(),
            (Calls{"Click(left)", "Move(1,1)", "KeyTap(a)", "Shortcut([cmd],v)"}));
}

TEST_F(Server, LineLimitIs65535BytesBeforeTheLineFeed) {
  base::log::Capture logs;
  TestClient c = Verified();
  // A valid ping padded to the exact length.
  auto ping = [](size_t length) {
    std::string line = R"({"type":"ping","pad":""})";
    line.insert(line.size() - 2, length - line.size(), 'x');
    return line;
  };
  ASSERT_EQ(ping(65535).size(), 65535u);
  c.SendLine(ping(65535));
  EXPECT_EQ(c.ReadLine(), PongLine());
  c.SendLine(ping(65536));
  EXPECT_TRUE(c.ClosedByServer());
  const std::string peer = c.LocalAddress();
  EXPECT_TRUE(Eventually([&] { return logs.Lines().size() >= 3; }));
  auto lines = logs.Lines();
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[1].starts_with("client read error: ")) << lines[1];
  EXPECT_EQ(lines[2], "client disconnected: " + peer);
}

TEST_F(Server, StopLeavesOpenConnectionsToTheirNextMessage) {
  // A malformed line's reply shows that the task is past its check of the run after the
  // pong, which a Stop right after the pong would otherwise win.
  auto settled = [this] {
    TestClient c = Verified();
    c.SendLine("x");
    EXPECT_TRUE(c.ReadLine());
    return c;
  };
  TestClient pinger = settled();
  TestClient laser = settled();
  TestClient typist = settled();
  base::log::Capture logs;
  ASSERT_EQ(runtime_->Stop(), std::nullopt);
  EXPECT_FALSE(runtime_->Running());
  EXPECT_EQ(runtime_->ActiveConnections(), 3);

  pinger.SendLine(R"({"type":"ping"})");
  EXPECT_EQ(pinger.ReadLine(), PongLine());
  EXPECT_TRUE(pinger.ClosedByServer());
  laser.SendLine(R"({"type":"laser","state":"on"})");
  EXPECT_TRUE(laser.ClosedByServer());
  typist.SendLine(R"({"type":"key","key":"a"})");
  EXPECT_TRUE(typist.ClosedByServer());

  EXPECT_TRUE(Eventually([&] { return runtime_->ActiveConnections() == 0; }));
  EXPECT_EQ(laser_.log.Calls(), (Calls{"Show()"}));
  EXPECT_EQ(ctrl_->log.Calls(), Calls{});
  for (const std::string& line : logs.Lines()) {
    EXPECT_FALSE(line.starts_with("client disconnected")) << line;
  }
}

TEST(ServerLifecycle, StartStopStartOnTheSamePort) {
  auto ctrl = std::make_shared<RecordingController>();
  RecordingLaser laser;
  const int64_t port = testing::FreePort();
  auto runtime = New(port, ctrl, laser);
  EXPECT_EQ(runtime->Stop(), std::nullopt);  // stopped: nothing to do

  base::log::Capture logs;
  ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  EXPECT_TRUE(runtime->Running());
  EXPECT_EQ(logs.Lines(), (Calls{"server listening on [::]:" + std::to_string(port)}));
  auto again = runtime->Start(base::Context::Background());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->message(), "already running");
  {
    // The first listener still serves; its closed connection lingers in TIME_WAIT.
    TestClient c = TestClient::Connect(port);
    c.Hello();
    EXPECT_TRUE(c.PingPong());
  }
  EXPECT_EQ(runtime->Stop(), std::nullopt);
  EXPECT_FALSE(runtime->Running());
  EXPECT_EQ(runtime->Stop(), std::nullopt);

  ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  TestClient c = TestClient::Connect(port);
  c.Hello();
  EXPECT_TRUE(c.PingPong());
}

// Stop waited for the accept task while holding the lock that the task needed to admit
// a connection, so a Stop racing an arriving connection hung.
TEST(ServerLifecycle, StopWhileConnectionsArriveDoesNotHang) {
  auto ctrl = std::make_shared<RecordingController>();
  RecordingLaser laser;
  const int64_t port = testing::FreePort();
  auto runtime = New(port, ctrl, laser);
  std::atomic<bool> done{false};
  std::jthread connector([&] {
    while (!done.load()) (void)Dial("127.0.0.1", port, 1s);
  });
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
    std::this_thread::yield();
    ASSERT_EQ(runtime->Stop(), std::nullopt);
  }
  done = true;
}

TEST(ServerLifecycle, TakenPortFailsWithAddressAlreadyInUse) {
  auto taken = Listener::Listen(0);
  ASSERT_TRUE(taken.ok());
  auto ctrl = std::make_shared<RecordingController>();
  RecordingLaser laser;
  auto runtime = New(taken.value().Port(), ctrl, laser);
  auto err = runtime->Start(base::Context::Background());
  ASSERT_TRUE(err);
  EXPECT_NE(err->message().find("address already in use"), std::string::npos) << err->message();
  EXPECT_FALSE(runtime->Running());
}

TEST(ServerLifecycle, DestroyingTheRuntimeEndsOpenConnections) {
  auto ctrl = std::make_shared<RecordingController>();
  RecordingLaser laser;
  auto runtime = New(0, ctrl, laser);
  ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  TestClient idle = TestClient::Connect(runtime->ListeningPort());
  idle.Hello();
  EXPECT_TRUE(idle.PingPong());
  runtime.reset();  // joins every task; would hang on a connection it cannot wake
  EXPECT_TRUE(idle.ClosedByServer());
}

}  // namespace
}  // namespace tarnwick::server
