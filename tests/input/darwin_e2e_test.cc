// A client over a real loopback socket, through the real server and desktop controller,
// down to the macOS layer's events in the stand-in's record.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "internal/base/context.h"
#include "internal/base/unique_fd.h"
#include "internal/input/input_desktop.h"
#include "internal/laser/laser.h"
#include "internal/protocol/app_code.h"
#include "internal/server/runtime.h"
#include "tests/input/darwin_fixture.h"

namespace tarnwick::input {
namespace {

using namespace std::chrono_literals;
using standin::PostedEvent;
using testing::DarwinTest;
using ::testing::ElementsAre;

class NoLaser final : public laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

// A bare protocol client: lines out, lines in, every read bounded by a deadline.
class RawClient {
 public:
  explicit RawClient(int64_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  bool connected() const { return connected_; }

  void Send(const std::string& line) {
    std::string bytes = line + "\n";
    ASSERT_EQ(write(fd_.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // The next line, or empty at the end of the stream or after 5 s.
  std::string ReadLine() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (true) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd_.get(), POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return {};
      char chunk[4096];
      ssize_t n = read(fd_.get(), chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, size_t(n));
    }
  }

 private:
  base::UniqueFd fd_;
  bool connected_ = false;
  std::string buffer_;
};

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class DarwinEndToEndTest : public DarwinTest {
 protected:
  void SetUp() override {
    DarwinTest::SetUp();
    standin::SetPointer({100, 100});
    ASSERT_EQ(runtime->Start(base::Context::Background()), std::nullopt);
    client = std::make_unique<RawClient>(runtime->ListeningPort());
    ASSERT_TRUE(client->connected());
    ASSERT_THAT(client->ReadLine(), ::testing::HasSubstr("\"type\":\"welcome\""));
    ASSERT_THAT(client->ReadLine(), ::testing::HasSubstr("\"type\":\"connected\""));
    client->Send(R"({"type":"hello","appCode":")" + std::string(protocol::AppCode()) + R"("})");
  }

  NoLaser laser;
  std::unique_ptr<server::Runtime> runtime = server::New(0, newController(layer), laser);
  std::unique_ptr<RawClient> client;
};

TEST_F(DarwinEndToEndTest, ADragArrivesAsPressDragsAndReleaseOfOneGesture) {
  client->Send(R"({"type":"click","button":"left","action":"down"})");
  for (int i = 0; i < 3; ++i) client->Send(R"({"type":"move","x":1,"y":-0.5})");
  client->Send(R"({"type":"click","button":"left","action":"up"})");
  client->Send(R"({"type":"scroll","x":0,"y":1})");
  client->Send(R"({"type":"click","button":"left","count":2})");

  ASSERT_TRUE(eventually([] { return standin::Events().size() >= 7; }));
  auto events = standin::Events();
  ASSERT_GE(events.size(), 7u);
  EXPECT_EQ(events.front().type, kCGEventLeftMouseDown);
  const int64_t press = events.front().fields.at(kCGMouseEventNumber);
  size_t i = 1;
  for (; i < events.size() && events[i].type == kCGEventLeftMouseDragged; ++i) {
    EXPECT_EQ(events[i].fields.at(kCGMouseEventNumber), press);
    EXPECT_FALSE(events[i].fields.contains(kCGMouseEventDeltaX));
  }
  ASSERT_GT(i, 1u) << "no drag events";
  EXPECT_EQ(events[i - 1].location.x, 115);  // 3 * 1 * 5 pixels
  EXPECT_EQ(events[i - 1].location.y, 93);   // -7.5 pixels: -7 posted, -0.5 carried
  ASSERT_LT(i, events.size());
  ASSERT_EQ(events[i].type, kCGEventLeftMouseUp);
  EXPECT_EQ(events[i].fields.at(kCGMouseEventNumber), press);

  ASSERT_TRUE(eventually([&] { return standin::Events().size() >= i + 5; }));
  events = standin::Events();
  ASSERT_EQ(events.size(), i + 5);
  EXPECT_EQ(events[i + 1].type, kCGEventMouseMoved);
  EXPECT_EQ(events[i + 2].type, kCGEventScrollWheel);
  EXPECT_THAT(events[i + 2].wheels, ElementsAre(12, 0));
  EXPECT_EQ(events[i + 3].fields.at(kCGMouseEventClickState), 2);
  EXPECT_EQ(events[i + 4].fields.at(kCGMouseEventClickState), 2);
  EXPECT_EQ(standin::Pointer().x, 115);
}

TEST_F(DarwinEndToEndTest, KeysShortcutsAndMediaKeysArrive) {
  client->Send(R"({"type":"key","key":"A"})");
  client->Send(R"({"type":"key","key":"é","action":"tap"})");
  client->Send(R"({"type":"shortcut","modifiers":["Command"," shift "],"key":"z"})");
  client->Send(R"({"type":"key","key":"Volume_Up"})");

  ASSERT_TRUE(eventually([] { return standin::Reports().size() >= 2; }));
  auto events = standin::Events();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].keyCode, 0);
  EXPECT_EQ(events[0].flags, kCGEventFlagMaskShift);
  EXPECT_EQ(events[2].unicode, u"é");
  EXPECT_EQ(events[4].keyCode, 6);
  EXPECT_EQ(events[4].flags, kCGEventFlagMaskCommand | kCGEventFlagMaskShift);
  using Bytes = std::vector<uint8_t>;
  EXPECT_EQ(standin::Reports()[0].bytes, (Bytes{0xE9, 0x00}));
  EXPECT_EQ(standin::Reports()[1].bytes, (Bytes{0x00, 0x00}));
}

}  // namespace
}  // namespace tarnwick::input
