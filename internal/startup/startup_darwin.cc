#include "internal/startup/startup_darwin.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "internal/config/config_dir.h"
#include "internal/config/files.h"
#include "internal/startup/executable_path.h"

extern char** environ;

namespace tarnwick::startup {
namespace {

constexpr const char* kPlistName = "com.tarnwick.server.plist";

base::Result<std::string> agentFolder() {
  auto home = config::HomeDir();
  if (!home.ok()) return home.error();
  return config::JoinPath(home.value(), "Library/LaunchAgents");
}

// The agent file's path; creates its folder.
base::Result<std::string> plistPath() {
  auto dir = agentFolder();
  if (!dir.ok()) return dir;
  if (auto err = config::MakeDirs(dir.value())) return *err;
  return config::JoinPath(dir.value(), kPlistName);
}

// Every character with a meaning in XML text, so a path cannot add keys or arguments.
std::string escapeXml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Runs `program` with `args` (no shell), output discarded, and waits for it. Whether it ran
// or what it answered does not matter to the caller.
void runIgnoringOutcome(const std::string& program, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string launchAgentDocument(std::string_view executablePath) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n"
         "<key>Label</key><string>com.tarnwick.server</string>\n"
         "<key>ProgramArguments</key><array><string>" +
         escapeXml(executablePath) +
         "</string></array>\n"
         "<key>RunAtLoad</key><true/>\n"
         "</dict></plist>";
}

base::Status macManager::Enable(const std::string& executablePath) {
  auto p = plistPath();
  if (!p.ok()) return p.error();
  return config::WriteFileReplacing(p.value(), launchAgentDocument(executablePath));
}

base::Status macManager::Disable() {
  auto p = plistPath();
  if (!p.ok()) return p.error();
  runIgnoringOutcome(launchctl_, {"launchctl", "unload", p.value()});
  if (::unlink(p.value().c_str()) != 0 && errno != ENOENT) {
    return base::ErrnoError("remove " + p.value(), errno);
  }
  return {};
}

base::Result<bool> macManager::Status() {
  auto dir = agentFolder();
  if (!dir.ok()) return dir.error();
  auto content = config::ReadFile(config::JoinPath(dir.value(), kPlistName));
  if (!content.ok()) {
    if (content.error().code() == ENOENT) return false;
    return content.error();
  }
  auto exe = currentExecutable();
  if (!exe.ok()) return exe.error();
  return content.value() == launchAgentDocument(exe.value());
}

}  // namespace tarnwick::startup
