// Opening a client connection, for the command-line client, tests and benchmarks.
// Safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "internal/base/error.h"
#include "internal/server/conn.h"

namespace tarnwick::server {

// Connects to `host` (a name or an address) on `port`, trying each of its addresses
// until one answers within `timeout`.
base::Result<Conn> Dial(const std::string& host, int64_t port, std::chrono::milliseconds timeout);

}  // namespace tarnwick::server
