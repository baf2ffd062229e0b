#include "internal/protocol/app_code.h"

#include "app_code_value.h"

namespace tarnwick::protocol {

std::string_view AppCode() {
  return TARNWICK_APP_CODE_VALUE;
}

const std::vector<std::string>& CompatibleAppCodes() {
  static const std::vector<std::string> codes{std::string(AppCode())};
  return codes;
}

bool IsCompatibleAppCode(std::string_view appCode) {
  for (const std::string& code : CompatibleAppCodes()) {
    if (code == appCode) return true;
  }
  return false;
}

}  // namespace tarnwick::protocol
