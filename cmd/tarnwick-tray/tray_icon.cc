#include "cmd/tarnwick-tray/tray_icon.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>

#include "internal/base/unique_fd.h"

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

base::Result<std::string> readWhole(const std::string& path) {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return base::ErrnoError("open " + path, errno);
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::ErrnoError("read " + path, errno);
    if (n == 0) break;
    bytes.append(buf, size_t(n));
  }
  if (bytes.empty()) return base::Error("empty file " + path);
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
