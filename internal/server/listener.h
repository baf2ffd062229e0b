// The listening socket: dual-stack TCP on every local address. Listen and the accessors
// are for the Runtime under its lock; Accept is for the accept task alone.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "internal/base/error.h"
#include "internal/base/unique_fd.h"

namespace tarnwick::server {

struct Accepted {
  base::UniqueFd fd;
  sockaddr_storage peer{};
};

class Listener {
 public:
  // Listens on ":port" (IPv6 and IPv4; IPv4 alone where the system has no IPv6).
  static base::Result<Listener> Listen(int64_t port);

  // The bound address, e.g. "[::]:8765".
  std::string LocalAddress() const;
  int64_t Port() const;

  // Waits for the next connection or for `wakeFd` to become readable (then an error with
  // code ECANCELED). Errors carry the errno value as their code.
  base::Result<Accepted> Accept(int wakeFd) const;

  // Closes the socket and reports the close's error.
  base::Status Close();

 private:
  explicit Listener(base::UniqueFd fd) : fd_(std::move(fd)) {}
  base::UniqueFd fd_;
};

}  // namespace tarnwick::server
