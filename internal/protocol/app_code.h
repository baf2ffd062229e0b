// The app code: a 27-byte ASCII string fixed at build time and shared with the phone app.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::protocol {

// The server's own app code.
std::string_view AppCode();

// The app codes the server accepts in a hello, in order; only its own. Read-only.
const std::vector<std::string>& CompatibleAppCodes();

// True when `appCode` equals an entry of CompatibleAppCodes byte for byte.
bool IsCompatibleAppCode(std::string_view appCode);

}  // namespace tarnwick::protocol
