// The user's settings, kept in <config root>/tarnwick/settings.json.
// Free functions without state of their own; any thread may call them, but two Saves must
// not run at once (the tray saves only from its menu loop).
#pragma once

#include <cstdint>
#include <string>

#include "internal/base/error.h"

namespace tarnwick::config {

struct Settings {
  bool StartOnBoot;
  bool AutoRun;
  int64_t Port;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Start on boot, auto-run, port 8765.
Settings DefaultSettings();

// The settings file's path. Creates its folder (0755, with missing parents) on every call.
base::Result<std::string> ConfigPath();

// The settings with defaults filled in. A missing file is created with the defaults; an
// existing file is never rewritten here, even when keys are missing.
base::Result<Settings> Load();

// Writes all three settings. The file is replaced as a whole, never left half written.
base::Status Save(const Settings& s);

}  // namespace tarnwick::config
