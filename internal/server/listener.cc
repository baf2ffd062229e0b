#include "internal/server/listener.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "internal/server/sock_addr.h"

namespace tarnwick::server {
namespace {

void SetCloexecNonblock(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

base::Result<base::UniqueFd> Bind(int family, int64_t port, std::string_view what) {
  base::UniqueFd fd(::socket(family, SOCK_STREAM, 0));
  if (!fd.valid()) return base::ErrnoError(what, errno);
  SetCloexecNonblock(fd.get());
  int one = 1;
  int zero = 0;
  // Lets a restarted server listen again while old connections linger in TIME_WAIT.
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len;
  if (family == AF_INET6) {
    ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    auto& in6 = reinterpret_cast<sockaddr_in6&>(addr);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_any;
    in6.sin6_port = htons(uint16_t(port));
    len = sizeof in6;
  } else {
    auto& in = reinterpret_cast<sockaddr_in&>(addr);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    in.sin_port = htons(uint16_t(port));
    len = sizeof in;
  }
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    return base::ErrnoError(what, errno);
  }
  if (::listen(fd.get(), SOMAXCONN) != 0) return base::ErrnoError(what, errno);
  return fd;
}

sockaddr_storage LocalSockaddr(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return addr;
}

}  // namespace

base::Result<Listener> Listener::Listen(int64_t port) {
  const std::string what = "listen tcp :" + std::to_string(port);
  if (port < 0 || port > 65535) return base::Error(what + ": invalid port", EINVAL);
  auto fd = Bind(AF_INET6, port, what);
  if (!fd.ok() && (fd.error().code() == EAFNOSUPPORT || fd.error().code() == EADDRNOTAVAIL)) {
    fd = Bind(AF_INET, port, what);
  }
  if (!fd.ok()) return fd.error();
  return Listener(std::move(fd).value());
}

std::string Listener::LocalAddress() const {
  const sockaddr_storage addr = LocalSockaddr(fd_.get());
  if (addr.ss_family == AF_INET6) {
    // The wildcard address prints as "[::]", not as an IPv4-mapped form.
    return "[::]:" + std::to_string(Port());
  }
  return FormatAddress(addr);
}

int64_t Listener::Port() const {
  const sockaddr_storage addr = LocalSockaddr(fd_.get());
  if (addr.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
}

base::Result<Accepted> Listener::Accept(int wakeFd) const {
  for (;;) {
    pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::ErrnoError("accept", errno);
    }
    if (fds[1].revents != 0) return base::Error("accept: listener closed", ECANCELED);
    Accepted a;
    socklen_t len = sizeof a.peer;
#ifdef __linux__
    // Atomically close-on-exec: other threads may start programs at any time.
    a.fd.Reset(::accept4(fd_.get(), reinterpret_cast<sockaddr*>(&a.peer), &len,
                         SOCK_CLOEXEC | SOCK_NONBLOCK));
#else
    a.fd.Reset(::accept(fd_.get(), reinterpret_cast<sockaddr*>(&a.peer), &len));
    if (a.fd.valid()) SetCloexecNonblock(a.fd.get());
#endif
    if (a.fd.valid()) return a;
    // Nothing to report: a signal, a peer that gave up before we took it, or a wake-up race.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) {
      continue;
    }
    return base::ErrnoError("accept", errno);
  }
}

base::Status Listener::Close() {
  const int fd = fd_.Release();
  if (fd >= 0 && ::close(fd) != 0) return base::ErrnoError("close listener", errno);
  return std::nullopt;
}

}  // namespace tarnwick::server
