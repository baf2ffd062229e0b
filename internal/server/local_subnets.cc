#include "internal/server/local_subnets.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

namespace tarnwick::server {
namespace {

struct IfaddrsFree {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

// Fills `ip` from a socket address of family AF_INET or AF_INET6.
bool FromSockaddr(const sockaddr* sa, IpAddress& ip) {
  if (sa == nullptr) return false;
  if (sa->sa_family == AF_INET) {
    ip = IpAddress{};
    std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    ip = IpAddress{};
    ip.v6 = true;
    std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, 16);
    return true;
  }
  return false;
}

// The prefix length of a netmask read in the address's family. BSD systems may leave the
// mask's own family unset and shorten it to its non-zero bytes, so both are tolerated.
int PrefixLength(const sockaddr* mask, bool v6) {
  if (mask == nullptr) return 0;
  const size_t offset = v6 ? offsetof(sockaddr_in6, sin6_addr) : offsetof(sockaddr_in, sin_addr);
  size_t size = v6 ? 16 : 4;
#ifdef __APPLE__
  size = mask->sa_len > offset ? std::min<size_t>(size, mask->sa_len - offset) : 0;
#endif
  const auto* bytes = reinterpret_cast<const unsigned char*>(mask) + offset;
  int bits = 0;
  for (size_t i = 0; i < size; ++i) bits += std::popcount(bytes[i]);
  return bits;
}

}  // namespace

base::Result<std::vector<Subnet>> LocalSubnets() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return base::ErrnoError("interface list", errno);
  std::unique_ptr<ifaddrs, IfaddrsFree> list(raw);
  std::vector<Subnet> subnets;
  for (const ifaddrs* it = raw; it != nullptr; it = it->ifa_next) {
    Subnet subnet;
    if (!FromSockaddr(it->ifa_addr, subnet.address)) continue;
    subnet.prefixLength = PrefixLength(it->ifa_netmask, subnet.address.v6);
    if (subnet.prefixLength == 0) continue;
    subnets.push_back(subnet);
  }
  return subnets;
}

}  // namespace tarnwick::server
