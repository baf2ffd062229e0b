#include "internal/protocol/messages.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "internal/base/format.h"

namespace tarnwick::protocol {
namespace {

using base::Error;
using base::Status;
using nlohmann::json;

// Decoding, field by field. Null leaves strings and numbers as they are and resets the
// optional and list fields, as the phone's own decoder does.

Error TypeMismatch(const json& value, std::string_view key, std::string_view want) {
  return Error(fmt::format("cannot decode {} into field {} of type {}", value.type_name(),
                           base::Quote(key), want));
}

Status DecodeString(const json& value, std::string_view key, std::string& out) {
  if (value.is_null()) return {};
  if (!value.is_string()) return TypeMismatch(value, key, "string");
  out = value.get<std::string>();
  return {};
}

Status DecodeFloat(const json& value, std::string_view key, std::optional<double>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_number()) return TypeMismatch(value, key, "number");
  out = value.get<double>();
  return {};
}

Status DecodeCount(const json& value, std::string_view key, int64_t& out) {
  if (value.is_null()) return {};
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    out = value.get<int64_t>();
    return {};
  }
  if (value.is_number_unsigned() &&
      value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())) {
    out = int64_t(value.get<uint64_t>());
    return {};
  }
  if (value.is_number()) {
    return Error(fmt::format("cannot decode number {} into field {} of type integer", value.dump(),
                             base::Quote(key)));
  }
  return TypeMismatch(value, key, "integer");
}

Status DecodeList(const json& value, std::string_view key, std::vector<std::string>& out) {
  if (value.is_null()) {
    out.clear();
    return {};
  }
  if (!value.is_array()) return TypeMismatch(value, key, "list of strings");
  std::vector<std::string> items;
  for (const json& item : value) {
    if (item.is_null()) {
      items.emplace_back();
    } else if (item.is_string()) {
      items.push_back(item.get<std::string>());
    } else {
      return TypeMismatch(item, key, "list of strings");
    }
  }
  out = std::move(items);
  return {};
}

struct Field {
  std::string_view key;
  Status (*decode)(const json&, std::string_view, Message&);
};

#define STRING_FIELD(name, member)                                                                 \
  Field {                                                                                          \
    name,                                                                                          \
        [](const json& v, std::string_view k, Message& m) { return DecodeString(v, k, m.member); } \
  }
#define FLOAT_FIELD(name, member)                                                                 \
  Field {                                                                                         \
    name,                                                                                         \
        [](const json& v, std::string_view k, Message& m) { return DecodeFloat(v, k, m.member); } \
  }

const Field kFields[] = {
    STRING_FIELD("type", Type),
    FLOAT_FIELD("x", X),
    FLOAT_FIELD("y", Y),
    STRING_FIELD("button", Button),
    STRING_FIELD("action", Action),
    Field{"count",
          [](const json& v, std::string_view k, Message& m) { return DecodeCount(v, k, m.Count); }},
    STRING_FIELD("key", Key),
    Field{"modifiers", [](const json& v, std::string_view k,
                          Message& m) { return DecodeList(v, k, m.Modifiers); }},
    STRING_FIELD("appCode", AppCode),
    STRING_FIELD("state", State),
    STRING_FIELD("laserState", LaserState),
    FLOAT_FIELD("pitch", Pitch),
    FLOAT_FIELD("yaw", Yaw),
};

#undef STRING_FIELD
#undef FLOAT_FIELD

// Case folding for key matching: ASCII letters, plus the Kelvin sign and the long s,
// which Unicode folds onto k and s.
std::string FoldKey(std::string_view key) {
  std::string out;
  while (!key.empty()) {
    char32_t c;
    size_t n = base::DecodeUtf8(key, c);
    if (n == 0) n = 1, c = 0xFFFD;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c == 0x212A) c = 'k';
    if (c == 0x017F) c = 's';
    base::AppendUtf8(out, c);
    key.remove_prefix(n);
  }
  return out;
}

// An exact match wins; otherwise a match without regard to letter case.
const Field* FindField(std::string_view key) {
  for (const Field& f : kFields) {
    if (f.key == key) return &f;
  }
  std::string folded = FoldKey(key);
  for (const Field& f : kFields) {
    if (FoldKey(f.key) == folded) return &f;
  }
  return nullptr;
}

