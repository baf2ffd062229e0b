// Test hooks of the darwin layer, built only against platform/standin: they put the
// process-wide state (press numbers, media-key device, HID system connection, the
// once-only media warning) back to "never used", so each test starts as a new process.
// Call only while no other thread uses the layer.
#pragma once

namespace tarnwick::input {

#if TARNWICK_STANDIN
void resetPressNumbersForTests();
void resetMediaKeysForTests();
void resetMediaWarningForTests();

inline void resetDarwinStateForTests() {
  resetPressNumbersForTests();
  resetMediaKeysForTests();
  resetMediaWarningForTests();
}
#endif

}  // namespace tarnwick::input
