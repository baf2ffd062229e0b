// CFRef: owns one reference to a CoreFoundation object (events and event sources
// included) and releases it when it goes out of scope. A null reference is allowed, so a
// failed creation needs no special path. One owner, one thread at a time.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

namespace tarnwick::input {

template <class T>
class CFRef {
 public:
  explicit CFRef(T ref = nullptr) : ref_(ref) {}
  ~CFRef() {
    if (ref_ != nullptr) CFRelease(ref_);
  }
  CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CFRef& operator=(CFRef&& other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }
  CFRef(const CFRef&) = delete;
  CFRef& operator=(const CFRef&) = delete;

  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  T ref_;
};

}  // namespace tarnwick::input
