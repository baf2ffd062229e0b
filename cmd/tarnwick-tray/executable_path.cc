#include "cmd/tarnwick-tray/executable_path.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace tarnwick::tray {
namespace {

std::string workingFolder() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
}

// Taken before main runs, before anything can change the working folder.
const std::string gStartFolder = workingFolder();

std::string reportedPath() {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buf(size + 1);
  if (_NSGetExecutablePath(buf.data(), &size) != 0) return "";
  return buf.data();
#else
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "";
    if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
    buf.resize(buf.size() * 2);
  }
#endif
}

}  // namespace

std::string absoluteExecutablePath(const std::string& reported, const std::string& startFolder) {
  if (reported.empty() || reported.front() == '/' || startFolder.empty()) return reported;
  std::string_view rest = reported;
  if (rest.starts_with("./")) rest.remove_prefix(2);
  return startFolder + "/" + std::string(rest);
}

std::string executablePath() {
  return absoluteExecutablePath(reportedPath(), gStartFolder);
}

}  // namespace tarnwick::tray
