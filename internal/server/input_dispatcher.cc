#include "internal/server/input_dispatcher.h"

#include <system_error>
#include <utility>

namespace tarnwick::server {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

base::Result<std::unique_ptr<inputDispatcher>> newInputDispatcher(
    base::Context ctx, std::shared_ptr<input::Controller> input) {
  auto [own, cancelOwn] = base::Context::WithCancel(ctx);
  std::unique_ptr<inputDispatcher> d(
      new inputDispatcher(std::move(own), std::move(cancelOwn), std::move(input)));
  try {
    d->task_ = std::jthread([raw = d.get()] { raw->run(raw->ctx_); });
  } catch (const std::system_error& e) {
    return base::Error(std::string("start input queue: ") + e.what(), e.code().value());
  }
  return d;
}

inputDispatcher::inputDispatcher(base::Context ctx, base::Context::CancelFunc cancelOwn,
                                 std::shared_ptr<input::Controller> input)
    : input_(std::move(input)), ctx_(std::move(ctx)), cancelOwn_(std::move(cancelOwn)) {}

inputDispatcher::~inputDispatcher() {
  cancelOwn_();
  stop();
}

void inputDispatcher::move(double dx, double dy) {
  enqueueCoalescable({inputCommand::Kind::move, dx, dy, {}});
}

void inputDispatcher::scroll(double dx, double dy) {
  enqueueCoalescable({inputCommand::Kind::scroll, dx, dy, {}});
}

void inputDispatcher::action(inputAction act) {
  enqueueAction({inputCommand::Kind::action, 0, 0, std::move(act)});
}

// Notifications are sent after the lock is released: a woken queue task then finds the lock
// free instead of sleeping again on it, which would double the wake-ups per message.
void inputDispatcher::enqueueCoalescable(inputCommand command) {
  std::unique_lock lock(mu_);
  if (ctx_.Done() || pushIfRoom(lock, command)) return;
  // Full. The lock makes taking the oldest and appending one atomic, so there is room
  // for whichever goes back in.
  inputCommand oldest = std::move(ch_.front());
  ch_.pop_front();
  if (!oldest.isCoalescable()) {
    // The new movement is given up; the action goes to the tail, behind what followed it.
    ch_.push_back(std::move(oldest));
  } else {
    ch_.push_back(std::move(command));
  }
  lock.unlock();
  changed_.notify_all();
}

void inputDispatcher::enqueueAction(inputCommand command) {
  {
    std::unique_lock lock(mu_);
    if (ctx_.Done() || pushIfRoom(lock, command)) return;
  }
  dropQueuedCoalescable();
  std::unique_lock lock(mu_);
  if (!changed_.wait(lock, ctx_.Token(), [&] { return ch_.size() < kInputQueueCapacity; })) {
    return;  // the queue's context ended first
  }
  ch_.push_back(std::move(command));
  changed_.notify_all();
}

bool inputDispatcher::pushIfRoom(std::unique_lock<std::mutex>& lock, inputCommand& command) {
  if (ch_.size() >= kInputQueueCapacity) return false;
  ch_.push_back(std::move(command));
  lock.unlock();
  changed_.notify_all();
  return true;
}

void inputDispatcher::dropQueuedCoalescable() {
  std::lock_guard lock(mu_);
  if (ctx_.Done()) return;
  // Under the lock the re-appended actions never have to wait for room.
  std::deque<inputCommand> kept;
  for (inputCommand& c : ch_) {
    if (!c.isCoalescable()) kept.push_back(std::move(c));
  }
  ch_.swap(kept);
  changed_.notify_all();
}

void inputDispatcher::run(const base::Context& ctx) {
  // The 8 ms ticker runs only while movement comes in: the first move or scroll after a
  // quiet spell starts it, and it stops after kQuietTicks ticks without any. While it runs
  // its ticks stay on one 8 ms grid, as a free-running ticker's would, so a stream of
  // moves waits 4 ms on average; an idle connection costs no wake-ups.
  constexpr Clock::time_point kStopped = Clock::time_point::max();
  constexpr int kQuietTicks = 32;
  Clock::time_point tick = kStopped;
  int quietTicks = 0;
  auto startTicker = [&] {
    quietTicks = 0;
    if (tick == kStopped) tick = Clock::now() + kFlushPeriod;
  };

  std::unique_lock lock(mu_);
  for (;;) {
    auto ready = [&] { return !ch_.empty() || finishing_; };
    if (tick != kStopped) {
      changed_.wait_until(lock, ctx.Token(), tick, ready);
    } else {
      changed_.wait(lock, ctx.Token(), ready);
    }
    if (ctx.Done()) break;
    if (finishing_ && ch_.empty()) break;
    if (const auto now = Clock::now(); tick != kStopped && now >= tick) {
      if (++quietTicks > kQuietTicks) {
        tick = kStopped;
      } else {
        // Ticks missed while busy are not stored up: the next one is the next on the grid.
        tick += kFlushPeriod * (1 + (now - tick) / kFlushPeriod);
      }
      lock.unlock();
      flush();
      lock.lock();
      continue;
    }
    if (ch_.empty()) continue;
    // Only a full queue can have the connection task waiting for room.
    const bool wasFull = ch_.size() >= kInputQueueCapacity;
    // Moves and scrolls waiting in a row are summed in one go, as taking them one by one
    // would, without a lock hand-over per message.
    bool summed = false;
    while (!ch_.empty() && ch_.front().isCoalescable()) {
      const inputCommand& c = ch_.front();
      if (c.kind == inputCommand::Kind::move) {
        moveDX_ += c.dx;
        moveDY_ += c.dy;
      } else {
        scrollDX_ += c.dx;
        scrollDY_ += c.dy;
      }
      ch_.pop_front();
      summed = true;
    }
    if (summed) {
      startTicker();
      if (wasFull) {
        lock.unlock();
        changed_.notify_all();
        lock.lock();
      }
      continue;
    }
    // An action: what is pending goes first.
    inputCommand command = std::move(ch_.front());
    ch_.pop_front();
    lock.unlock();
    if (wasFull) changed_.notify_all();
    flush();
    if (command.action) command.action(*input_);
    lock.lock();
  }
  lock.unlock();
  flush();
}

void inputDispatcher::flush() {
  if (moveDX_ != 0 || moveDY_ != 0) {
    const double dx = std::exchange(moveDX_, 0.0);
    const double dy = std::exchange(moveDY_, 0.0);
    input_->Move(dx, dy);
  }
  if (scrollDX_ != 0 || scrollDY_ != 0) {
    const double dx = std::exchange(scrollDX_, 0.0);
    const double dy = std::exchange(scrollDY_, 0.0);
    input_->Scroll(dx, dy);
  }
}

void inputDispatcher::finishQueued() {
  std::lock_guard lock(mu_);
  finishing_ = true;
  changed_.notify_all();
}

size_t inputDispatcher::buffered() {
  std::lock_guard lock(mu_);
  return ch_.size();
}

void inputDispatcher::stop() {
  if (task_.joinable()) task_.join();
}

}  // namespace tarnwick::server
