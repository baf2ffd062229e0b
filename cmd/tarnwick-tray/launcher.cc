#include "cmd/tarnwick-tray/launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace tarnwick::tray {
namespace {

// How often running commands are checked; they usually hand over to another program and
// end within a moment.
constexpr std::chrono::milliseconds kReapInterval{100};

}  // namespace

Launcher::Launcher() : reaper_([this](std::stop_token stop) { reap(stop); }) {}

Launcher::~Launcher() {
  reaper_.request_stop();
  reaper_.join();
}

base::Result<pid_t> Launcher::Start(const std::vector<std::string>& argv) {
  if (argv.empty()) return base::Error("no command");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (err != 0) return base::ErrnoError("start " + argv[0], err);
  std::lock_guard lock(mu_);
  running_.push_back(pid);
  changed_.notify_all();
  return pid;
}

void Launcher::reap(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    changed_.wait(lock, stop, [&] { return !running_.empty(); });
    std::erase_if(running_, [](pid_t pid) {
      int status;
      return ::waitpid(pid, &status, WNOHANG) != 0;  // ended (reaped) or not ours any more
    });
    if (!running_.empty()) changed_.wait_for(lock, stop, kReapInterval, [] { return false; });
  }
}

}  // namespace tarnwick::tray
