#include "bench/common/figures.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "internal/protocol/app_code.h"
#include "internal/server/dial.h"

namespace tarnwick::bench {

using namespace std::chrono_literals;

void Row(std::string_view figure, std::string_view value, std::string_view how) {
  std::printf("| %.*s | %.*s | %.*s |\n", int(figure.size()), figure.data(), int(value.size()),
              value.data(), int(how.size()), how.data());
  std::fflush(stdout);
}

Spread SpreadOf(std::vector<double>& values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return {values[n / 2], values[std::min(n - 1, n * 99 / 100)], n};
}

std::string Micros(const Spread& s) {
  return fmt::format("median {:.1f} µs, p99 {:.1f} µs", s.median, s.p99);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

server::Conn Verified(int64_t port) {
  auto dialed = server::Dial("127.0.0.1", port, 5s);
  if (!dialed.ok()) {
    std::fprintf(stderr, "dial :%lld: %s\n", static_cast<long long>(port),
                 dialed.error().message().c_str());
    std::exit(1);
  }
  server::Conn c = std::move(dialed).value();
  c.SetDeadline(server::Clock::now() + 30s);
  // The greeting is a welcome and a connected line per compatible app code; the hello
  // may go before all of it is read, and AwaitPong skips what is left.
  (void)c.ReadLine();
  (void)c.ReadLine();
  (void)c.WriteAll(R"({"type":"hello","appCode":")" + std::string(protocol::AppCode()) + "\"}\n");
  return c;
}

void AwaitPong(server::Conn& c) {
  for (;;) {
    auto line = c.ReadLine();
    if (!line.ok() || !line.value()) {
      std::fprintf(stderr, "connection lost while waiting for a pong: %s\n",
                   line.ok() ? "end of stream" : line.error().message().c_str());
      std::exit(1);
    }
    if (line.value()->find(R"("type":"pong")") != std::string_view::npos) return;
  }
}

}  // namespace tarnwick::bench
