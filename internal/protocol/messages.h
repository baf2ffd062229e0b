// One decoded line of the wire protocol, its decoding and validation.
// Pure functions and plain values: safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace tarnwick::protocol {

struct Message {
  std::string Type;
  std::optional<double> X;
  std::optional<double> Y;
  std::string Button;
  std::string Action;
  int64_t Count = 0;
  std::string Key;
  std::vector<std::string> Modifiers;
  std::string AppCode;
  std::string State;
  std::string LaserState;  // decoded, never read
  std::optional<double> Pitch;
  std::optional<double> Yaw;

  // No error when the message is acceptable; else the exact text the phone is sent.
  base::Status Validate() const;

  bool operator==(const Message&) const = default;
};

// Decodes one line (without its terminator) and validates it. Decoding failures read
// "invalid json: " and the decoder's description; validation failures are Validate's.
base::Result<Message> Parse(std::string_view line);

}  // namespace tarnwick::protocol
