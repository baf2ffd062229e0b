// Whether a peer may drive the desktop: only peers on the local network may. A pure
// function of the peer's address and this machine's interface subnets; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarnwick::server {

struct IpAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};  // an IPv4 address uses the first four

  // Parses dotted IPv4 or textual IPv6 (no zone).
  static std::optional<IpAddress> Parse(std::string_view text);
  // An IPv4-mapped IPv6 address (::ffff:a.b.c.d) as the IPv4 address; others unchanged.
  IpAddress Unmapped() const;
};

struct Subnet {
  IpAddress address;
  int prefixLength = 0;

  bool Contains(const IpAddress& ip) const;
};

// True for loopback, link-local, private and shared ranges, and any address inside one of
// `localSubnets`. IPv4-mapped addresses count as IPv4.
bool isLocalPeer(const IpAddress& peer, std::span<const Subnet> localSubnets);

}  // namespace tarnwick::server
