#include "internal/server/input_log.h"

#include <cstdlib>
#include <string_view>

namespace tarnwick::server {
namespace {

bool EnvIsOne(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

// Read during static initialisation, before any thread exists, so later changes to the
// environment have no effect.
const bool kVerboseInputLogs = EnvIsOne("TARNWICK_LOG_INPUT_EVENTS");

}  // namespace

bool verboseInputLogs() noexcept {
  return kVerboseInputLogs;
}

}  // namespace tarnwick::server
