// Starts external commands (the file manager, the system settings) without waiting for
// them, and reaps them when they end so none is left as a zombie. Commands are run from an
// argument vector, never through a shell. Safe from any thread.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/error.h"

namespace tarnwick::tray {

class Launcher {
 public:
  Launcher();
  // Stops reaping; commands still running then are left to the system.
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Starts `argv[0]` (looked up in PATH) with the rest as its arguments; returns its pid.
  base::Result<pid_t> Start(const std::vector<std::string>& argv);

 private:
  void reap(std::stop_token stop);

  std::mutex mu_;
  std::condition_variable_any changed_;
  std::vector<pid_t> running_;
  std::jthread reaper_;  // last: stopped and joined before the rest goes
};

}  // namespace tarnwick::tray
