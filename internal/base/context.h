// A cancellable context: cancelling a context cancels all contexts derived from it.
// Every method is safe from any thread. Copies share one state.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

namespace tarnwick::base {

class Context {
 public:
  using CancelFunc = std::function<void()>;

  // The root: never cancelled.
  static Context Background();
  // A child of `parent` and the function that cancels it (idempotent, any thread).
  static std::pair<Context, CancelFunc> WithCancel(const Context& parent);

  bool Done() const noexcept;
  // For std::condition_variable_any waits and std::stop_callback registrations.
  std::stop_token Token() const noexcept;
  // Waits until the context is done or `timeout` passes; true when done.
  bool WaitFor(std::chrono::nanoseconds timeout) const;
  // Waits until the context is done.
  void Wait() const;

 private:
  struct State;
  explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace tarnwick::base
