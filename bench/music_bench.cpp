// The cost of a change of music on the game thread: the sound depot over the sample data set's
// sounds on the real mixer (the dummy output driver, which still mixes), changing between the main
// menu's and the map's loops as a screen change does. Each iteration is one change; the counter
// "longest_ms" is the slowest change of the run. A frame that changes the music is that much longer
// than the frames around it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "core/uOptions.h"
#include "core/uSound.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace selv;

void BM_MusicChange(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testsupport::TempDataDir dir;
  std::filesystem::create_directory_symlink(std::filesystem::path(SELV_BENCH_DATA) / "Sound", dir.Path() + "/Sound");
  Options.SoundEnabled = 1;
  float sound = 1, music = 1;
  auto depot = std::make_unique<TSoundDepot>(sound, music);
  if (!Options.SoundEnabled) {
    state.SkipWithError("no sound");
    return;
  }
  const TSample tracks[] = {TSample::Music_Menu, TSample::Music_Map};
  double longest = 0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    depot->PlayMusic(tracks[n++ % 2], 1, true);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    longest = std::max(longest, ms);
  }
  if (!depot->MusicChannel) state.SkipWithError("the music did not play");
  state.counters["longest_ms"] = longest;
  depot.reset();
  Options.SoundEnabled = 0;
}
BENCHMARK(BM_MusicChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
