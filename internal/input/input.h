// Controller: the one interface through which all desktop input passes.
// Implementations are safe for concurrent callers (the input queues of all connections).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::input {

class Controller {
 public:
  virtual ~Controller() = default;
  virtual void ButtonDown(const std::string& button) = 0;
  virtual void ButtonUp(const std::string& button) = 0;
  virtual void Click(const std::string& button) = 0;
  virtual void ClickCount(const std::string& button, int64_t count) = 0;
  virtual void DoubleClick(const std::string& button) = 0;
  virtual void KeyTap(const std::string& key) = 0;
  virtual void Move(double dx, double dy) = 0;
  virtual void Scroll(double dx, double dy) = 0;
  virtual void Shortcut(const std::vector<std::string>& modifiers, const std::string& key) = 0;
};

// A new controller over the platform's event layer. Never null.
std::shared_ptr<Controller> NewController();

}  // namespace tarnwick::input
