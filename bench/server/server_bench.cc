// One connection's sustained throughput over loopback through parse, dispatch and the
// input queue, into a controller that only sums: a stream of moves, and a phone's mix of
// moves, scrolls, clicks and keys. Sustained means nothing lost: every action arrived, and
// the movement and scrolling that arrived (summed, as the queue coalesces it) add up to
// what was sent; the queue gives up movement only when it overflows. Prints rows of the
// report table.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/figures.h"
#include "internal/server/runtime.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::server::Clock;
using tarnwick::server::Conn;
namespace bench = tarnwick::bench;

// Sums what it is handed and notes when it last changed; posts nothing.
class SummingController final : public tarnwick::input::Controller {
 public:
  struct Totals {
    uint64_t actions = 0;
    uint64_t moveCalls = 0;
    double moveX = 0, moveY = 0, scrollX = 0, scrollY = 0;
    Clock::time_point at;
  };

  void ButtonDown(const std::string&) override { Action(); }
  void ButtonUp(const std::string&) override { Action(); }
  void Click(const std::string&) override { Action(); }
  void ClickCount(const std::string&, int64_t) override { Action(); }
  void DoubleClick(const std::string&) override { Action(); }
  void KeyTap(const std::string&) override { Action(); }
  void Shortcut(const std::vector<std::string>&, const std::string&) override { Action(); }
  void Move(double dx, double dy) override {
    Change([&](Totals& t) {
      ++t.moveCalls;
      t.moveX += dx;
      t.moveY += dy;
    });
  }
  void Scroll(double dx, double dy) override {
    Change([&](Totals& t) {
      t.scrollX += dx;
      t.scrollY += dy;
    });
  }

  Totals Now() {
    std::lock_guard lock(mu_);
    return totals_;
  }
  // Waits until `done(totals)` holds or `timeout` passes; returns the totals then.
  template <class Pred>
  Totals WaitUntil(Pred done, std::chrono::seconds timeout) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, timeout, [&] { return done(totals_); });
    return totals_;
  }

 private:
  void Action() {
    Change([](Totals& t) { ++t.actions; });
  }
  template <class F>
  void Change(F f) {
    const auto now = Clock::now();
    std::lock_guard lock(mu_);
    f(totals_);
    totals_.at = now;
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  Totals totals_;
};

class NoLaser final : public tarnwick::laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

// A block of lines and what it carries.
struct Block {
  std::string text;
  int lines = 0;
  uint64_t actions = 0;
  double moveX = 0, moveY = 0, scrollX = 0, scrollY = 0;

  void Add(const std::string& line) {
    text += line + "\n";
    ++lines;
  }
};

Block Moves() {
  Block b;
  for (int i = 0; i < 100; ++i) {
    b.Add(R"({"type":"move","x":1.25,"y":-0.5})");
    b.moveX += 1.25;
    b.moveY -= 0.5;
  }
  return b;
}

// A phone's mix: mostly movement, with scrolls, clicks, drags and keys among it.
Block Mix() {
  Block b;
  for (int i = 0; i < 5; ++i) {
    for (int m = 0; m < 14; ++m) {
      b.Add(R"({"type":"move","x":0.75,"y":-1.5})");
      b.moveX += 0.75;
      b.moveY -= 1.5;
    }
    for (int s = 0; s < 2; ++s) {
      b.Add(R"({"type":"scroll","x":0,"y":2.5})");
      b.scrollY += 2.5;
    }
    b.Add(R"({"type":"click","button":"left"})");
    b.Add(R"({"type":"click","button":"left","action":"down"})");
    b.Add(R"({"type":"click","button":"left","action":"up"})");
    b.Add(R"({"type":"key","key":"a"})");
    b.actions += 4;
  }
  return b;
}

struct Outcome {
  double rate = 0;  // messages per second, until the last reached the controller
  bool lost = false;
  std::string what;  // what was lost, or how much movement was coalesced
};

