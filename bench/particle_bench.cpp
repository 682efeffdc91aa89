// CPU time of one frame of the heaviest particle load: one master at its limit of 16,384 quads
// (eight full pools with axis and centre rotation), updated and gathered into its buffer on the
// memory device. Goal: at most 1 ms per frame. Beside it, the same master frozen (not updated, as
// under a panel): its gathering finds nothing changed and writes nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/BenchWindow.h"
#include "core/D3DApp.h"
#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uParticles.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

// Eight emitters of 2,048 long-lived particles with every per-particle option on; half of them
// additive, half reorder their draw order every frame.
void FillMaster(TPartMaster& m) {
  for (int i = 0; i < 8; ++i) {
    auto* e = Make<TParticles>(m);
    e->LoadFromText("Queue " + std::to_string(i % 3) + "\nBlend " + std::to_string(i % 2) +
                    "\nCount 2048\nLifeTime 600\nPartsPerStep 8\nBornRadius 0.2\nStartSpeed 0.002\n"
                    "Wind 0.0005 1\nGrav 0.00001 4.7\nUVIndex 0\nColors FFFFFFFF FFFF8000 80FF0000 00000000\n"
                    "Size 0.5 0.1 0\nEnableAxisRotate true\nAxisRotate 0 6.28 0\nEnableCenterRotate true\n"
                    "CenterRotate 0 3.14 0 0.01 0.05");
    e->BuildTables();
    e->ResetPool();
    e->EmitterX = -0.8f + 0.2f * i;
  }
}

void Setup() {
  plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  setenv("SELV_VIEWER_SOCKET", "/nonexistent/viewer.sock", 1);
  Options.Width = 800;
  Options.Height = 600;
  ScreenMetrics();
  TimeFactor = TimeFactorSq = 1;
  SetRandSeed(1);
}

void BM_ParticleMasterAtLimit(benchmark::State& state) {
  Setup();
  benchdata::BenchMemoryDevice memory;
  gfx::MemoryDevice* dev = memory.Dev();
  {
    TPartMaster m;
    FillMaster(m);
    // Warm up until every pool is full.
    for (int t = 0; t < 300; ++t) m.Update();
    for (auto _ : state) {
      dev->ClearCalls();
      m.Update();
      m.PartVisual->UpdateVertices();
    }
    state.counters["quads"] = m.PartVisual->Quads1 + m.PartVisual->Quads2;
  }
}
BENCHMARK(BM_ParticleMasterAtLimit)->Unit(benchmark::kMillisecond);

void BM_ParticleMasterFrozen(benchmark::State& state) {
  Setup();
  benchdata::BenchMemoryDevice memory;
  gfx::MemoryDevice* dev = memory.Dev();
  {
    TPartMaster m;
    FillMaster(m);
    for (int t = 0; t < 300; ++t) m.Update();
    m.PartVisual->UpdateVertices();
    for (auto _ : state) {
      dev->ClearCalls();
      m.PartVisual->UpdateVertices();
    }
    state.counters["quads"] = m.PartVisual->Quads1 + m.PartVisual->Quads2;
  }
}
BENCHMARK(BM_ParticleMasterFrozen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
