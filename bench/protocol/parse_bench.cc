// Parse throughput on the lines a phone sends most.
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
