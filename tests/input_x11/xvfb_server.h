// A private Xvfb for one test: started with -displayfd so it picks a free display, and
// stopped (and waited for) when the object goes away. Used from the test's main thread.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/base/error.h"

namespace tarnwick::x11test {

class XvfbServer {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

  // `extraArgs` go to Xvfb as they are ("-extension", "XTEST" turns XTest off).
  static base::Result<std::unique_ptr<XvfbServer>> Start(std::vector<std::string> extraArgs = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":<n>"
  const std::string& display() const { return display_; }

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

  pid_t pid_;
  std::string display_;
};

}  // namespace tarnwick::x11test
