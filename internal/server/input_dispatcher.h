// The input queue of one connection: a bounded FIFO and the queue task, the only caller of
// the Controller on that connection's behalf. Moves and scrolls are summed and handed over
// within 8 ms; actions run in arrival order after what is pending. Under pressure movement
// is given up, never actions.
//
// Threads: the connection task is the only producer (move, scroll, action and the admission
// rules); the queue task (run) is the only consumer. stop() is called by the connection task
// after it has cancelled the queue's context.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "internal/base/context.h"
#include "internal/base/error.h"
#include "internal/input/input.h"

namespace tarnwick::server {

// A deferred Controller operation; holds its own copies of the values it needs.
using inputAction = std::function<void(input::Controller&)>;

struct inputCommand {
  enum class Kind { move, scroll, action };

  Kind kind = Kind::move;
  double dx = 0;
  double dy = 0;
  inputAction action;

  bool isCoalescable() const noexcept { return kind != Kind::action; }
};

inline constexpr size_t kInputQueueCapacity = 128;
// How long summed movement may wait before it is handed to the Controller.
inline constexpr std::chrono::milliseconds kFlushPeriod{8};

class inputDispatcher {
 public:
  ~inputDispatcher();
  inputDispatcher(const inputDispatcher&) = delete;
  inputDispatcher& operator=(const inputDispatcher&) = delete;

  void move(double dx, double dy);
  void scroll(double dx, double dy);
  void action(inputAction act);

  // Admission rules. Moves and scrolls never wait; an action may wait for room until the
  // queue's context ends.
  void enqueueCoalescable(inputCommand command);
  void enqueueAction(inputCommand command);
  void dropQueuedCoalescable();

  // Lets the queue task run every command already queued, then end, unless its context
  // ends first. The connection task calls it when its peer is gone, so that input the
  // phone sent just before closing is not lost. Returns at once; stop() waits.
  void finishQueued();

  // Waits until the queue task has made its last flush and ended. Cancel the context or
  // call finishQueued() first.
  void stop();

  // Commands waiting for the queue task. Any thread; for tests and diagnostics.
  size_t buffered();

 private:
  // Appends when the queue has room, then unlocks and wakes the queue task.
  bool pushIfRoom(std::unique_lock<std::mutex>& lock, inputCommand& command);
  friend base::Result<std::unique_ptr<inputDispatcher>> newInputDispatcher(
      base::Context ctx, std::shared_ptr<input::Controller> input);

  inputDispatcher(base::Context ctx, base::Context::CancelFunc cancelOwn,
                  std::shared_ptr<input::Controller> input);

  void run(const base::Context& ctx);
  // Hands pending sums to the Controller (queue task only).
  void flush();

  std::shared_ptr<input::Controller> input_;
  base::Context ctx_;
  // Cancelled only by the destructor, so that a dispatcher dropped without stop() still ends.
  base::Context::CancelFunc cancelOwn_;

  std::mutex mu_;
  std::condition_variable_any changed_;  // a command arrived, or room was made
  std::deque<inputCommand> ch_;          // guarded by mu_
  bool finishing_ = false;               // guarded by mu_

  // Queue task only.
  double moveDX_ = 0, moveDY_ = 0, scrollDX_ = 0, scrollDY_ = 0;

  std::jthread task_;  // last: started once everything above exists; its end is `done`
};

// Creates the queue and starts its task, which runs until `ctx` ends. Fails only when the
// task cannot be started.
base::Result<std::unique_ptr<inputDispatcher>> newInputDispatcher(
    base::Context ctx, std::shared_ptr<input::Controller> input);

}  // namespace tarnwick::server
