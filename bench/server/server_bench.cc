// Figures for the connection server over loopback: messages per second through parse,
// dispatch and the input queue; latency from a client's write to the controller call;
// wake-ups per second of the process while a verified client is idle. Prints a report.
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "internal/protocol/app_code.h"
#include "internal/server/dial.h"
#include "internal/server/runtime.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::server::Clock;
using tarnwick::server::Conn;

// Counts calls and notes when the last one of each kind came; does no work.
class TimingController final : public tarnwick::input::Controller {
 public:
  struct Mark {
    uint64_t count = 0;
    Clock::time_point at;
  };

  void ButtonDown(const std::string&) override { Note(actions_); }
  void ButtonUp(const std::string&) override { Note(actions_); }
  void Click(const std::string&) override { Note(actions_); }
  void ClickCount(const std::string&, int64_t) override { Note(actions_); }
  void DoubleClick(const std::string&) override { Note(actions_); }
  void KeyTap(const std::string&) override { Note(actions_); }
  void Move(double, double) override { Note(moves_); }
  void Scroll(double, double) override { Note(moves_); }
  void Shortcut(const std::vector<std::string>&, const std::string&) override { Note(actions_); }

  // Waits until the kind has been called more than `seen` times; returns its mark.
  Mark WaitPast(bool moves, uint64_t seen) {
    std::unique_lock lock(mu_);
    Mark& m = moves ? moves_ : actions_;
    cv_.wait(lock, [&] { return m.count > seen; });
    return m;
  }
  Mark Now(bool moves) {
    std::lock_guard lock(mu_);
    return moves ? moves_ : actions_;
  }

 private:
  void Note(Mark& m) {
    const auto now = Clock::now();
    std::lock_guard lock(mu_);
    ++m.count;
    m.at = now;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  Mark moves_, actions_;
};

class NoLaser final : public tarnwick::laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

Conn Verified(int64_t port) {
  auto dialed = tarnwick::server::Dial("127.0.0.1", port, 5s);
  if (!dialed.ok()) {
    std::fprintf(stderr, "dial: %s\n", dialed.error().message().c_str());
    std::exit(1);
  }
  Conn c = std::move(dialed).value();
  c.SetDeadline(Clock::now() + 30s);
  c.ReadLine();
  c.ReadLine();
  (void)c.WriteAll(R"({"type":"hello","appCode":")" + std::string(tarnwick::protocol::AppCode()) +
                   "\"}\n");
  return c;
}

void WaitForPong(Conn& c) {
  for (;;) {
    auto line = c.ReadLine();
    if (!line.ok() || !line.value()) {
      std::fprintf(stderr, "connection lost\n");
      std::exit(1);
    }
    if (line.value()->find("pong") != std::string_view::npos) return;
  }
}

// Sends `n` copies of `line` as fast as the connection takes them, then a ping; the time
// until the pong has come back.
double MessagesPerSecond(Conn& c, const std::string& line, int n) {
  std::string batch;
  for (int i = 0; i < 1000; ++i) batch += line + "\n";
  const auto start = Clock::now();
  for (int sent = 0; sent < n; sent += 1000) (void)c.WriteAll(batch);
  (void)c.WriteAll("{\"type\":\"ping\"}\n");
  WaitForPong(c);
  return n / std::chrono::duration<double>(Clock::now() - start).count();
}

struct Percentiles {
  double median, p99;
};

// Sends `line` `samples` times, each after a random pause in [minGap, maxGap], and
// measures from each write to the controller call it causes.
Percentiles LatencyUs(Conn& c, TimingController& ctrl, const std::string& line, bool moves,
                      int samples, std::chrono::microseconds minGap,
                      std::chrono::microseconds maxGap) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int64_t> gap(minGap.count(), maxGap.count());
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
    const uint64_t seen = ctrl.Now(moves).count;
    const auto start = Clock::now();
    (void)c.WriteAll(line + "\n");
    const auto mark = ctrl.WaitPast(moves, seen);
    us.push_back(std::chrono::duration<double, std::micro>(mark.at - start).count());
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

uint64_t ContextSwitches() {
  uint64_t total = 0;
  DIR* d = ::opendir("/proc/self/task");
  if (d == nullptr) return 0;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream status(std::string("/proc/self/task/") + e->d_name + "/status");
    for (std::string l; std::getline(status, l);) {
      if (l.starts_with("voluntary_ctxt_switches:") ||
          l.starts_with("nonvoluntary_ctxt_switches:")) {
        total += std::stoull(l.substr(l.find(':') + 1));
      }
    }
  }
  ::closedir(d);
  return total;
}

}  // namespace

int main() {
  auto ctrl = std::make_shared<TimingController>();
  NoLaser laser;
  auto runtime = tarnwick::server::New(0, ctrl, laser);
  if (auto err = runtime->Start(tarnwick::base::Context::Background())) {
    std::fprintf(stderr, "start: %s\n", err->message().c_str());
    return 1;
  }
  Conn c = Verified(runtime->ListeningPort());
  c.SetDeadline(Clock::time_point::max());
  (void)c.WriteAll("{\"type\":\"ping\"}\n");
  WaitForPong(c);

  std::printf("throughput, one connection (parse + dispatch + queue):\n");
  std::printf("  move lines:   %10.0f messages/s\n",
              MessagesPerSecond(c, R"({"type":"move","x":1.25,"y":-0.5})", 500'000));
  const uint64_t clicksBefore = ctrl->Now(false).count;
  const auto clickStart = Clock::now();
  const double clickRate = MessagesPerSecond(c, R"({"type":"click","button":"left"})", 200'000);
  ctrl->WaitPast(false, clicksBefore + 200'000 - 1);
  const double clickDelivered =
      200'000 / std::chrono::duration<double>(Clock::now() - clickStart).count();
  std::printf("  click lines:  %10.0f messages/s read, %.0f/s delivered to the controller\n",
              clickRate, clickDelivered);

  std::printf("latency, client write -> controller call:\n");
  auto click = LatencyUs(c, *ctrl, R"({"type":"click","button":"left"})", false, 2000, 0ms, 1ms);
  std::printf("  click (2000, 0-1 ms apart):          median %7.1f us, p99 %7.1f us\n",
              click.median, click.p99);
  auto stream = LatencyUs(c, *ctrl, R"({"type":"move","x":1,"y":1})", true, 500, 0ms, 16ms);
  std::printf("  move in a stream (500, 0-16 ms apart): median %7.1f us, p99 %7.1f us\n",
              stream.median, stream.p99);
  auto lone = LatencyUs(c, *ctrl, R"({"type":"move","x":1,"y":1})", true, 20, 300ms, 400ms);
  std::printf("  move after a quiet spell (20, 300-400 ms apart): median %7.1f us, p99 %7.1f us\n",
              lone.median, lone.p99);

  std::this_thread::sleep_for(500ms);  // lets the movement ticker stop
  const uint64_t before = ContextSwitches();
  const auto idleStart = Clock::now();
  std::this_thread::sleep_for(3s);
  const uint64_t after = ContextSwitches();
  const double seconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  std::printf("idle verified client: %.1f wake-ups/s for the whole process\n",
              double(after - before) / seconds);
  return 0;
}
