#include "internal/input/events_dryrun.h"

#include "internal/base/format.h"
#include "internal/base/log.h"
#include "internal/input/normalize_key.h"

namespace tarnwick::input {

Point DryRunEventLayer::currentPointer() {
  std::lock_guard lock(mu_);
  return pointer_;
}

void DryRunEventLayer::movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) {
  std::lock_guard lock(mu_);
  pointer_ = {x, y};
  base::log::Printf("dry-run: move x={} y={} dx={} dy={}", x, y, dx, dy);
}

void DryRunEventLayer::movePointerWithButton(int64_t x, int64_t y, const std::string& button) {
  std::lock_guard lock(mu_);
  pointer_ = {x, y};
  base::log::Printf("dry-run: drag button={} x={} y={}", base::Quote(button), x, y);
}

void DryRunEventLayer::logButton(std::string_view kind, const std::string& button) {
  Point at = currentPointer();
  base::log::Printf("dry-run: {} button={} x={} y={}", kind, base::Quote(button), at.x, at.y);
}

void DryRunEventLayer::buttonDown(const std::string& button) {
  logButton("button-down", button);
}

void DryRunEventLayer::buttonUp(const std::string& button) {
  logButton("button-up", button);
}

void DryRunEventLayer::clickButton(const std::string& button) {
  logButton("click", button);
}

void DryRunEventLayer::clickButtonCount(const std::string& button, int64_t count) {
  Point at = currentPointer();
  base::log::Printf("dry-run: click-count button={} count={} x={} y={}", base::Quote(button), count,
                    at.x, at.y);
}

void DryRunEventLayer::doubleClickButton(const std::string& button) {
  logButton("double-click", button);
}

void DryRunEventLayer::scrollBy(int64_t dx, int64_t dy) {
  Point at = currentPointer();
  base::log::Printf("dry-run: scroll dx={} dy={} x={} y={}", dx, dy, at.x, at.y);
}

void DryRunEventLayer::keyTap(const std::string& key) {
  std::string k = normalizeKeyName(key);
  base::log::Printf("dry-run: {} key={}", isMediaKeyName(k) ? "media-key" : "key", base::Quote(k));
}

void DryRunEventLayer::shortcut(const std::vector<std::string>& modifiers, const std::string& key) {
  std::vector<std::string> mods;
  for (const std::string& m : modifiers) {
    if (std::string n = normalizeModifierName(m); !n.empty()) mods.push_back(std::move(n));
  }
  base::log::Printf("dry-run: shortcut modifiers={} key={}", base::FormatList(mods),
                    base::Quote(normalizeKeyName(key)));
}

}  // namespace tarnwick::input
