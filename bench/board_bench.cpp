// The board rules on the largest board a level may have (32 x 32 cells, six colours).
#include <benchmark/benchmark.h>

#include "core/uRandom.h"
#include "game/uNet.h"

using namespace selv;

namespace {

void Prepare(TNet& net, bool avoidLines) {
  TLevelInfo& info = net.Info();
  info = TLevelInfo{};
  info.Width = info.Height = kGridSize;
  info.ColorCount = 6;
  for (int i = 1; i <= 6; ++i) info.Colors[i] = i;
  SetRandSeed(12345);
  for (int32_t r = 1; r <= kGridSize; ++r)
    for (int32_t c = 1; c <= kGridSize; ++c) {
      TNetCell& cell = net.Grid.At(c, r);
      cell = TNetCell{CellChip, 0, nullptr, 0, 1, 0};
      int32_t w;
      for (int draw = 0; draw < 32; ++draw) {
        cell.Value = net.RandomColor(0);
        if (!avoidLines || !net.HasLine(net.Grid, c, r, w)) break;
      }
    }
}

void BM_FindMoves(benchmark::State& state) {
  TNet net;
  Prepare(net, true);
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
  Prepare(net, false);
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
  Prepare(net, false);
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
