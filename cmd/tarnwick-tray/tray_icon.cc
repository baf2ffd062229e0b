#include "cmd/tarnwick-tray/tray_icon.h"

#include <fmt/format.h>

#include <filesystem>
#include <initializer_list>

#include "internal/config/files.h"

namespace tarnwick::tray {
namespace {

namespace fs = std::filesystem;

// Joins and cleans the way file paths are compared: no "." or "x/.." parts, no trailing
// slash, "." for nothing.
std::string join(std::initializer_list<std::string_view> parts) {
  fs::path p;
  for (std::string_view part : parts) p /= part;
  std::string clean = p.lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean.empty() ? "." : clean;
}

std::string folderOf(const std::string& path) {
  std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// An empty file counts as unreadable: the shell needs image bytes.
base::Result<std::string> readWhole(const std::string& path) {
  auto bytes = config::ReadFile(path);
  if (bytes.ok() && bytes.value().empty()) return base::Error("empty file " + path);
  return bytes;
}

}  // namespace

std::vector<std::string> iconCandidates(const std::string& executablePath) {
  std::string exeDir = folderOf(executablePath);
  return {
      join({exeDir, "..", "Resources", "app_icon_32.png"}),
      join({exeDir, "..", "Resources", "AppIcon.appiconset", "app_icon_32.png"}),
      join({exeDir, "app_icon_32.png"}),
      join({"..", "macos", "Runner", "Assets.xcassets", "AppIcon.appiconset", "app_icon_32.png"}),
      join({"macos", "Runner", "Assets.xcassets", "AppIcon.appiconset", "app_icon_32.png"}),
      join({"..", "web", "icons", "Icon-192.png"}),
      join({"web", "icons", "Icon-192.png"}),
  };
}

base::Result<std::string> loadTrayIcon(const std::string& executablePath) {
  std::vector<std::string> candidates = iconCandidates(executablePath);
  for (const std::string& candidate : candidates) {
    auto bytes = readWhole(candidate);
    if (bytes.ok()) return bytes;
  }
  return base::Error(fmt::format("checked {} icon paths", candidates.size()));
}

}  // namespace tarnwick::tray
