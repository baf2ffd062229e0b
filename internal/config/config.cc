#include "internal/config/config.h"

#include <cerrno>

#include "internal/config/config_dir.h"
#include "internal/config/files.h"
#include "internal/config/settings_file.h"

namespace tarnwick::config {

Settings DefaultSettings() {
  return Settings{.StartOnBoot = true, .AutoRun = true, .Port = 8765};
}

base::Result<std::string> ConfigPath() {
  auto root = UserConfigDir();
  if (!root.ok()) return root.error();
  std::string dir = JoinPath(root.value(), "tarnwick");
  if (auto err = MakeDirs(dir)) return *err;
  return JoinPath(dir, "settings.json");
}

base::Result<Settings> Load() {
  auto path = ConfigPath();
  if (!path.ok()) return path.error();
  auto content = ReadFile(path.value());
  if (!content.ok()) {
    if (content.error().code() != ENOENT) return content.error();
    Settings defaults = DefaultSettings();
    if (auto err = Save(defaults)) return *err;
    return defaults;
  }
  auto file = decodeSettingsFile(content.value());
  if (!file.ok()) return file.error();
  return withDefaults(file.value());
}

base::Status Save(const Settings& s) {
  auto path = ConfigPath();
  if (!path.ok()) return path.error();
  return WriteFileReplacing(path.value(), encodeSettings(s));
}

}  // namespace tarnwick::config
