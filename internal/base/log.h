// The process-wide logger. Each line: local "YYYY/MM/DD HH:MM:SS", a blank, the message, LF.
// Writes to standard error until UseStdoutAndFile is called. Safe from any thread; lines
// never interleave.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::base::log {

// Writes one line.
void Line(std::string_view message);

template <class... Args>
void Printf(fmt::format_string<Args...> format, Args&&... args) {
  Line(fmt::format(format, std::forward<Args>(args)...));
}

// From now on every line goes to standard output and then to `fileFd` (which the logger
// keeps open for the life of the process). A failed write to one does not keep the line
// from the other.
void UseStdoutAndFile(int fileFd);

// Records the messages (without the time prefix) logged while it exists, besides the
// normal output. For tests.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view message) const;

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace tarnwick::base::log
