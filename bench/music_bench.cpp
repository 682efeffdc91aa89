// The cost of a change of music on the game thread: the sound depot over the sample data set's
// sounds on the real mixer (the dummy output driver, which still mixes), changing between the main
// menu's and the map's loops as a screen change does. Each iteration is one change; the counter
// "longest_ms" is the slowest change of the run, "longest_cpu_ms" the most CPU time the game thread
// spent on one (wall time above it is time the thread waited or was not run). A frame that changes
// the music is that much longer than the frames around it. The cases:
//   Alternate     the two loops in turn;
//   SecondLoop    the map's loop started as a loop of its own while the menu's plays, then stopped;
//   TouchedFile   the two in turn, each file touched (the same bytes, a new time) before it starts;
//   SevenMinutes  the two in turn, the menu's loop a 7-minute 16-bit stereo track at 44.1 kHz.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchData.h"
#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace selv;
namespace fs = std::filesystem;

enum Case { kAlternate, kSecondLoop, kTouchedFile, kSevenMinutes };

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The listed file of a sample in the depot's sound folder.
fs::path TrackFile(const fs::path& snd, const char* name) {
  for (const auto& e : fs::directory_iterator(snd))
    if (CompareAsciiNoCase(e.path().stem().string(), name) == 0) return e.path();
  return {};
}

// A 16-bit stereo wave of a quiet tone, seconds long, at 44.1 kHz.
void WriteLongTrack(const fs::path& file, int seconds) {
  const uint32_t frames = 44100u * static_cast<uint32_t>(seconds), bytes = frames * 4;
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "RIFF" << u32(36 + bytes) << "WAVEfmt " << u32(16) << u16(1) << u16(2) << u32(44100) << u32(44100 * 4)
      << u16(4) << u16(16) << "data" << u32(bytes);
  std::string second(44100 * 4, '\0');
  for (size_t i = 0; i < second.size(); i += 2) second[i] = static_cast<char>((i / 2) % 64);
  for (int s = 0; s < seconds; ++s) out.write(second.data(), static_cast<std::streamsize>(second.size()));
}

void BM_MusicChange(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  benchdata::WithSampleData();
  testsupport::TempDataDir dir;
  const fs::path data = fs::path(SELV_BENCH_DATA) / "Sound", sound = fs::path(dir.Path()) / "Sound";
  if (c == kTouchedFile || c == kSevenMinutes) {
    fs::copy(data, sound, fs::copy_options::recursive);
  } else {
    fs::create_directory_symlink(data, sound);
  }
  const fs::path menu = TrackFile(sound / "Snd", "Music_Menu"), map = TrackFile(sound / "Snd", "Music_Map");
  if (menu.empty() || map.empty()) {
    state.SkipWithError("the sample data set has no music loops");
    return;
  }
  if (c == kSevenMinutes) WriteLongTrack(menu, 7 * 60);
  Options.SoundEnabled = 1;
  float soundVolume = 1, musicVolume = 1;
  auto depot = std::make_unique<TSoundDepot>(soundVolume, musicVolume);
  if (!Options.SoundEnabled) {
    state.SkipWithError("no sound");
    return;
  }
  const TSample tracks[] = {TSample::Music_Menu, TSample::Music_Map};
  const fs::path files[] = {menu, map};
  double longest = 0, longestCpu = 0;
  bool played = true;
  int n = 0;
  if (c == kSecondLoop) depot->PlayMusic(TSample::Music_Menu, 1, true);
  for (auto _ : state) {
    const int next = n++ % 2;
    if (c == kTouchedFile) fs::last_write_time(files[next], fs::file_time_type::clock::now());
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    if (c == kSecondLoop) {
      if (next == 0)
        depot->PlayLoop(TSample::Music_Map);
      else
        depot->StopLoop(TSample::Music_Map);
    } else {
      depot->PlayMusic(tracks[next], 1, true);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    longest = std::max(longest, ms);
    longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu0);
    if (c == kSecondLoop) {
      if (next == 0) played = played && depot->IsLoopPlaying(TSample::Music_Map);
    } else {
      played = played && depot->MusicChannel != 0;
    }
  }
  if (!played) state.SkipWithError("the music did not play");
  state.counters["longest_ms"] = longest;
  state.counters["longest_cpu_ms"] = longestCpu;
  depot.reset();
  Options.SoundEnabled = 0;
}
BENCHMARK(BM_MusicChange)
    ->ArgName("case")
    ->Arg(kAlternate)
    ->Arg(kSecondLoop)
    ->Arg(kTouchedFile)
    ->Arg(kSevenMinutes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
