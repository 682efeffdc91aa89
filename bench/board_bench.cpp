// The board rules on the largest board a level may have (32 x 32 cells, six colours).
#include <benchmark/benchmark.h>

#include "bench/support/BenchBoard.h"
#include "core/uRandom.h"
#include "game/uNet.h"

using namespace selv;

namespace {

void BM_FindMoves(benchmark::State& state) {
  TNet net;
  benchdata::FillLargestBoard(net, true);
  int32_t moves = 0;
  for (auto _ : state) {
    TNetMove m;
    moves = net.FindMoves(true, m);
    benchmark::DoNotOptimize(m);
  }
  state.counters["moves"] = moves;
}
BENCHMARK(BM_FindMoves);

// A board full of lines (random colours) resolved to the end: every cascade step removes all
// lines, lets the columns fall and refills them, until a refill makes no new line.
void BM_FullResolve(benchmark::State& state) {
  TNet net;
  benchdata::FillLargestBoard(net, false);
  const TNetGrid start = net.Grid;
  int64_t steps = 0, chips = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    net.Grid = start;
    SetRandSeed(seed++);
    *net.Counters().LevelChips = 0;
    *net.Counters().CurrentChain = 0;
    net.SetAState(NetFall);
    state.ResumeTiming();
    while (net.AState == NetFall) {
      net.ResolveLines();
      ++steps;
    }
    chips += *net.Counters().LevelChips;
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["chips"] = benchmark::Counter(static_cast<double>(chips), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullResolve);

// One cascade step on the same board: lines, fall and refill once.
void BM_ResolveStep(benchmark::State& state) {
  TNet net;
  benchdata::FillLargestBoard(net, false);
  const TNetGrid start = net.Grid;
  for (auto _ : state) {
    state.PauseTiming();
    net.Grid = start;
    state.ResumeTiming();
    net.ResolveLines();
  }
}
BENCHMARK(BM_ResolveStep);

}  // namespace

BENCHMARK_MAIN();
