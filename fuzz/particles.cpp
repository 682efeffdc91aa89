// Particle descriptions: loaded, tabled, run for a few ticks and written as quads.
#include <vector>

#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "fuzz/FuzzSupport.h"
#include "render/uParticleFile.h"
#include "render/uParticles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool metrics = [] {
    selv::Options.Width = 800;
    selv::Options.Height = 600;
    selv::ScreenMetrics();
    selv::TimeFactor = selv::TimeFactorSq = 1;
    return true;
  }();
  (void)metrics;
  fuzzsupport::WriteFile("Particles/@Fuzz.prt", data, size);
  auto* e = new selv::TParticles();
  // Read each time, not through the session's store, which keeps a path's first reading.
  const selv::TParticleDesc desc = selv::ReadParticleFile(selv::Dir + "\\Particles\\@Fuzz.prt");
  selv::LogParticleFaults(desc);
  e->LoadFromDesc(desc);
  e->BuildTables();
  e->ResetPool();
  static std::vector<selv::TColorTexVertex> quads(6 * selv::kParticlePool);
  for (int t = 0; t < 3 && !e->Dead; ++t) {
    e->Update();
    e->WriteQuads(quads.data(), selv::kParticlePool);
  }
  selv::FreeObject(e);
  fuzzsupport::EndInput();
  return 0;
}
