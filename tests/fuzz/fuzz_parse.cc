// Parse never crashes; an accepted message validates; every reply line built from arbitrary
// strings is one line of valid JSON that decodes back to the same (UTF-8-cleaned) strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "internal/base/format.h"
#include "internal/protocol/messages.h"
#include "internal/protocol/replies.h"

namespace {

using nlohmann::json;
namespace protocol = tarnwick::protocol;

void Check(bool ok) {
  if (!ok) std::abort();
}

// What a reply carries for an arbitrary byte string: invalid bytes become U+FFFD.
std::string Cleaned(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    char32_t c;
    size_t n = tarnwick::base::DecodeUtf8(s, c);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      n = 1;
    } else {
      out.append(s.substr(0, n));
    }
    s.remove_prefix(n);
  }
  return out;
}

void CheckReply(const std::string& line, std::initializer_list<std::pair<const char*, std::string_view>> fields) {
  Check(!line.empty() && line.back() == '\n');
  Check(line.find('\n') == line.size() - 1);
  json decoded = json::parse(line.substr(0, line.size() - 1), nullptr, false);
  Check(decoded.is_object() && decoded.size() == fields.size());
  for (const auto& [key, value] : fields) {
    Check(decoded.contains(key) && decoded[key].is_string());
    Check(decoded[key].get<std::string>() == Cleaned(value));
  }
  for (char c : std::string_view("<>&")) Check(line.find(c) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = protocol::Parse(input);
  if (parsed.ok()) Check(!parsed.value().Validate().has_value());

  // Split the input into three strings for the reply builders.
  size_t a = input.size() / 3, b = 2 * input.size() / 3;
  std::string_view s1 = input.substr(0, a), s2 = input.substr(a, b - a), s3 = input.substr(b);
  CheckReply(protocol::WelcomeFor(s1, s2, s3),
             {{"appCode", s1}, {"deviceName", s2}, {"hostOS", s3}, {"type", "welcome"}});
  CheckReply(protocol::ConnectedFor(s1, s2), {{"appCode", s1}, {"hostOS", s2}, {"type", "connected"}});
  CheckReply(protocol::PongFor(s2, s3), {{"appCode", s2}, {"hostOS", s3}, {"type", "pong"}});
  CheckReply(protocol::Error(input), {{"message", input}, {"type", "error"}});
  return 0;
}
