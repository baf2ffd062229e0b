#include <array>
#include <mutex>
#include <optional>

#include "internal/input/darwin_testing.h"
#include "internal/input/events_darwin.h"

namespace tarnwick::input {
namespace {

struct PressNumbers {
  std::mutex mu;
  bool started = false;
  int64_t next = 0;
  std::array<std::optional<int64_t>, 3> lastPress;  // by CGMouseButton
};

PressNumbers& pressNumbers() {
  static PressNumbers numbers;
  return numbers;
}

size_t buttonIndex(CGMouseButton button) {
  return button == kCGMouseButtonRight ? 1 : button == kCGMouseButtonCenter ? 2 : 0;
}

int64_t hidSystemPressCount() {
  int64_t count = 0;
  for (CGEventType type : {kCGEventLeftMouseDown, kCGEventRightMouseDown, kCGEventOtherMouseDown}) {
    count += CGEventSourceCounterForEventType(kCGEventSourceStateHIDSystemState, type);
  }
  return count;
}

}  // namespace

int64_t pt_next_press_number(CGMouseButton button) {
  PressNumbers& numbers = pressNumbers();
  std::lock_guard lock(numbers.mu);
  if (!numbers.started) {
    numbers.next = hidSystemPressCount() + 1;
    numbers.started = true;
  }
  int64_t number = numbers.next++;
  numbers.lastPress[buttonIndex(button)] = number;
  return number;
}

int pt_last_press_number(CGMouseButton button, int64_t* outNumber) {
  PressNumbers& numbers = pressNumbers();
  std::lock_guard lock(numbers.mu);
  const std::optional<int64_t>& last = numbers.lastPress[buttonIndex(button)];
  if (!last) return 0;
  *outNumber = *last;
  return 1;
}

#if TARNWICK_STANDIN
void resetPressNumbersForTests() {
  PressNumbers& numbers = pressNumbers();
  std::lock_guard lock(numbers.mu);
  numbers.started = false;
  numbers.next = 0;
  numbers.lastPress = {};
}
#endif

}  // namespace tarnwick::input
