// Latency from a client's write over loopback to the desktop: a click (run at once) and a
// move (coalesced by the input queue, in a stream and alone after a quiet spell). Through
// the real server and desktop controller, first to the dry-run layer (the moment its call
// returns), then, when $DISPLAY is set, to the X server (the moment an X client listening
// for motion and button presses sees the pointer at its new place, or the press). Beside
// them the floors of the same run: a loopback TCP round trip and XTest round trips.
// Prints rows of the report table.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/figures.h"
#include "bench/input/event_log.h"
#include "bench/input/x_watcher.h"
#include "internal/base/unique_fd.h"
#include "internal/input/events_dryrun.h"
#include "internal/input/events_x11.h"
#include "internal/input/input_desktop.h"
#include "internal/server/runtime.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::base::UniqueFd;
using tarnwick::bench::EventLog;
using tarnwick::bench::Seen;
using tarnwick::bench::Spread;
using tarnwick::server::Clock;
using tarnwick::server::Conn;
namespace bench = tarnwick::bench;
namespace input = tarnwick::input;

// The dry-run layer, noting each position and click once the layer's call has returned.
class NotingLayer final : public input::EventLayer {
 public:
  explicit NotingLayer(EventLog& log) : log_(log) {}

  input::Point currentPointer() override { return inner_.currentPointer(); }
  void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) override {
    inner_.movePointerAbsolute(x, y, dx, dy);
    log_.Add(Seen::Kind::position, x);
  }
  void movePointerWithButton(int64_t x, int64_t y, const std::string& b) override {
    inner_.movePointerWithButton(x, y, b);
    log_.Add(Seen::Kind::position, x);
  }
  void buttonDown(const std::string& b) override { inner_.buttonDown(b); }
  void buttonUp(const std::string& b) override { inner_.buttonUp(b); }
  void clickButton(const std::string& b) override {
    inner_.clickButton(b);
    log_.Add(Seen::Kind::press, 0);
  }
  void clickButtonCount(const std::string& b, int64_t n) override { inner_.clickButtonCount(b, n); }
  void doubleClickButton(const std::string& b) override { inner_.doubleClickButton(b); }
  void scrollBy(int64_t dx, int64_t dy) override { inner_.scrollBy(dx, dy); }
  void keyTap(const std::string& k) override { inner_.keyTap(k); }
  void shortcut(const std::vector<std::string>& m, const std::string& k) override {
    inner_.shortcut(m, k);
  }

 private:
  EventLog& log_;
  input::DryRunEventLayer inner_;
};

class NoLaser final : public tarnwick::laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

double MicrosSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// A server whose controller posts through `layer`, and one verified client of it.
struct Path {
  NoLaser laser;
  std::unique_ptr<tarnwick::server::Runtime> runtime;
  std::optional<Conn> client;

  explicit Path(std::shared_ptr<input::EventLayer> layer) {
    runtime = tarnwick::server::New(0, input::newController(std::move(layer)), laser);
    if (auto err = runtime->Start(tarnwick::base::Context::Background())) {
      std::fprintf(stderr, "start: %s\n", err->message().c_str());
      std::exit(1);
    }
    client.emplace(bench::Verified(runtime->ListeningPort()));
    client->SetDeadline(Clock::time_point::max());
    (void)client->WriteAll("{\"type\":\"ping\"}\n");
    bench::AwaitPong(*client);
  }
};

// Clicks, each a few milliseconds after the last one was seen.
Spread Clicks(Conn& c, EventLog& log, int samples) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> gapUs(1000, 3000);
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
    log.Clear();
    const auto start = Clock::now();
    (void)c.WriteAll("{\"type\":\"click\",\"button\":\"left\"}\n");
    auto pressed = [](const std::vector<Seen>& events) {
      for (const auto& e : events) {
        if (e.kind == Seen::Kind::press) return true;
      }
      return false;
    };
    if (!log.WaitFor(pressed)) continue;
    for (const auto& e : log.Events()) {
      if (e.kind == Seen::Kind::press) {
        us.push_back(MicrosSince(start, e.at));
        break;
      }
    }
  }
  return bench::SpreadOf(us);
}

// Moves of one unit (5 pixels) to the right, then as many to the left, `segments` times,
// `minGap`..`maxGap` apart. Each move's latency: until the pointer is first seen at or past
// the place that move puts it. Lost moves (never seen there) are counted in `lost`.
Spread Moves(Conn& c, EventLog& log, int64_t startX, int segments, int perSegment,
             std::chrono::microseconds minGap, std::chrono::microseconds maxGap, int& lost) {
  std::mt19937 random(2);
  std::uniform_int_distribution<int64_t> gapUs(minGap.count(), maxGap.count());
  std::vector<double> us;
  int64_t x = startX;
  for (int s = 0; s < segments; ++s) {
    const int dir = s % 2 == 0 ? 1 : -1;
    const std::string line = fmt::format("{{\"type\":\"move\",\"x\":{},\"y\":0}}\n", dir);
    std::vector<std::pair<Clock::time_point, int64_t>> sent;
    log.Clear();
    for (int i = 0; i < perSegment; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
      x += 5 * dir;
      sent.emplace_back(Clock::now(), x);
      (void)c.WriteAll(line);
    }
    log.WaitFor(
        [&](const std::vector<Seen>& events) { return !events.empty() && events.back().x == x; });
    const auto events = log.Events();
    for (const auto& [at, target] : sent) {
      bool found = false;
      for (const auto& e : events) {
        if (e.kind == Seen::Kind::position && e.at >= at && dir * (e.x - target) >= 0) {
          us.push_back(MicrosSince(at, e.at));
          found = true;
          break;
        }
      }
      if (!found) ++lost;
    }
  }
  return bench::SpreadOf(us);
}

