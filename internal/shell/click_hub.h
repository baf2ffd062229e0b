// Hands menu clicks to the task waiting for them. A click that finds no waiter is dropped,
// as a menu does not queue clicks. Every method is safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "internal/shell/shell.h"

namespace tarnwick::shell {

class ClickHub {
 public:
  // Waits for a click on one of `items`. Returns nullopt once End has been called.
  std::optional<ItemId> Wait(std::span<const ItemId> items);

  // Gives the click to the longest-waiting task that waits for `item`; true when one did.
  bool Deliver(ItemId item);

  // From now on every Wait returns nullopt at once. True only for the first call.
  bool End();
  bool Ended() const;

  // True once a task waits for `item`, false when `timeout` passes first. Lets a caller
  // click without racing the task that is about to wait.
  bool AwaitWaiter(ItemId item, std::chrono::milliseconds timeout) const;

 private:
  struct Waiter {
    std::vector<ItemId> items;
    std::optional<ItemId> clicked;
  };

  bool waitingFor(ItemId item) const;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::list<Waiter*> waiters_;
  bool ended_ = false;
};

}  // namespace tarnwick::shell
