// Socket addresses as the logs print them and as the peer check sees them. Pure functions.
#pragma once

#include <sys/socket.h>

#include <string>

#include "internal/server/peer_check.h"

namespace tarnwick::server {

// "host:port"; an IPv6 host in brackets (with its zone, if any); an IPv4-mapped address
// printed as IPv4.
std::string FormatAddress(const sockaddr_storage& addr);

// The IP address of an AF_INET or AF_INET6 socket address, IPv4-mapped forms unmapped.
IpAddress IpOf(const sockaddr_storage& addr);

}  // namespace tarnwick::server
