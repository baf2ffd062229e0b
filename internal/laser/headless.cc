// The overlay in a build without Qt: nothing is drawn, and every body runs on its caller's
// thread, one at a time, so the offsets stay consistent under concurrent connections.
#include <mutex>

#include "internal/laser/main_thread.h"
#include "internal/laser/panel.h"

namespace tarnwick::laser {

void runOnMainSync(const std::function<void()>& body) {
  static std::mutex bodies;
  std::lock_guard lock(bodies);
  body();
}

bool onMainThread() {
  return false;
}

std::size_t waitingCalls() {
  return 0;
}

std::unique_ptr<Panel> buildPanel() {
  return nullptr;
}

}  // namespace tarnwick::laser
