#include "internal/shell/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace tarnwick::shell {
namespace {

constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};

std::atomic<int> gWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free fd");

void onSignal(int sig) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  // A full pipe already holds a pending signal, so a failed write loses nothing.
  [[maybe_unused]] ssize_t n = ::write(gWriteFd.load(), &byte, 1);
  errno = saved;
}

base::Status setFlags(int fd) {
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0 ||
      ::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
    return base::ErrnoError("signal pipe", errno);
  }
  return std::nullopt;
}

}  // namespace

base::Result<std::unique_ptr<SignalPipe>> SignalPipe::Install() {
  int fds[2];
  if (::pipe(fds) < 0) return base::ErrnoError("signal pipe", errno);
  base::UniqueFd read(fds[0]), write(fds[1]);
  for (int fd : fds) {
    if (auto err = setFlags(fd)) return *err;
  }
  std::unique_ptr<SignalPipe> pipe(new SignalPipe(std::move(read), std::move(write)));
  gWriteFd.store(pipe->write_.get());

  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignals.size(); ++i) {
    ::sigaction(kSignals[i], &action, &pipe->previous_[i]);
  }
  return pipe;
}

SignalPipe::~SignalPipe() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    ::sigaction(kSignals[i], &previous_[i], nullptr);
  }
  gWriteFd.store(-1);
}

void SignalPipe::Wake() {
  unsigned char byte = 0;
  // A full pipe is readable already.
  [[maybe_unused]] ssize_t n = ::write(write_.get(), &byte, 1);
}

int SignalPipe::Drain() {
  int count = 0;
  unsigned char buf[64];
  for (;;) {
    ssize_t n = ::read(read_.get(), buf, sizeof buf);
    if (n > 0) {
      count += int(std::count_if(buf, buf + n, [](unsigned char b) { return b != 0; }));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return count;
  }
}

}  // namespace tarnwick::shell
