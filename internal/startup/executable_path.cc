#include "internal/startup/executable_path.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace tarnwick::startup {

base::Result<std::string> currentExecutable() {
  char buf[PATH_MAX];
#ifdef __APPLE__
  uint32_t size = sizeof buf;
  if (_NSGetExecutablePath(buf, &size) != 0) return base::Error("executable path is too long");
  char resolved[PATH_MAX];
  if (::realpath(buf, resolved) == nullptr) return base::ErrnoError("realpath", errno);
  return std::string(resolved);
#else
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n < 0) return base::ErrnoError("readlink /proc/self/exe", errno);
  if (size_t(n) == sizeof buf) return base::Error("executable path is too long");
  return std::string(buf, size_t(n));
#endif
}

}  // namespace tarnwick::startup
