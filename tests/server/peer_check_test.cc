#include "internal/server/peer_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::server {
namespace {

Subnet Net(const std::string& addr, int prefix) {
  auto ip = IpAddress::Parse(addr);
  EXPECT_TRUE(ip) << addr;
  return Subnet{ip.value_or(IpAddress{}), prefix};
}

TEST(PeerCheck, AcceptsOnlyLocalNetworkPeers) {
  // What this machine's interfaces are on: a public IPv4 /24 and a global IPv6 /64.
  const std::vector<Subnet> local = {Net("203.0.113.7", 24), Net("2001:db8:1:2::5", 64)};
  struct Case {
    std::string peer;
    bool accepted;
  };
  const std::vector<Case> cases = {
      // loopback
      {"127.0.0.1", true},
      {"127.255.255.255", true},
      {"128.0.0.1", false},
      {"::1", true},
      {"::2", false},
      // link-local
      {"169.254.0.0", true},
      {"169.254.255.255", true},
      {"169.253.255.255", false},
      {"169.255.0.0", false},
      {"fe80::1", true},
      {"febf:ffff::1", true},
      {"fec0::1", false},
      {"fe7f::1", false},
      // private and shared ranges, with the addresses just outside them
      {"10.0.0.0", true},
      {"10.255.255.255", true},
      {"9.255.255.255", false},
      {"11.0.0.0", false},
      {"172.16.0.0", true},
      {"172.31.255.255", true},
      {"172.15.255.255", false},
      {"172.32.0.0", false},
      {"192.168.0.0", true},
      {"192.168.255.255", true},
      {"192.167.255.255", false},
      {"192.169.0.0", false},
      {"100.64.0.0", true},
      {"100.127.255.255", true},
      {"100.63.255.255", false},
      {"100.128.0.0", false},
      {"fc00::1", true},
      {"fdff:ffff::1", true},
      {"fbff::1", false},
      {"fe00::1", false},
      // IPv4-mapped forms count as IPv4
      {"::ffff:127.0.0.1", true},
      {"::ffff:192.168.1.20", true},
      {"::ffff:198.51.100.9", false},
      {"::ffff:203.0.113.200", true},
      // a public IPv4 address inside and outside a local subnet
      {"203.0.113.1", true},
      {"203.0.113.255", true},
      {"203.0.114.1", false},
      {"198.51.100.2", false},
      {"8.8.8.8", false},
      // a global IPv6 address inside and outside the local /64
      {"2001:db8:1:2:abcd::1", true},
      {"2001:db8:1:3::1", false},
      {"2606:4700::1", false},
  };
  for (const Case& c : cases) {
    auto peer = IpAddress::Parse(c.peer);
    ASSERT_TRUE(peer) << c.peer;
    EXPECT_EQ(isLocalPeer(*peer, local), c.accepted) << c.peer;
  }
}

TEST(PeerCheck, NoInterfacesLeavesOnlyTheFixedRanges) {
  EXPECT_FALSE(isLocalPeer(*IpAddress::Parse("203.0.113.1"), {}));
  EXPECT_TRUE(isLocalPeer(*IpAddress::Parse("192.168.1.1"), {}));
}

}  // namespace
}  // namespace tarnwick::server
