#include "internal/input/input.h"

#include "internal/base/format.h"
#include "internal/base/log.h"

namespace tarnwick::input {
namespace {

// Logs each call; stands in until a desktop controller exists.
class LoggingController final : public Controller {
 public:
  void ButtonDown(const std::string& b) override { base::log::Printf("input: button down {}", b); }
  void ButtonUp(const std::string& b) override { base::log::Printf("input: button up {}", b); }
  void Click(const std::string& b) override { base::log::Printf("input: click {}", b); }
  void ClickCount(const std::string& b, int64_t n) override {
    base::log::Printf("input: click {} count={}", b, n);
  }
  void DoubleClick(const std::string& b) override { base::log::Printf("input: double {}", b); }
  void KeyTap(const std::string& k) override { base::log::Printf("input: key {}", k); }
  void Move(double dx, double dy) override {
    base::log::Printf("input: move {:.3f} {:.3f}", dx, dy);
  }
  void Scroll(double dx, double dy) override {
    base::log::Printf("input: scroll {:.3f} {:.3f}", dx, dy);
  }
  void Shortcut(const std::vector<std::string>& m, const std::string& k) override {
    base::log::Printf("input: shortcut {} {}", base::FormatList(m), k);
  }
};

}  // namespace

std::shared_ptr<Controller> NewController() { return std::make_shared<LoggingController>(); }

}  // namespace tarnwick::input
