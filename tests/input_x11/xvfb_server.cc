#include "tests/input_x11/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "internal/base/unique_fd.h"

namespace tarnwick::x11test {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(10);

}  // namespace

base::Result<std::unique_ptr<XvfbServer>> XvfbServer::Start(std::vector<std::string> extraArgs) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return base::ErrnoError("pipe", errno);
  base::UniqueFd readEnd(fds[0]);
  base::UniqueFd writeEnd(fds[1]);

  std::vector<std::string> args = {
      "Xvfb",      "-displayfd", std::to_string(writeEnd.get()),
      "-screen",   "0",          std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
      "-nolisten", "tcp"};
  // Without it the server resets whenever its last client leaves, and refuses connections
  // for that moment.
  args.push_back("-noreset");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return base::ErrnoError("fork", errno);
  if (pid == 0) {
    fcntl(writeEnd.get(), F_SETFD, 0);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  writeEnd = base::UniqueFd();

  // Xvfb writes the display number and a line feed once it accepts connections.
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{readEnd.get(), POLLIN, 0};
    char buffer[32];
    ssize_t n = 0;
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
        (n = read(readEnd.get(), buffer, sizeof buffer)) <= 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return base::Error("xvfb did not start (is it installed?)");
    }
    number.append(buffer, static_cast<size_t>(n));
  }
  number.pop_back();
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace tarnwick::x11test
