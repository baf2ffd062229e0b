// The accept task's door keeper: admits peers on the local network (see isLocalPeer), or
// everyone when TARNWICK_ALLOW_ANY_PEER was "1" as the process started. Keeps the last
// interface list and reads it again when a peer fails the check, so a network change is
// seen. Used by one accept task at a time.
#pragma once

#include <sys/socket.h>

#include <vector>

#include "internal/server/peer_check.h"

namespace tarnwick::server {

// True when TARNWICK_ALLOW_ANY_PEER held "1" as the process started. Any thread.
bool allowAnyPeer() noexcept;

class PeerGate {
 public:
  bool Admit(const sockaddr_storage& peer);

 private:
  std::vector<Subnet> subnets_;
};

}  // namespace tarnwick::server
