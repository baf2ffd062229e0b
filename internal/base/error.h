// Error values: a short lower-case message and an optional wrapped cause.
// Plain values; safe to copy and to pass between threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tarnwick::base {

class Error {
 public:
  explicit Error(std::string message, int code = 0) : message_(std::move(message)), code_(code) {}

  // Like "%w": the message is `prefix` followed by the cause's message, and the cause is kept.
  static Error Wrap(std::string_view prefix, const Error& cause);

  const std::string& message() const noexcept { return message_; }
  // An optional number that identifies the kind of failure (an errno value, for instance).
  int code() const noexcept { return code_; }
  const Error* cause() const noexcept { return cause_.get(); }

  // True when this error or any error it wraps has `code`.
  bool Has(int code) const noexcept;
  // True when `other` is this error or one it wraps (same message and code).
  bool Wraps(const Error& other) const noexcept;

 private:
  std::string message_;
  int code_ = 0;
  std::shared_ptr<const Error> cause_;
};

// An error from errno: the system's description, with the errno value as its code.
Error ErrnoError(std::string_view what, int err);

// No error, or the error. `if (auto err = Do()) { ... err->message() ... }`.
using Status = std::optional<Error>;

// A value or an error.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const noexcept { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const Error& error() const { return std::get<1>(v_); }
  Status status() const { return ok() ? Status{} : Status{error()}; }

 private:
  std::variant<T, Error> v_;
};

}  // namespace tarnwick::base
