// What reached the desktop, with the moment it was seen: pointer positions and button
// presses. Written by whoever watches the desktop (a layer's wrapper or an X client's
// thread); read by the benchmark's main thread. Safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tarnwick::bench {

struct Seen {
  enum class Kind { position, press };
  Kind kind = Kind::position;
  int64_t x = 0;
  std::chrono::steady_clock::time_point at;
};

class EventLog {
 public:
  void Add(Seen::Kind kind, int64_t x) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mu_);
    events_.push_back({kind, x, now});
    cv_.notify_all();
  }
  // Waits (up to `timeout`) until `done(events)` holds; false when it never did.
  bool WaitFor(const std::function<bool(const std::vector<Seen>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return done(events_); });
  }
  std::vector<Seen> Events() {
    std::lock_guard lock(mu_);
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mu_);
    events_.clear();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Seen> events_;
};

}  // namespace tarnwick::bench