// The pair of connected loopback TCP sockets, with Nagle's delay off as the server has it.
Spread LoopbackRoundTrip(int samples) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), len);
  ::listen(listener.get(), 1);
  ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  UniqueFd client(::socket(AF_INET, SOCK_STREAM, 0));
  if (::connect(client.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0) return {};
  UniqueFd server(::accept(listener.get(), nullptr, nullptr));
  int one = 1;
  ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(server.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::jthread echo([&] {
    char byte;
    while (::read(server.get(), &byte, 1) == 1) (void)!::write(server.get(), &byte, 1);
  });
  std::mt19937 random(3);
  std::uniform_int_distribution<int> gapUs(1000, 3000);
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gapUs(random)));
    char byte = 'x';
    const auto start = Clock::now();
    if (::write(client.get(), &byte, 1) != 1 || ::read(client.get(), &byte, 1) != 1) break;
    us.push_back(MicrosSince(start, Clock::now()));
  }
  ::shutdown(client.get(), SHUT_RDWR);
  return bench::SpreadOf(us);
}

constexpr int kClicks = 1000;
constexpr int kSegments = 4, kPerSegment = 100;
constexpr int kLoneMoves = 12;

// The three latency rows of one layer.
void LatencyRows(const std::string& layer, const std::string& clickUntil,
                 const std::string& moveUntil, Conn& c, EventLog& log, int64_t startX) {
  const Spread click = Clicks(c, log, kClicks);
  bench::Row("Latency, click → " + layer, bench::Micros(click),
             fmt::format("{} clicks, each written 1–3 ms after the last was seen; until {}",
                         click.samples, clickUntil));
  int lost = 0;
  const Spread stream = Moves(c, log, startX, kSegments, kPerSegment, 2ms, 14ms, lost);
  bench::Row("Latency, move in a stream (coalesced) → " + layer, bench::Micros(stream),
             fmt::format(
                 "{} moves of 5 px, 2–14 ms apart (about 120/s, as a phone sends); per move, until "
                 "{} shows the pointer at or past its place; {} never seen",
                 kSegments * kPerSegment, moveUntil, lost));
  lost = 0;
  const Spread lone = Moves(c, log, startX, kLoneMoves, 1, 300ms, 400ms, lost);
  bench::Row("Latency, lone move after a quiet spell → " + layer, bench::Micros(lone),
             fmt::format("{} moves 300–400 ms apart (the queue's ticker has stopped: the move "
                         "waits for the first 8 ms tick); until {} shows it; {} never seen",
                         kLoneMoves, moveUntil, lost));
}

}  // namespace

int main() {
  bench::Row("Load average while measuring (1, 5, 15 min)", bench::LoadAverage(),
             "/proc/loadavg as the latency figures start; the machine has 2 cores");
  const Spread loopback = LoopbackRoundTrip(2000);
  bench::Row("Floor: loopback TCP round trip", bench::Micros(loopback),
             fmt::format("{} one-byte echoes between two TCP_NODELAY sockets on 127.0.0.1, "
                         "1–3 ms apart, in this run",
                         loopback.samples));

  {
    EventLog log;
    Path path(std::make_shared<NotingLayer>(log));
    LatencyRows("dry-run layer", "the dry-run layer's click call returns (its log line written)",
                "the dry-run layer's move call", *path.client, log, 0);
  }

  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    bench::Row("X11 figures", "not measured", "no DISPLAY");
    return 0;
  }
  EventLog log;
  auto watcher = bench::XWatcher::Open(display, log);
  auto layer = input::X11EventLayer::Open(display);
  if (!watcher || !layer.ok()) {
    bench::Row("X11 figures", "not measured",
               std::string("cannot open ") + display + " with XTest");
    return 0;
  }
  const Spread motionSync = watcher->MotionSyncMicros(2000);
  bench::Row("Floor: XTest motion + XSync round trip (Xvfb)", bench::Micros(motionSync),
             fmt::format("{} XTestFakeMotionEvent + XSync on a connection of their own",
                         motionSync.samples));
  const Spread motionSeen = watcher->MotionSeenMicros(2000);
  bench::Row("Floor: XTest motion → X client sees it (Xvfb)", bench::Micros(motionSeen),
             fmt::format("{} XTestFakeMotionEvent + XFlush until the listening client reads the "
                         "MotionNotify",
                         motionSeen.samples));
  constexpr int kStartX = 400;
  if (!watcher->PlacePointer(kStartX, 400)) {
    std::fprintf(stderr, "the pointer could not be placed\n");
    return 1;
  }
  Path path(layer.value());
  LatencyRows("X server (Xvfb)", "the listening X client reads the ButtonPress",
              "a MotionNotify read by the listening X client", *path.client, log, kStartX);
  return 0;
}
