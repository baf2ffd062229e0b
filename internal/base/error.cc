#include "internal/base/error.h"

#include <string.h>

namespace tarnwick::base {

Error Error::Wrap(std::string_view prefix, const Error& cause) {
  Error e(std::string(prefix) + cause.message(), 0);
  e.cause_ = std::make_shared<const Error>(cause);
  return e;
}

bool Error::Has(int code) const noexcept {
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->code_ == code) return true;
  }
  return false;
}

bool Error::Wraps(const Error& other) const noexcept {
  for (const Error* e = this; e != nullptr; e = e->cause()) {
    if (e->code_ == other.code_ && e->message_ == other.message_) return true;
  }
  return false;
}

Error ErrnoError(std::string_view what, int err) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not be in buf.
  std::string text = strerror_r(err, buf, sizeof buf);
  // System texts start with a capital ("Address already in use"); ours are lower-case.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  std::string msg(what);
  if (!msg.empty()) msg += ": ";
  return Error(msg + text, err);
}

}  // namespace tarnwick::base
