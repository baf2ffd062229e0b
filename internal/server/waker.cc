#include "internal/server/waker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::server {

base::Result<Waker> Waker::Create() {
  int fds[2];
  // A pipe rather than an eventfd: macOS has no eventfd.
  if (::pipe(fds) != 0) return base::ErrnoError("wake-up pipe", errno);
  base::UniqueFd read(fds[0]);
  base::UniqueFd write(fds[1]);
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return Waker(std::move(read), std::move(write));
}

void Waker::Fire() const noexcept {
  const char byte = 1;
  // A full pipe already wakes every poller; nothing else can go wrong worth reporting.
  while (::write(write_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace tarnwick::server
