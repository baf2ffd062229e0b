// The settings file's format: decoding (with defaults) and the exact bytes written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/config/config.h"

namespace tarnwick::config {

// The file as read: absent booleans are told apart from false; a port of 0 means absent.
struct settingsFile {
  std::optional<bool> StartOnBoot;
  std::optional<bool> AutoRun;
  int64_t Port = 0;
};

// One JSON object (or null). Keys match without regard to letter case, unknown keys are
// ignored, a null value counts as absent.
base::Result<settingsFile> decodeSettingsFile(std::string_view content);

// Defaults in place of what is absent.
Settings withDefaults(const settingsFile& f);

// The five-line pretty-printed object, without a newline after the closing brace.
std::string encodeSettings(const Settings& s);

}  // namespace tarnwick::config
