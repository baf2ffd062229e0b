// An EventLayer that records every call, with a pointer that posted moves and drags move
// unless the test pins it ("stuck", as when the system ignores our events).
#pragma once

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/format.h"
#include "internal/input/event_layer.h"

namespace tarnwick::input::testing {

class RecordingLayer final : public EventLayer {
 public:
  Point currentPointer() override {
    std::lock_guard lock(mu_);
    return pointer_;
  }
  void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) override {
    record(fmt::format("move {} {} d {} {}", x, y, dx, dy), Point{x, y});
  }
  void movePointerWithButton(int64_t x, int64_t y, const std::string& button) override {
    record(fmt::format("drag {} {} {}", button, x, y), Point{x, y});
  }
  void buttonDown(const std::string& b) override { record("down " + b); }
  void buttonUp(const std::string& b) override { record("up " + b); }
  void clickButton(const std::string& b) override { record("click " + b); }
  void clickButtonCount(const std::string& b, int64_t n) override {
    record(fmt::format("click {} x{}", b, n));
  }
  void doubleClickButton(const std::string& b) override { record("double " + b); }
  void scrollBy(int64_t dx, int64_t dy) override { record(fmt::format("scroll {} {}", dx, dy)); }
  void keyTap(const std::string& key) override { record("key " + key); }
  void shortcut(const std::vector<std::string>& mods, const std::string& key) override {
    record("shortcut " + base::FormatList(mods) + " " + key);
  }

  void SetPointer(Point p) {
    std::lock_guard lock(mu_);
    pointer_ = p;
  }
  void SetStuck(bool stuck) {
    std::lock_guard lock(mu_);
    stuck_ = stuck;
  }
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard lock(mu_);
    calls_.clear();
  }

 private:
  void record(std::string call, std::optional<Point> moveTo = {}) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
    if (moveTo && !stuck_) pointer_ = *moveTo;
  }

  mutable std::mutex mu_;
  Point pointer_;
  bool stuck_ = false;
  std::vector<std::string> calls_;
};

}  // namespace tarnwick::input::testing
