#include "internal/input/layer_choice.h"

#include <cstdlib>
#include <string_view>

#include "internal/base/format.h"
#include "internal/base/log.h"
#include "internal/input/events_dryrun.h"
#ifdef __APPLE__
#include "internal/input/darwin_layer.h"
#endif
#ifdef TARNWICK_HAVE_X11
#include "internal/input/events_x11.h"
#endif

namespace tarnwick::input {
namespace {

constexpr const char* kSettingVariable = "TARNWICK_INPUT";

std::string_view inputSetting() {
  const char* value = std::getenv(kSettingVariable);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

bool isKnownSetting(std::string_view value) {
  return value.empty() || value == "auto" || value == "x11" || value == "dry-run";
}

std::shared_ptr<EventLayer> dryRun(const std::string& why) {
  base::log::Printf("input: using the dry-run event layer ({}); no input will be posted", why);
  return std::make_shared<DryRunEventLayer>();
}

}  // namespace

base::Status ValidateInputSetting() {
  std::string_view value = inputSetting();
  if (isKnownSetting(value)) return {};
  return base::Error(std::string(kSettingVariable) + "=" + base::Quote(value) +
                     " is not a known input layer; use auto, x11 or dry-run");
}

std::shared_ptr<EventLayer> ChooseEventLayer() {
  std::string_view value = inputSetting();
  if (!isKnownSetting(value)) {
    base::log::Printf("input: ignoring unknown {}={}", kSettingVariable, base::Quote(value));
    value = "auto";
  }
  if (value == "dry-run") return dryRun("TARNWICK_INPUT=dry-run");
#ifdef __APPLE__
  if (value == "x11") base::log::Line("input: there is no X11 layer on macOS; using darwin");
  return NewDarwinEventLayer();
#elif defined(TARNWICK_HAVE_X11)
  auto x11 = X11EventLayer::Open();
  if (!x11.ok()) {
    if (value == "x11") return dryRun("TARNWICK_INPUT=x11, but " + x11.error().message());
    return dryRun(x11.error().message());
  }
  base::log::Printf("input: posting through XTest on display {}",
                    base::Quote(x11.value()->displayName()));
  return x11.value();
#else
  if (value == "x11") return dryRun("the X11 layer is not built in");
  return dryRun("no desktop event layer is built in");
#endif
}

}  // namespace tarnwick::input
