#include "internal/server/line_reader.h"

#include <cstring>

namespace tarnwick::server {
namespace {

std::string_view DropCR(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

LineReader::LineReader(size_t limit) : limit_(limit), buf_(limit, '\0') {}

std::optional<std::string_view> LineReader::Next() {
  const char* base = buf_.data() + start_;
  const size_t pending = end_ - start_;
  const void* lf = std::memchr(base + scanned_, '\n', pending - scanned_);
  if (lf == nullptr) {
    scanned_ = pending;
    return std::nullopt;
  }
  const size_t len = static_cast<const char*>(lf) - base;
  start_ += len + 1;
  scanned_ = 0;
  return DropCR(std::string_view(base, len));
}

bool LineReader::Full() const noexcept {
  return end_ - start_ >= limit_;
}

std::span<char> LineReader::Space() {
  if (start_ > 0) {
    // Move the unconsumed bytes to the front so a line can use the whole buffer.
    std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  return std::span<char>(buf_.data() + end_, limit_ - end_);
}

void LineReader::Commit(size_t n) {
  end_ += n;
}

std::optional<std::string_view> LineReader::Rest() {
  if (start_ == end_) return std::nullopt;
  std::string_view line(buf_.data() + start_, end_ - start_);
  start_ = end_;
  scanned_ = 0;
  return DropCR(line);
}

}  // namespace tarnwick::server
