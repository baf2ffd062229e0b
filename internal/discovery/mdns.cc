#include "internal/discovery/mdns.h"

#include <chrono>
#include <string>
#include <vector>

#include "internal/base/format.h"
#include "internal/base/host.h"
#include "internal/base/log.h"
#include "internal/discovery/registrar_loop.h"
#include "internal/discovery/registration.h"

namespace tarnwick::discovery {
namespace {

const std::vector<std::string> serviceTypes{"_tarnwick._tcp"};
constexpr const char* kDomain = "local.";
const std::vector<std::string> meta{"proto=tcp", "product=Tarnwick", "mode=pointer"};
// Long enough for the registrar to probe the name on the network, which it does before
// it answers.
constexpr std::chrono::milliseconds kRegistrationWait{5000};

std::string instanceName() {
  auto host = base::Hostname();
  return host.ok() ? host.value() : "Tarnwick";
}

}  // namespace

Advertiser::Advertiser() = default;

Advertiser::~Advertiser() {
  Close();
}

void Advertiser::Close() {
  std::vector<std::unique_ptr<Registration>> servers;
  RegistrarLoop* loop;
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    closed_ = true;
    servers.swap(servers_);
    loop = loop_;
  }
  // Destroying a registration withdraws it; the loop must stop waiting on its socket.
  servers.clear();
  if (loop != nullptr) loop->Wake();
}

std::vector<int> Advertiser::fds() {
  std::lock_guard lock(mu_);
  std::vector<int> out;
  for (const auto& r : servers_) out.push_back(r->fd());
  return out;
}

void Advertiser::processReady() {
  std::lock_guard lock(mu_);
  for (auto it = servers_.begin(); it != servers_.end();) {
    if (auto err = (*it)->processReady()) {
      base::log::Printf("mDNS advertising {} ended: {}", base::Quote((*it)->type() + ".local"),
                        err->message());
      it = servers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Advertiser::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

base::Result<std::shared_ptr<Advertiser>> Start(const base::Context& ctx, int64_t port) {
  if (port < 1 || port > 65535) return base::Error("mdns: invalid port " + std::to_string(port));
  std::string host = instanceName();
  // The registrar would quietly pick a default name for an empty one.
  if (host.empty()) return base::Error("mdns registration refused: empty instance name");
  auto advertiser = std::make_shared<Advertiser>();
  for (const auto& type : serviceTypes) {
    auto r = Registration::Register(host, type, kDomain, uint16_t(port), meta, kRegistrationWait);
    if (!r.ok()) {
      advertiser->Close();
      return r.error();
    }
    {
      std::lock_guard lock(advertiser->mu_);
      advertiser->servers_.push_back(std::move(r.value()));
    }
    base::log::Printf("mDNS advertising {} on :{}", base::Quote(type + ".local"), port);
  }
  RegistrarLoop::Instance().Add(advertiser, ctx);
  return advertiser;
}

}  // namespace tarnwick::discovery
