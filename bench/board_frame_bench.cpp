// One frame of the board's state machine on the largest board (32 x 32 cells, six colours):
// an idle frame with the mouse over a cell, and a whole swap played from the click to the idle
// board.
#include <benchmark/benchmark.h>

#include "bench/support/BenchBoard.h"
#include "core/uInput.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "game/uNet.h"

using namespace selv;

namespace {

// Counts the sprites as a drawing batcher would take them.
class SpriteCount : public TNetSprites {
 public:
  int64_t Sprites = 0;
  void AddChipSprite(int32_t, int32_t, int32_t, int32_t, float, float, float) override { ++Sprites; }
};

void Prepare(TNet& net) {
  benchdata::FillLargestBoard(net, true);
  net.SetScreenCurrentTest([] { return true; });
}

void PointAt(const TNet& net, TMyMouse& mouse, int32_t col, int32_t row) {
  mouse.X = net.OriginX() + (col - 1) * 40 + 20;
  mouse.Y = net.OriginY() + (row - 1) * 40 + 20;
}

void BM_IdleFrame(benchmark::State& state) {
  TNet net;
  Prepare(net);
  SpriteCount events;
  net.SetHooks({.Sprites = &events});
  TMyMouse mouse;
  MyMouse = &mouse;
  TimeFactor = 1;
  net.SetAState(NetIdle);
  int32_t col = 1;
  for (auto _ : state) {
    PointAt(net, mouse, col, 16);
    col = col % kGridSize + 1;
    net.IdleTimer = 300;  // hint glares and the remedy stay out of the measured frames
    net.StepMe();
  }
  state.counters["sprites/frame"] = benchmark::Counter(static_cast<double>(events.Sprites),
                                                       benchmark::Counter::kAvgIterations);
  MyMouse = nullptr;
}
BENCHMARK(BM_IdleFrame);

void BM_SwapToIdle(benchmark::State& state) {
  TMyMouse mouse;
  MyMouse = &mouse;
  TimeFactor = 1;
  GameDat.DragNDrop = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TNet net;
    Prepare(net);
    TNetMove m;
    const bool any = net.FindMoves(false, m) > 0;
    net.SetAState(NetIdle);
    state.ResumeTiming();
    if (!any) continue;
    PointAt(net, mouse, m.Col1, m.Row1);
    mouse.LeftDown = 1;
    mouse.LeftEvent = 1;
    net.StepMe();
    PointAt(net, mouse, m.Col2, m.Row2);
    net.StepMe();
    mouse.LeftDown = 0;
    mouse.LeftEvent = 0;
    while (net.AState != NetIdle) {
      net.StepMe();
      ++frames;
    }
  }
  state.counters["frames/swap"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  MyMouse = nullptr;
}
BENCHMARK(BM_SwapToIdle);

}  // namespace

BENCHMARK_MAIN();
