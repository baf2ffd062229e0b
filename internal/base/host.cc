#include "internal/base/host.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

namespace tarnwick::base {

Result<std::string> Hostname() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return ErrnoError("gethostname", errno);
  return std::string(buf);
}

}  // namespace tarnwick::base
