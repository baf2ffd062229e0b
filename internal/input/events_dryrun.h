// DryRunEventLayer: an event layer that posts nothing and logs one line per event it
// would post, for machines without a desktop to post to. It keeps a virtual pointer
// (starting at 0, 0) that moves and drags update, so the controller runs unchanged.
//
// Line format (stable; each line begins "dry-run: " and then a kind and key=value pairs;
// names are quoted the way %q quotes them):
//   dry-run: move x=<x> y=<y> dx=<dx> dy=<dy>
//   dry-run: drag button=<"b"> x=<x> y=<y>
//   dry-run: button-down button=<"b"> x=<x> y=<y>
//   dry-run: button-up button=<"b"> x=<x> y=<y>
//   dry-run: click button=<"b"> x=<x> y=<y>
//   dry-run: click-count button=<"b"> count=<n> x=<x> y=<y>
//   dry-run: double-click button=<"b"> x=<x> y=<y>
//   dry-run: scroll dx=<dx> dy=<dy> x=<x> y=<y>
//   dry-run: key key=<"k">                      (k: the canonical key name)
//   dry-run: media-key key=<"k">
//   dry-run: shortcut modifiers=[<m> ...] key=<"k">   (canonical names, blanks dropped)
// Integers are decimal. Safe from any thread.
#pragma once

#include <mutex>

#include "internal/input/event_layer.h"

namespace tarnwick::input {

class DryRunEventLayer final : public EventLayer {
 public:
  Point currentPointer() override;
  void movePointerAbsolute(int64_t x, int64_t y, int64_t dx, int64_t dy) override;
  void movePointerWithButton(int64_t x, int64_t y, const std::string& button) override;
  void buttonDown(const std::string& button) override;
  void buttonUp(const std::string& button) override;
  void clickButton(const std::string& button) override;
  void clickButtonCount(const std::string& button, int64_t count) override;
  void doubleClickButton(const std::string& button) override;
  void scrollBy(int64_t dx, int64_t dy) override;
  void keyTap(const std::string& key) override;
  void shortcut(const std::vector<std::string>& modifiers, const std::string& key) override;

 private:
  void logButton(std::string_view kind, const std::string& button);

  std::mutex mu_;
  Point pointer_;  // guarded by mu_
};

}  // namespace tarnwick::input
