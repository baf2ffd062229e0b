#include "internal/base/context.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tarnwick::base {

struct Context::State {
  std::stop_source source;
  // Keeps the parent alive and forwards its cancellation; declared after `source`
  // so it is unregistered before `source` goes away.
  std::shared_ptr<State> parent;
  std::optional<std::stop_callback<std::function<void()>>> link;
};

Context Context::Background() {
  return Context(std::make_shared<State>());
}

std::pair<Context, Context::CancelFunc> Context::WithCancel(const Context& parent) {
  auto state = std::make_shared<State>();
  state->parent = parent.state_;
  State* raw = state.get();
  state->link.emplace(parent.state_->source.get_token(),
                      std::function<void()>([raw] { raw->source.request_stop(); }));
  std::weak_ptr<State> weak = state;
  return {Context(state), [weak] {
            if (auto s = weak.lock()) s->source.request_stop();
          }};
}

bool Context::Done() const noexcept {
  return state_->source.stop_requested();
}

std::stop_token Context::Token() const noexcept {
  return state_->source.get_token();
}

bool Context::WaitFor(std::chrono::nanoseconds timeout) const {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  return cv.wait_for(lock, Token(), timeout, [] { return false; }) || Done();
}

void Context::Wait() const {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  cv.wait(lock, Token(), [] { return false; });
}

}  // namespace tarnwick::base
