#include "internal/server/sock_addr.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace tarnwick::server {

IpAddress IpOf(const sockaddr_storage& addr) {
  IpAddress ip;
  if (addr.ss_family == AF_INET) {
    std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, 4);
  } else if (addr.ss_family == AF_INET6) {
    ip.v6 = true;
    std::memcpy(ip.bytes.data(), &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, 16);
  }
  return ip.Unmapped();
}

std::string FormatAddress(const sockaddr_storage& addr) {
  const IpAddress ip = IpOf(addr);
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(ip.v6 ? AF_INET6 : AF_INET, ip.bytes.data(), text, sizeof text);
  if (addr.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(addr);
    return std::string(text) + ":" + std::to_string(ntohs(in.sin_port));
  }
  const auto& in6 = reinterpret_cast<const sockaddr_in6&>(addr);
  const std::string port = std::to_string(ntohs(in6.sin6_port));
  if (!ip.v6) return std::string(text) + ":" + port;
  std::string host(text);
  char zone[IF_NAMESIZE] = {};
  if (in6.sin6_scope_id != 0) {
    host += '%';
    host += ::if_indextoname(in6.sin6_scope_id, zone) != nullptr
                ? std::string(zone)
                : std::to_string(in6.sin6_scope_id);
  }
  return "[" + host + "]:" + port;
}

}  // namespace tarnwick::server
