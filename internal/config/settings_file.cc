#include "internal/config/settings_file.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace tarnwick::config {
namespace {

using Json = nlohmann::ordered_json;  // document order, so the last of two spellings wins

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// nlohmann's texts begin with "[json.exception.parse_error.101] "; the rest is the message.
std::string decoderMessage(const nlohmann::json::exception& e) {
  std::string_view what = e.what();
  if (auto end = what.find("] "); what.starts_with("[json.exception.") && end != what.npos) {
    what.remove_prefix(end + 2);
  }
  return std::string(what);
}

base::Status decodeBool(const std::string& key, const Json& v, std::optional<bool>& out) {
  if (!v.is_boolean()) {
    return base::Error(fmt::format("\"{}\" must be true or false, not {}", key, v.type_name()));
  }
  out = v.get<bool>();
  return {};
}

base::Status decodePort(const std::string& key, const Json& v, int64_t& out) {
  if (v.is_number_float()) {
    return base::Error(fmt::format("\"{}\" is not an integer: {}", key, v.dump()));
  }
  if (!v.is_number_integer()) {
    return base::Error(fmt::format("\"{}\" must be an integer, not {}", key, v.type_name()));
  }
  if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
    return base::Error(fmt::format("\"{}\" is out of range: {}", key, v.dump()));
  }
  out = v.get<int64_t>();
  return {};
}

}  // namespace

base::Result<settingsFile> decodeSettingsFile(std::string_view content) {
  Json doc;
  try {
    doc = Json::parse(content.begin(), content.end());
  } catch (const nlohmann::json::exception& e) {
    return base::Error(decoderMessage(e));
  }
  settingsFile f;
  if (doc.is_null()) return f;
  if (!doc.is_object()) {
    return base::Error(fmt::format("settings must be a JSON object, not {}", doc.type_name()));
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_null()) continue;
    std::string name = asciiLower(key);
    base::Status err;
    if (name == "startonboot") {
      err = decodeBool(key, value, f.StartOnBoot);
    } else if (name == "autorun") {
      err = decodeBool(key, value, f.AutoRun);
    } else if (name == "port") {
      err = decodePort(key, value, f.Port);
    }
    if (err) return *err;
  }
  return f;
}

Settings withDefaults(const settingsFile& f) {
  Settings d = DefaultSettings();
  return Settings{
      .StartOnBoot = f.StartOnBoot.value_or(d.StartOnBoot),
      .AutoRun = f.AutoRun.value_or(d.AutoRun),
      .Port = f.Port != 0 ? f.Port : d.Port,
  };
}

std::string encodeSettings(const Settings& s) {
  return fmt::format("{{\n  \"startOnBoot\": {},\n  \"autoRun\": {},\n  \"port\": {}\n}}",
                     s.StartOnBoot, s.AutoRun, s.Port);
}

}  // namespace tarnwick::config