// Invalid UTF-8 bytes become U+FFFD, one per byte, as the phone's encoder expects.
std::string ReplaceInvalidUtf8(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  while (!line.empty()) {
    char32_t c;
    size_t n = base::DecodeUtf8(line, c);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      line.remove_prefix(1);
    } else {
      out.append(line.substr(0, n));
      line.remove_prefix(n);
    }
  }
  return out;
}

// The decoder's own description, without its "[json.exception.x.n] " tag.
std::string Describe(const json::exception& e) {
  std::string_view what = e.what();
  if (auto end = what.find("] "); !what.empty() && what[0] == '[' && end != what.npos) {
    what.remove_prefix(end + 2);
  }
  return std::string(what);
}

base::Result<Message> Decode(std::string_view line) {
  // Top-level members in document order, so that the later of two keys that fill the
  // same field wins, whatever their letter case.
  std::vector<std::pair<std::string, json>> members;
  std::string pendingKey;
  auto collect = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth != 1) return true;
    switch (event) {
      case json::parse_event_t::key:
        pendingKey = parsed.get<std::string>();
        return true;
      case json::parse_event_t::value:
      case json::parse_event_t::array_end:
      case json::parse_event_t::object_end:
        members.emplace_back(std::move(pendingKey), std::move(parsed));
        return false;  // kept in `members`, not in the document
      default:
        return true;
    }
  };
  json root;
  try {
    root = json::parse(ReplaceInvalidUtf8(line), collect);
  } catch (const json::exception& e) {
    return Error(Describe(e));
  }
  Message m;
  if (root.is_null() && !root.is_discarded()) return m;
  if (!root.is_object())
    return Error(fmt::format("cannot decode {} into a message", root.type_name()));
  for (const auto& [key, value] : members) {
    const Field* field = FindField(key);
    if (field == nullptr) continue;
    if (Status err = field->decode(value, field->key, m)) return *err;
  }
  return m;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed) {
    if (value == a) return true;
  }
  return false;
}

}  // namespace

Status Message::Validate() const {
  if (Type == "key") {
    if (Key.empty()) return Error("missing key");
    if (!OneOf(Action, {"", "tap"})) return Error("unsupported action " + base::Quote(Action));
    return {};
  }
  if (Type == "gyro") {
    if (Action == "calibrate") return {};
    if (!Pitch || !Yaw) return Error("missing pitch/yaw for gyro movement");
    return {};
  }
  if (Type == "move" || Type == "scroll") {
    if (!X || !Y) return Error("missing x/y");
    return {};
  }
  if (OneOf(Type, {"ping", "hello", "probe"})) return {};
  if (Type == "laser") {
    if (!OneOf(State, {"", "on", "off"})) {
      return Error("unsupported laser state " + base::Quote(State));
    }
    return {};
  }
  if (Type == "click") {
    if (!OneOf(Button, {"left", "right", "middle"})) {
      return Error("unsupported button " + base::Quote(Button));
    }
    if (!OneOf(Action, {"", "down", "up", "double"})) {
      return Error("unsupported action " + base::Quote(Action));
    }
    if (Count < 0 || Count > 3) return Error(fmt::format("unsupported click count {}", Count));
    bool counted = Count == 2 || Count == 3;
    if (counted && Button != "left") return Error("counted clicks only support left button");
    if (counted && !Action.empty()) return Error("counted clicks cannot include action");
    return {};
  }
  if (Type == "shortcut") {
    if (Key.empty()) return Error("missing key");
    if (Modifiers.empty()) return Error("missing modifiers");
    return {};
  }
  return Error("unsupported type " + base::Quote(Type));
}

base::Result<Message> Parse(std::string_view line) {
  base::Result<Message> decoded = Decode(line);
  if (!decoded.ok()) return Error::Wrap("invalid json: ", decoded.error());
  if (Status err = decoded.value().Validate()) return *err;
  return std::move(decoded).value();
}

}  // namespace tarnwick::protocol
