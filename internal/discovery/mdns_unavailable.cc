// Builds without a DNS-SD library: the server runs, unadvertised.
#include "internal/discovery/mdns.h"

namespace tarnwick::discovery {

class Registration {};

Advertiser::Advertiser() = default;
Advertiser::~Advertiser() = default;
void Advertiser::Close() {}

base::Result<std::shared_ptr<Advertiser>> Start(const base::Context&, int64_t) {
  return base::Error("mdns: built without DNS-SD support");
}

}  // namespace tarnwick::discovery
