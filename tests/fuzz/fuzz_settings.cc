// The settings decoder never crashes on any bytes; what it accepts survives a round trip:
// the settings written for it decode back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/config/settings_file.h"

namespace {

namespace config = tarnwick::config;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto decoded = config::decodeSettingsFile(input);
  if (!decoded.ok()) {
    Check(!decoded.error().message().empty());
    return 0;
  }
  const config::Settings settings = config::withDefaults(decoded.value());
  Check(settings.Port != 0);
  const std::string written = config::encodeSettings(settings);
  auto again = config::decodeSettingsFile(written);
  Check(again.ok());
  Check(again.value().StartOnBoot == settings.StartOnBoot);
  Check(again.value().AutoRun == settings.AutoRun);
  Check(again.value().Port == settings.Port);
  Check(config::withDefaults(again.value()) == settings);
  return 0;
}
