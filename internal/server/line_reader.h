// The framing buffer of a connection: splits received bytes on line feeds, drops one
// carriage return before a line feed (and at the end of a last, unterminated line), and
// holds at most `limit` bytes of a line including its terminator. Knows nothing of sockets.
// One owner; not thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick::server {

// What the reader's buffer holds at most: a line of 65,535 bytes plus its line feed.
inline constexpr size_t kMaxLineBytes = 65536;

class LineReader {
 public:
  explicit LineReader(size_t limit = kMaxLineBytes);

  // The next complete line, without its terminator. The view is valid until the next
  // call of any method.
  std::optional<std::string_view> Next();

  // True when no complete line is buffered and there is no room left: the line is too long.
  bool Full() const noexcept;

  // Room for received bytes; pass the number actually written to Commit.
  std::span<char> Space();
  void Commit(size_t n);

  // At the end of the stream: the last line if it had no line feed (taken once).
  std::optional<std::string_view> Rest();

 private:
  size_t limit_;
  std::string buf_;
  size_t start_ = 0;    // first unconsumed byte
  size_t end_ = 0;      // one past the last received byte
  size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
};

}  // namespace tarnwick::server
