// The one task of the process that keeps every active advertisement answered (handling what
// the registrar sends) and closes each one when its context ends. It holds a reference to
// each advertiser until then, so a dropped handle does not end the advertisement. Started on
// first use; stopped and joined when the process exits. It never destroys itself, so it
// never has to join itself. All methods are safe from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "internal/base/context.h"
#include "internal/base/unique_fd.h"
#include "internal/discovery/mdns.h"

namespace tarnwick::discovery {

class RegistrarLoop {
 public:
  static constexpr const char* kThreadName = "tarnwick-mdns";

  static RegistrarLoop& Instance();
  ~RegistrarLoop();

  // Keeps `a` answered until it is closed or `ctx` ends; then closes it and lets it go.
  void Add(std::shared_ptr<Advertiser> a, const base::Context& ctx);
  // Makes the loop look again at its advertisers (one was closed).
  void Wake();
  // How many advertisers the loop still holds; one that has finished counts until it is closed.
  size_t Held();

 private:
  struct Entry {
    std::shared_ptr<Advertiser> advertiser;
    base::Context ctx;
    std::unique_ptr<std::stop_callback<std::function<void()>>> onDone;
  };

  RegistrarLoop();
  void run(std::stop_token stop);
  void closeFinished();

  base::UniqueFd wake_;  // an eventfd; declared first so it outlives the callbacks below
  std::mutex mu_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::jthread thread_;
};

}  // namespace tarnwick::discovery
