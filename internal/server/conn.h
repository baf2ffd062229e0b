// One connected TCP socket with deadline-bound, wakeable line reads and writes.
// Owned and used by one thread at a time (the connection task, or a client's two threads
// when one reads and the other writes: then set the deadline and wake fd before both start).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/base/unique_fd.h"
#include "internal/server/line_reader.h"

namespace tarnwick::server {

using Clock = std::chrono::steady_clock;

class Conn {
 public:
  // Takes a connected socket; makes it non-blocking, turns off Nagle's delay and SIGPIPE.
  Conn(base::UniqueFd fd, std::string peer);

  const std::string& peer() const noexcept { return peer_; }
  int fd() const noexcept { return fd_.get(); }

  // `wakeFd` (or -1) aborts a wait when it becomes readable.
  void SetWakeFd(int wakeFd) noexcept { wakeFd_ = wakeFd; }
  // The moment by which reads and writes must be done; none at first.
  void SetDeadline(Clock::time_point deadline) noexcept { deadline_ = deadline; }

  // The next line, without its terminator (valid until the next ReadLine); nothing at a
  // clean end of stream; an error for a reset, a passed deadline, a line too long for the
  // reader or a wake-up.
  base::Result<std::optional<std::string_view>> ReadLine();

  // Writes all of `data`.
  base::Status WriteAll(std::string_view data);

  // No more writes: the peer sees the end of the stream.
  void CloseWrite() noexcept;
  // Closes the socket now rather than when the Conn goes away.
  void Close() noexcept { fd_.Reset(); }

 private:
  // Waits for `events` on the socket until `deadline`; an error on time-out or wake-up.
  base::Status Wait(short events, std::string_view op);

  base::UniqueFd fd_;
  std::string peer_;
  int wakeFd_ = -1;
  Clock::time_point deadline_ = Clock::time_point::max();
  LineReader reader_;
  bool eof_ = false;
};

}  // namespace tarnwick::server
