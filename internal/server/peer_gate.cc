#include "internal/server/peer_gate.h"

#include <cstdlib>
#include <string_view>

#include "internal/base/log.h"
#include "internal/server/local_subnets.h"
#include "internal/server/sock_addr.h"

namespace tarnwick::server {
namespace {

bool EnvIsOne(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

// Read during static initialisation, like the input-log switch.
const bool kAllowAnyPeer = EnvIsOne("TARNWICK_ALLOW_ANY_PEER");

}  // namespace

bool allowAnyPeer() noexcept {
  return kAllowAnyPeer;
}

bool PeerGate::Admit(const sockaddr_storage& peer) {
  if (kAllowAnyPeer) return true;
  const IpAddress ip = IpOf(peer);
  if (isLocalPeer(ip, subnets_)) return true;
  auto fresh = LocalSubnets();
  if (!fresh.ok()) {
    // Keep the old list: the fixed local ranges still admit the usual home networks.
    base::log::Printf("peer check: {}", fresh.error().message());
    return false;
  }
  subnets_ = std::move(fresh).value();
  return isLocalPeer(ip, subnets_);
}

}  // namespace tarnwick::server
