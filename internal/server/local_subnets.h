// The subnets of this machine's network interfaces, for the peer check. Safe from any
// thread; reads the interface list afresh on every call.
#pragma once

#include <vector>

#include "internal/base/error.h"
#include "internal/server/peer_check.h"

namespace tarnwick::server {

// Each configured address with its netmask's prefix length; interfaces without a netmask
// or with an empty one (which would claim every address) are left out.
base::Result<std::vector<Subnet>> LocalSubnets();

}  // namespace tarnwick::server
