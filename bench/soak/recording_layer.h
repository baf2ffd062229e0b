// The soak's event layer: posts nothing, counts every click and key by what it was (so each
// streaming client's own actions can be told apart) and keeps a virtual pointer.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "internal/input/event_layer.h"

namespace tarnwick::bench {

class RecordingLayer final : public input::EventLayer {
 public:
  // How many actions of `tag` reached the layer: "click:<button>", "double:<button>",
  // "count:<button>", "key:<name>", "shortcut:<name>", "down:<button>", "up:<button>".
  uint64_t Count(const std::string& tag) {
    std::lock_guard lock(mu_);
    auto it = counts_.find(tag);
    return it == counts_.end() ? 0 : it->second;
  }
  uint64_t Moves() {
    std::lock_guard lock(mu_);
    return moves_;
  }

  input::Point currentPointer() override {
    std::lock_guard lock(mu_);
    return pointer_;
  }
  void movePointerAbsolute(int64_t x, int64_t y, int64_t, int64_t) override { moveTo(x, y); }
  void movePointerWithButton(int64_t x, int64_t y, const std::string&) override { moveTo(x, y); }
  void buttonDown(const std::string& b) override { note("down:" + b); }
  void buttonUp(const std::string& b) override { note("up:" + b); }
  void clickButton(const std::string& b) override { note("click:" + b); }
  void clickButtonCount(const std::string& b, int64_t) override { note("count:" + b); }
  void doubleClickButton(const std::string& b) override { note("double:" + b); }
  void scrollBy(int64_t, int64_t) override {}
  void keyTap(const std::string& k) override { note("key:" + k); }
  void shortcut(const std::vector<std::string>&, const std::string& k) override {
    note("shortcut:" + k);
  }

 private:
  void note(const std::string& tag) {
    std::lock_guard lock(mu_);
    ++counts_[tag];
  }
  void moveTo(int64_t x, int64_t y) {
    std::lock_guard lock(mu_);
    pointer_ = {x, y};
    ++moves_;
  }

  std::mutex mu_;
  std::map<std::string, uint64_t> counts_;
  uint64_t moves_ = 0;
  input::Point pointer_;
};

}  // namespace tarnwick::bench
