// Turns SIGINT and SIGTERM into bytes on a pipe, so that an event loop notices them as
// ordinary input; the handler itself only writes one byte. One instance per process at a
// time; create and destroy it on the main thread.
#pragma once

#include <signal.h>

#include <array>
#include <memory>

#include "internal/base/error.h"
#include "internal/base/unique_fd.h"

namespace tarnwick::shell {

class SignalPipe {
 public:
  // Installs the handlers; the previous ones come back when the pipe is destroyed.
  static base::Result<std::unique_ptr<SignalPipe>> Install();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable when a signal has arrived (non-blocking).
  int ReadFd() const { return read_.get(); }
  // Makes the pipe readable without a signal (any thread), to wake the loop that polls it.
  void Wake();
  // Consumes what has arrived; returns the number of signals (wake-ups do not count).
  int Drain();

 private:
  SignalPipe(base::UniqueFd read, base::UniqueFd write)
      : read_(std::move(read)), write_(std::move(write)) {}

  base::UniqueFd read_;
  base::UniqueFd write_;
  std::array<struct sigaction, 2> previous_{};  // SIGINT, SIGTERM
};

}  // namespace tarnwick::shell
