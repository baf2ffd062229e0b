// A one-shot wake-up signal that poll() can wait on: once fired, its fd stays readable for
// good, so every thread polling it wakes, now and later. Fire is safe from any thread.
#pragma once

#include "internal/base/error.h"
#include "internal/base/unique_fd.h"

namespace tarnwick::server {

class Waker {
 public:
  static base::Result<Waker> Create();

  // The fd to poll for POLLIN.
  int fd() const noexcept { return read_.get(); }
  void Fire() const noexcept;

 private:
  Waker(base::UniqueFd read, base::UniqueFd write)
      : read_(std::move(read)), write_(std::move(write)) {}
  base::UniqueFd read_;
  base::UniqueFd write_;
};

}  // namespace tarnwick::server