// Sends `blocks` copies of `block`, paced at `rate` messages per second (0: back to back),
// then a ping; the rate counts until every message has reached the controller.
Outcome Send(Conn& c, SummingController& ctrl, const Block& block, int blocks, double rate) {
  const auto before = ctrl.Now();
  const auto start = Clock::now();
  const auto period = std::chrono::duration<double>(rate > 0 ? block.lines / rate : 0);
  for (int i = 0; i < blocks; ++i) {
    if (rate > 0) {
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<Clock::duration>(period * i));
    }
    (void)c.WriteAll(block.text);
  }
  (void)c.WriteAll("{\"type\":\"ping\"}\n");
  bench::AwaitPong(c);
  const uint64_t actions = block.actions * uint64_t(blocks);
  const double moveX = block.moveX * blocks, moveY = block.moveY * blocks;
  const double scrollX = block.scrollX * blocks, scrollY = block.scrollY * blocks;
  auto arrived = [&](const SummingController::Totals& t) {
    return t.actions - before.actions == actions && t.moveX - before.moveX == moveX &&
           t.moveY - before.moveY == moveY && t.scrollX - before.scrollX == scrollX &&
           t.scrollY - before.scrollY == scrollY;
  };
  // After the pong at most a queue's worth (128 commands) is still on its way.
  const auto after = ctrl.WaitUntil(arrived, 2s);
  const double seconds = std::chrono::duration<double>(after.at - start).count();
  const uint64_t messages = uint64_t(block.lines) * uint64_t(blocks);
  Outcome out;
  out.rate = double(messages) / seconds;
  out.lost = !arrived(after);
  if (out.lost) {
    out.what =
        fmt::format("{:.1f}% of the movement arrived", 100 * (after.moveX - before.moveX) / moveX);
    if (actions > 0) {
      out.what += fmt::format(", {} of {} actions", after.actions - before.actions, actions);
    }
  } else {
    out.what = fmt::format("{} move lines arrived as {} Move calls", messages - actions,
                           after.moveCalls - before.moveCalls);
  }
  return out;
}

// The highest rate of a ladder at which nothing is lost (only movement coalesced), and
// what happens back to back. Prints one row.
void Throughput(Conn& c, SummingController& ctrl, const std::string& figure, const Block& block) {
  const double ladder[] = {5'000, 10'000, 20'000, 40'000, 80'000, 160'000, 320'000};
  Outcome best;
  std::string steps;
  for (double rate : ladder) {
    const int blocks = std::max(1, int(rate / block.lines));  // one second's worth
    Outcome o = Send(c, ctrl, block, blocks, rate);
    steps += fmt::format("{}{:.0f}k{}", steps.empty() ? "" : ", ", rate / 1000,
                         o.lost ? " lost" : " ok");
    if (o.lost) break;
    best = o;
  }
  const Outcome flat = Send(c, ctrl, block, 300'000 / block.lines, 0);
  bench::Row(figure,
             best.rate > 0 ? fmt::format("{:.0f} messages/s", best.rate) : "none without loss",
             fmt::format("one loopback connection into a controller that only sums; paced for 1 s "
                         "at each of [{}] messages/s and checked that every action arrived and "
                         "the movement sums are exact ({}); back to back it ran {:.0f} "
                         "messages/s{}{}",
                         steps, best.what, flat.rate,
                         flat.lost ? " and lost: " : ", nothing lost: ", flat.what));
}

}  // namespace

int main() {
  auto ctrl = std::make_shared<SummingController>();
  NoLaser laser;
  auto runtime = tarnwick::server::New(0, ctrl, laser);
  if (auto err = runtime->Start(tarnwick::base::Context::Background())) {
    std::fprintf(stderr, "start: %s\n", err->message().c_str());
    return 1;
  }
  Conn c = bench::Verified(runtime->ListeningPort());
  c.SetDeadline(Clock::time_point::max());
  (void)c.WriteAll("{\"type\":\"ping\"}\n");
  bench::AwaitPong(c);

  Throughput(c, *ctrl, "Sustained throughput, one connection: moves", Moves());
  Throughput(c, *ctrl,
             "Sustained throughput, one connection: phone mix (70% moves; scrolls, clicks, keys)",
             Mix());
  return 0;
}
