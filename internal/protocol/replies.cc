#include "internal/protocol/replies.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "internal/base/format.h"
#include "internal/protocol/app_code.h"

namespace tarnwick::protocol {
namespace {

// A JSON string as the phone's decoder expects it: standard escapes, plus <, >, & and
// U+2028/U+2029 escaped so a line is safe to embed anywhere; invalid UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  while (!s.empty()) {
    char32_t c;
    size_t n = base::DecodeUtf8(s, c);
    if (n == 0) {
      out += "\\ufffd";
      s.remove_prefix(1);
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
          out += fmt::format("\\u{:04x}", unsigned(c));
        } else {
          out.append(s.substr(0, n));
        }
    }
    s.remove_prefix(n);
  }
  out += '"';
}

using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

// One compact object, keys in ascending byte order, and a line feed.
std::string Line(Fields fields) {
  std::sort(fields.begin(), fields.end());
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    AppendJsonString(out, key);
    out += ':';
    AppendJsonString(out, value);
  }
  out += "}\n";
  return out;
}

}  // namespace

std::string WelcomeFor(std::string_view appCode, std::string_view deviceName,
                       std::string_view hostOS) {
  return Line(
      {{"appCode", appCode}, {"deviceName", deviceName}, {"hostOS", hostOS}, {"type", "welcome"}});
}

std::string Welcome(std::string_view deviceName, std::string_view hostOS) {
  return WelcomeFor(AppCode(), deviceName, hostOS);
}

std::string ConnectedFor(std::string_view appCode, std::string_view hostOS) {
  return Line({{"appCode", appCode}, {"hostOS", hostOS}, {"type", "connected"}});
}

std::string Connected(std::string_view hostOS) {
  return ConnectedFor(AppCode(), hostOS);
}

std::string PongFor(std::string_view appCode, std::string_view hostOS) {
  return Line({{"appCode", appCode}, {"hostOS", hostOS}, {"type", "pong"}});
}

std::string Error(std::string_view message) {
  return Line({{"message", message}, {"type", "error"}});
}

}  // namespace tarnwick::protocol
