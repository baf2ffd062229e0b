#include "internal/input/darwin_layer.h"

#include <mutex>
#include <string>

#include "internal/base/log.h"
#include "internal/input/darwin_testing.h"
#include "internal/input/events_darwin.h"
#include "internal/input/normalize_key.h"

namespace tarnwick::input {
namespace {

// The platform routines take 32-bit values: keep the low 32 bits (two's complement).
int32_t cut32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

struct MediaWarning {
  std::mutex mu;
  bool logged = false;
};

MediaWarning& mediaWarning() {
  static MediaWarning warning;
  return warning;
}

// Concurrent first callers wait until the lines are logged; they appear once per process.
void mediaFallbackWarningOnce() {
  MediaWarning& warning = mediaWarning();
  std::lock_guard lock(warning.mu);
  if (warning.logged) return;
  warning.logged = true;
  base::log::Line(
      "WARNING: macOS virtual HID media-key device is unavailable; using deprecated "
      "IOHIDPostEvent fallback.");
  base::log::Line(
      "ACTION: Packaged macOS builds may need the com.apple.developer.hid.virtual.device "
      "entitlement for non-deprecated media keys.");
}

// The wrappers over the pt_* routines. Stateless; safe from any thread.
class DarwinEventLayer final : public EventLayer {
 public:
  Point currentPointer() override {
    int32_t x = 0;
    int32_t y = 0;
    pt_loc(&x, &y);
    return {x, y};
  }
  void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) override {
    pt_move(cut32(x), cut32(y), cut32(dx), cut32(dy));
  }
  void movePointerWithButton(int64_t x, int64_t y, const std::string& button) override {
    pt_move_with_button(cut32(x), cut32(y), button.c_str());
  }
  void buttonDown(const std::string& button) override { pt_button(button.c_str(), 1); }
  void buttonUp(const std::string& button) override { pt_button(button.c_str(), 0); }
  void clickButton(const std::string& button) override {
    buttonDown(button);
    buttonUp(button);
  }
  void clickButtonCount(const std::string& button, int64_t count) override {
    if (count <= 1) {
      clickButton(button);
      return;
    }
    pt_click_count(button.c_str(), cut32(count));
  }
  void doubleClickButton(const std::string& button) override { pt_double_button(button.c_str()); }
  void scrollBy(int64_t dx, int64_t dy) override {
    pt_hover_refresh();
    pt_scroll(cut32(dx), cut32(dy));
  }
  void keyTap(const std::string& key) override;
  void shortcut(const std::vector<std::string>& modifiers, const std::string& key) override;
};

void DarwinEventLayer::keyTap(const std::string& key) {
  const std::string k = normalizeKeyName(key);
  switch (pt_media_tap_key(k.c_str())) {
    case 1:
      return;
    case 2:
      mediaFallbackWarningOnce();
      return;
    default:
      pt_key_tap(k.c_str());
  }
}

void DarwinEventLayer::shortcut(const std::vector<std::string>& modifiers, const std::string& key) {
  const std::string k = normalizeKeyName(key);
  std::string joined;
  for (const std::string& m : modifiers) {
    std::string n = normalizeModifierName(m);
    if (n.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += n;
  }
  pt_shortcut(joined.c_str(), k.c_str());
}

}  // namespace

std::shared_ptr<EventLayer> NewDarwinEventLayer() {
  return std::make_shared<DarwinEventLayer>();
}

#if TARNWICK_STANDIN
void resetMediaWarningForTests() {
  MediaWarning& warning = mediaWarning();
  std::lock_guard lock(warning.mu);
  warning.logged = false;
}
#endif

}  // namespace tarnwick::input
