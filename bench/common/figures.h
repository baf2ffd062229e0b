// What every benchmark program shares: rows of the report table, spreads of samples, the
// machine's load, and a protocol client that has passed the handshake.
// Main thread of a benchmark program only (Verified and AwaitPong: the thread owning the Conn).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/server/conn.h"

namespace tarnwick::bench {

// One row of the markdown table that scripts/bench prints: | figure | value | how |.
void Row(std::string_view figure, std::string_view value, std::string_view how);

struct Spread {
  double median = 0;
  double p99 = 0;
  size_t samples = 0;
};
// The median and 99th percentile of `values` (sorted in place).
Spread SpreadOf(std::vector<double>& values);
// "median 123.4 / p99 234.5 µs" for values in microseconds.
std::string Micros(const Spread& s);

// The 1, 5 and 15 minute load averages, as /proc/loadavg has them.
std::string LoadAverage();

// A client of the server on 127.0.0.1:port that has read the greeting and sent a
// compatible hello. Exits the program when the server cannot be reached.
server::Conn Verified(int64_t port);
// Reads lines until a pong; exits the program when the connection ends first.
void AwaitPong(server::Conn& c);

}  // namespace tarnwick::bench
