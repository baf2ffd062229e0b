// The per-message input log follows TARNWICK_LOG_INPUT_EVENTS as the process started.
// CTest runs the quiet test with the variable unset, empty and "true", the verbose one
// with "1".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "internal/base/log.h"
#include "internal/server/runtime.h"
#include "tests/server/fakes.h"

namespace tarnwick::server {
namespace {

using testing::Eventually;
using testing::TestClient;
using Lines = std::vector<std::string>;

bool VariableIsOne() {
  const char* v = std::getenv("TARNWICK_LOG_INPUT_EVENTS");
  return v != nullptr && std::string(v) == "1";
}

// Sends one line of every kind through a verified connection and returns the log lines,
// and the client's address as the server prints it.
std::pair<Lines, std::string> LogOfEveryMessage() {
  auto ctrl = std::make_shared<testing::RecordingController>();
  testing::RecordingLaser laser;
  auto runtime = New(0, ctrl, laser);
  EXPECT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
  base::log::Capture logs;
  TestClient c = TestClient::Connect(runtime->ListeningPort());
  c.Hello();
  for (const char* line : {
           R"({"type":"move","x":1.5,"y":-2})",
           R"({"type":"scroll","x":0,"y":3})",
           R"({"type":"click","button":"left","action":"down"})",
           R"({"type":"click","button":"left","action":"up"})",
           R"({"type":"click","button":"middle","action":"double"})",
           R"({"type":"click","button":"right","count":1})",
           R"({"type":"click","button":"left","count":2})",
           R"({"type":"key","key":"a"})",
           R"({"type":"shortcut","modifiers":["cmd","shift"],"key":"c"})",
           R"({"type":"laser","state":"on"})",
           R"({"type":"laser"})",
           R"({"type":"gyro","action":"calibrate","pitch":1,"yaw":1})",
           R"({"type":"gyro","pitch":0.25,"yaw":-0.5})",
           R"({"type":"hello","appCode":"x"})",
           R"({"type":"move","x":1})",
       }) {
    c.SendLine(line);
  }
  EXPECT_EQ(c.ReadLine(), R"({"message":"missing x/y","type":"error"})");
  EXPECT_TRUE(c.PingPong());
  const std::string peer = c.LocalAddress();
  c.Close();
  EXPECT_TRUE(Eventually([&] { return runtime->ActiveConnections() == 0; }));
  return {logs.Lines(), peer};
}

TEST(QuietInputLog, OnlyConnectionAndProtocolErrorLines) {
  if (VariableIsOne()) GTEST_SKIP() << "needs TARNWICK_LOG_INPUT_EVENTS other than 1";
  auto [lines, peer] = LogOfEveryMessage();
  EXPECT_EQ(lines,
            (Lines{"client connected: " + peer, "protocol error from " + peer + ": missing x/y",
                   "client disconnected: " + peer}));
}

TEST(VerboseInputLog, EveryDispatchedMessageButHelloGivesItsLine) {
  if (!VariableIsOne()) GTEST_SKIP() << "needs TARNWICK_LOG_INPUT_EVENTS=1";
  auto [lines, peer] = LogOfEveryMessage();
  EXPECT_EQ(lines,
            (Lines{
                "client connected: " + peer,
                "MOVE dx=1.500 dy=-2.000",
                "SCROLL dx=0.000 dy=3.000",
                "CLICK button=left action=down",
                "CLICK button=left action=up",
                "CLICK button=middle action=double",
                "CLICK button=right",
                "CLICK button=left count=2",
                "KEY key=a",
                "SHORTCUT modifiers=[cmd shift] key=c",
                "LASER state=on",
                "LASER state=",
                "GYRO calibrate",
                "GYRO pitch=0.250 yaw=-0.500",
                R"(protocol error from )" + peer + R"(: missing x/y line={"type":"move","x":1})",
                "PING from " + peer,
                "client disconnected: " + peer,
            }));
}

}  // namespace
}  // namespace tarnwick::server
