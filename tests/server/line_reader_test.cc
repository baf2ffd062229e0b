#include "internal/server/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarnwick::server {
namespace {

// Feeds `input` in pieces of `chunk` bytes and collects what the reader yields; "<too long>"
// marks the reader giving up.
std::vector<std::string> Split(const std::string& input, size_t chunk, size_t limit = 16) {
  LineReader reader(limit);
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    while (auto line = reader.Next()) out.emplace_back(*line);
    if (reader.Full()) {
      out.push_back("<too long>");
      return out;
    }
    if (pos == input.size()) break;
    auto space = reader.Space();
    const size_t n = std::min({chunk, space.size(), input.size() - pos});
    std::memcpy(space.data(), input.data() + pos, n);
    reader.Commit(n);
    pos += n;
  }
  if (auto rest = reader.Rest()) out.emplace_back(*rest);
  return out;
}

TEST(LineReader, SplitsLinesWhateverTheChunking) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a\nbc\n", {"a", "bc"}},
      {"a\r\nb\r\n", {"a", "b"}},    // CR LF line ends
      {"a\r\r\n", {"a\r"}},          // only one CR is dropped
      {"a\rb\n", {"a\rb"}},          // a CR inside a line stays
      {"\n\n", {"", ""}},            // empty lines are lines
      {"last", {"last"}},            // unterminated last line at the end
      {"x\nlast\r", {"x", "last"}},  // ... with its CR dropped
      {"", {}},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {1, 2, 3, 64}) {
      EXPECT_EQ(Split(c.input, chunk), c.lines)
          << testing::PrintToString(c.input) << " chunk " << chunk;
    }
  }
}

TEST(LineReader, HoldsAtMostTheLimitIncludingTheLineFeed) {
  const std::string fits(15, 'x');  // 15 bytes + LF = the limit of 16
  EXPECT_EQ(Split(fits + "\n" + "y\n", 5), (std::vector<std::string>{fits, "y"}));
  EXPECT_EQ(Split(fits + "x\n", 5), (std::vector<std::string>{"<too long>"}));
  // A line that fits after earlier lines were consumed from the same buffer.
  EXPECT_EQ(Split("ab\n" + fits + "\n", 7), (std::vector<std::string>{"ab", fits}));
}

TEST(LineReader, DefaultLimitIs65536Bytes) {
  const std::string longest(65535, 'x');
  EXPECT_EQ(Split(longest + "\n", 4096, kMaxLineBytes), (std::vector<std::string>{longest}));
  EXPECT_EQ(Split(longest + "x\n", 4096, kMaxLineBytes), (std::vector<std::string>{"<too long>"}));
}

}  // namespace
}  // namespace tarnwick::server
