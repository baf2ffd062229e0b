// Mach time, the task port and dispatch queues.
#include <mach/mach_time.h>

#include "platform/standin/objects.h"

extern "C" {

mach_port_t mach_task_self_ = 0x203;

uint64_t mach_absolute_time(void) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t) {
  auto& s = tarnwick::standin::detail::state();
  std::lock_guard lock(s.mu);
  auto queue = std::make_unique<StandinDispatchQueue>();
  queue->label = label == nullptr ? "" : label;
  s.queues.push_back(std::move(queue));
  return s.queues.back().get();
}

}  // extern "C"
