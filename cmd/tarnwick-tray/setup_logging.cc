#include "cmd/tarnwick-tray/setup_logging.h"

#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>

#include "internal/base/log.h"
#include "internal/config/config.h"

namespace tarnwick::tray {

void setupLogging() {
  auto cfgPath = config::ConfigPath();
  if (!cfgPath.ok()) return;
  std::string logPath =
      (std::filesystem::path(cfgPath.value()).parent_path() / "server.log").string();
  // Kept open for the life of the process; close-on-exec so started commands do not hold it.
  int fd = ::open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ::setenv("TARNWICK_LOG_FILE", logPath.c_str(), 1);
  base::log::UseStdoutAndFile(fd);
  base::log::Printf("logging to {}", logPath);
}

}  // namespace tarnwick::tray
