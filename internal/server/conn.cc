#include "internal/server/conn.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace tarnwick::server {
namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

int PollTimeoutMs(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::clamp<int64_t>(left.count(), 0, 60'000));
}

}  // namespace

Conn::Conn(base::UniqueFd fd, std::string peer) : fd_(std::move(fd)), peer_(std::move(peer)) {
  const int s = fd_.get();
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
  ::fcntl(s, F_SETFD, FD_CLOEXEC);
  int one = 1;
  // Input must reach the desktop at once, not wait for more bytes to fill a segment.
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef SO_NOSIGPIPE
  ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
}

base::Status Conn::Wait(short events, std::string_view op) {
  const Clock::time_point deadline = deadline_;
  for (;;) {
    if (Clock::now() >= deadline) return base::Error(std::string(op) + ": i/o timeout", ETIMEDOUT);
    pollfd fds[2] = {{fd_.get(), events, 0}, {wakeFd_, POLLIN, 0}};
    const int n = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, PollTimeoutMs(deadline));
    if (n < 0 && errno != EINTR) return base::ErrnoError(op, errno);
    if (n <= 0) continue;
    if (fds[1].revents != 0) return base::Error(std::string(op) + ": server shutting down");
    return std::nullopt;  // ready, or an error that the next call reports
  }
}

base::Result<std::optional<std::string_view>> Conn::ReadLine() {
  for (;;) {
    if (auto line = reader_.Next()) return std::optional<std::string_view>(*line);
    if (eof_) return std::optional<std::string_view>(reader_.Rest());
    if (reader_.Full()) return base::Error("line too long");
    auto space = reader_.Space();
    const ssize_t n = ::recv(fd_.get(), space.data(), space.size(), 0);
    if (n > 0) {
      reader_.Commit(size_t(n));
      continue;
    }
    if (n == 0) {
      eof_ = true;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return base::ErrnoError("read", errno);
    if (auto err = Wait(POLLIN, "read")) return *err;
  }
}

base::Status Conn::WriteAll(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd_.get(), data.data(), data.size(), kSendFlags);
    if (n >= 0) {
      data.remove_prefix(size_t(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return base::ErrnoError("write", errno);
    if (auto err = Wait(POLLOUT, "write")) return err;
  }
  return std::nullopt;
}

void Conn::CloseWrite() noexcept {
  ::shutdown(fd_.get(), SHUT_WR);
}

}  // namespace tarnwick::server
