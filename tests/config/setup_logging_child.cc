// Sets up logging the way the tray does, then logs two lines; run by setup_logging_test.
#include <stdlib.h>

#include "cmd/tarnwick-tray/setup_logging.h"
#include "internal/base/log.h"

int main() {
  tarnwick::tray::setupLogging();
  tarnwick::base::log::Line("child line");
  const char* env = ::getenv("TARNWICK_LOG_FILE");
  tarnwick::base::log::Printf("env={}", env ? env : "<unset>");
  return 0;
}
