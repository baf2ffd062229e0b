// Parse throughput on the lines a phone sends most.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/protocol/messages.h"

namespace {

void BM_Parse(benchmark::State& state, std::string line) {
  for (auto _ : state) {
    auto parsed = tarnwick::protocol::Parse(line);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(line.size()));
}

BENCHMARK_CAPTURE(BM_Parse, move, std::string(R"({"type":"move","x":1.25,"y":-0.5})"));
BENCHMARK_CAPTURE(BM_Parse, click, std::string(R"({"type":"click","button":"left"})"));
BENCHMARK_CAPTURE(BM_Parse, key, std::string(R"({"type":"key","key":"a","action":"tap"})"));
BENCHMARK_CAPTURE(BM_Parse, shortcut,
                  std::string(R"({"type":"shortcut","key":"c","modifiers":["cmd","shift"]})"));

// A phone's traffic: mostly moves, with scrolls, clicks, keys and gyro increments.
void BM_ParseMix(benchmark::State& state) {
  const std::vector<std::string> lines = {
      R"({"type":"move","x":1.25,"y":-0.5})",         R"({"type":"move","x":-3,"y":2.75})",
      R"({"type":"move","x":0.125,"y":0})",           R"({"type":"move","x":12.5,"y":-7.25})",
      R"({"type":"scroll","x":0,"y":-2.5})",          R"({"type":"move","x":1,"y":1})",
      R"({"type":"click","button":"left"})",          R"({"type":"move","x":-0.5,"y":0.5})",
      R"({"type":"gyro","pitch":0.012,"yaw":-0.03})", R"({"type":"key","key":"a"})",
  };
  int64_t bytes = 0;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& line = lines[i];
    auto parsed = tarnwick::protocol::Parse(line);
    benchmark::DoNotOptimize(parsed);
    bytes += int64_t(line.size());
    i = i + 1 == lines.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ParseMix)->Name("BM_Parse/phone mix");

}  // namespace

BENCHMARK_MAIN();
