// The DNS-SD advertisement of the running server: one instance of _tarnwick._tcp in local.,
// named after the host, with the server's port and three TXT strings.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/base/context.h"
#include "internal/base/error.h"

namespace tarnwick::discovery {

class Registration;
class RegistrarLoop;

// A running advertisement. Every method is safe from any thread.
class Advertiser {
 public:
  Advertiser();
  ~Advertiser();  // closes
  Advertiser(const Advertiser&) = delete;
  Advertiser& operator=(const Advertiser&) = delete;

  // Withdraws every registration (with goodbye announcements). Later calls do nothing.
  void Close();

 private:
  friend class RegistrarLoop;
  friend base::Result<std::shared_ptr<Advertiser>> Start(const base::Context& ctx, int64_t port);

  // The registrar loop's view: what to wait on, and handling what arrived.
  std::vector<int> fds();
  void processReady();
  bool closed();

  std::mutex mu_;
  std::vector<std::unique_ptr<Registration>> servers_;
  bool closed_ = false;
  RegistrarLoop* loop_ = nullptr;  // the loop that holds this advertiser, while it exists
};

// Registers the advertisement and waits (a few seconds at most) for the registrar to accept
// it. On success the advertiser is returned, its registrations are kept answered, and it is
// closed when `ctx` ends; on failure (refused, no registrar, no answer) the registrar's error
// is returned and nothing is logged.
base::Result<std::shared_ptr<Advertiser>> Start(const base::Context& ctx, int64_t port);

}  // namespace tarnwick::discovery
