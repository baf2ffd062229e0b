#include "internal/server/peer_check.h"

#include <arpa/inet.h>

#include <string>

namespace tarnwick::server {
namespace {

Subnet V4(uint8_t a, uint8_t b, int prefixLength) {
  Subnet s;
  s.address.bytes = {a, b};
  s.prefixLength = prefixLength;
  return s;
}

Subnet V6(uint8_t a, uint8_t b, int prefixLength) {
  Subnet s = V4(a, b, prefixLength);
  s.address.v6 = true;
  return s;
}

// Loopback, link-local, private and shared address space.
const std::array<Subnet, 9> kLocalRanges = {
    V4(127, 0, 8),
    V4(169, 254, 16),
    V4(10, 0, 8),
    V4(172, 16, 12),
    V4(192, 168, 16),
    V4(100, 64, 10),
    V6(0xfe, 0x80, 10),
    V6(0xfc, 0x00, 7),
    // ::1/128
    [] {
      Subnet s;
      s.address.v6 = true;
      s.address.bytes[15] = 1;
      s.prefixLength = 128;
      return s;
    }(),
};

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  std::string s(text);
  IpAddress ip;
  if (::inet_pton(AF_INET, s.c_str(), ip.bytes.data()) == 1) return ip;
  ip.v6 = true;
  if (::inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) == 1) return ip;
  return std::nullopt;
}

IpAddress IpAddress::Unmapped() const {
  if (!v6) return *this;
  for (int i = 0; i < 10; ++i) {
    if (bytes[i] != 0) return *this;
  }
  if (bytes[10] != 0xff || bytes[11] != 0xff) return *this;
  IpAddress v4;
  for (int i = 0; i < 4; ++i) v4.bytes[i] = bytes[12 + i];
  return v4;
}

bool Subnet::Contains(const IpAddress& ip) const {
  const IpAddress a = address.Unmapped();
  const IpAddress b = ip.Unmapped();
  if (a.v6 != b.v6) return false;
  const int bits = a.v6 ? 128 : 32;
  const int prefix = prefixLength < 0 ? 0 : (prefixLength > bits ? bits : prefixLength);
  const int whole = prefix / 8;
  for (int i = 0; i < whole; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  const int rest = prefix % 8;
  if (rest == 0) return true;
  const uint8_t mask = uint8_t(0xff << (8 - rest));
  return (a.bytes[whole] & mask) == (b.bytes[whole] & mask);
}

bool isLocalPeer(const IpAddress& peer, std::span<const Subnet> localSubnets) {
  for (const Subnet& range : kLocalRanges) {
    if (range.Contains(peer)) return true;
  }
  for (const Subnet& subnet : localSubnets) {
    if (subnet.Contains(peer)) return true;
  }
  return false;
}

}  // namespace tarnwick::server
