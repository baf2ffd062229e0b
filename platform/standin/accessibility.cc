// Accessibility trust queries: they answer the trust switch and record the prompt option.
#include "platform/standin/objects.h"

using tarnwick::standin::detail::state;

extern "C" {

const CFStringRef kAXTrustedCheckOptionPrompt = StandinConstantString("AXTrustedCheckOptionPrompt");

Boolean AXIsProcessTrusted(void) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  ++s.trustQueries;
  return s.trusted;
}

Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  ++s.trustQueries;
  if (options != nullptr) {
    auto* dict =
        tarnwick::standin::detail::asLocked<StandinCFDictionary>(options, "AXIsProcessTrusted...");
    for (const auto& [key, value] : dict->entries) {
      if (tarnwick::standin::detail::stringTextLocked(key) != "AXTrustedCheckOptionPrompt") {
        continue;
      }
      auto* flag =
          tarnwick::standin::detail::asLocked<StandinCFBoolean>(value, "the prompt option");
      s.lastPromptOption = flag->value;
    }
  }
  return s.trusted;
}

}  // extern "C"
