#include "internal/server/dial.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "internal/server/sock_addr.h"

namespace tarnwick::server {
namespace {

struct AddrinfoFree {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

base::Result<base::UniqueFd> ConnectOne(const addrinfo& ai, std::chrono::milliseconds timeout) {
  base::UniqueFd fd(::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol));
  if (!fd.valid()) return base::ErrnoError("socket", errno);
  ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
  if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) return base::ErrnoError("connect", errno);
  pollfd p{fd.get(), POLLOUT, 0};
  int n;
  do {
    n = ::poll(&p, 1, int(timeout.count()));
  } while (n < 0 && errno == EINTR);
  if (n == 0) return base::Error("connect: i/o timeout", ETIMEDOUT);
  if (n < 0) return base::ErrnoError("connect", errno);
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len);
  if (err != 0) return base::ErrnoError("connect", err);
  return fd;
}

}  // namespace

base::Result<Conn> Dial(const std::string& host, int64_t port, std::chrono::milliseconds timeout) {
  if (port < 1 || port > 65535) return base::Error("invalid port " + std::to_string(port));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &raw); rc != 0) {
    return base::Error("look up " + host + ": " + ::gai_strerror(rc));
  }
  std::unique_ptr<addrinfo, AddrinfoFree> list(raw);
  base::Error last("no address for " + host);
  for (const addrinfo* ai = raw; ai != nullptr; ai = ai->ai_next) {
    auto fd = ConnectOne(*ai, timeout);
    if (fd.ok()) {
      sockaddr_storage peer{};
      std::memcpy(&peer, ai->ai_addr, ai->ai_addrlen);
      return Conn(std::move(fd).value(), FormatAddress(peer));
    }
    last = fd.error();
  }
  return last;
}

}  // namespace tarnwick::server
