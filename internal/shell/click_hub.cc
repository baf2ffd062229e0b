#include "internal/shell/click_hub.h"

#include <algorithm>

namespace tarnwick::shell {

std::optional<ItemId> ClickHub::Wait(std::span<const ItemId> items) {
  Waiter self{{items.begin(), items.end()}, std::nullopt};
  std::unique_lock lock(mu_);
  if (ended_) return std::nullopt;
  waiters_.push_back(&self);
  changed_.notify_all();
  changed_.wait(lock, [&] { return ended_ || self.clicked.has_value(); });
  waiters_.remove(&self);
  return self.clicked;
}

bool ClickHub::Deliver(ItemId item) {
  std::lock_guard lock(mu_);
  if (ended_) return false;
  for (Waiter* w : waiters_) {
    if (w->clicked || std::find(w->items.begin(), w->items.end(), item) == w->items.end()) {
      continue;
    }
    w->clicked = item;
    changed_.notify_all();
    return true;
  }
  return false;
}

bool ClickHub::End() {
  std::lock_guard lock(mu_);
  if (ended_) return false;
  ended_ = true;
  changed_.notify_all();
  return true;
}

bool ClickHub::Ended() const {
  std::lock_guard lock(mu_);
  return ended_;
}

bool ClickHub::AwaitWaiter(ItemId item, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return waitingFor(item); });
}

bool ClickHub::waitingFor(ItemId item) const {
  return std::any_of(waiters_.begin(), waiters_.end(), [&](const Waiter* w) {
    return !w->clicked && std::find(w->items.begin(), w->items.end(), item) != w->items.end();
  });
}

}  // namespace tarnwick::shell
