// One frame of the game screen (the update of every child and the draw submission) on the busiest
// level of the sample data set, in frames where the board swaps, falls and cascades with chip
// bursts: on the memory device (CPU time) and on OpenGL (wall time, under Xvfb). And one frame of
// the statistics panel of a won level on the memory device, once the game screen behind it is gone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/support/BenchData.h"
#include "bench/support/BenchWindow.h"
#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "game/uLevelMap.h"
#include "game/uNet.h"
#include "game/uScores.h"
#include "game/uW_Game.h"
#include "game/uW_Stats.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Window.h"
#include "render/uDebug.h"
#include "ui/uGroup.h"

using namespace selv;
namespace fs = std::filesystem;
namespace gfx = plat::gfx;

namespace {

// The test world's session and copy of the sample data set with the builder's pictures, as a
// player's folder has them, and the bench's own seed; the benchmarks make their devices and roots
// themselves.
struct BenchData : testworld::World {
  BenchData() : World(benchdata::WithSampleData({.LeaveOut = {}, .ConvertPictures = false, .Seed = "4242"})) {
    pictures = benchdata::AddBuilderPictures();
  }
  bool Ok() const { return pictures; }
  bool pictures = false;
};

// The level with the most board cells.
int32_t BusiestLevel() {
  LoadCountries();
  int32_t best = 1, cells = 0;
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    TLevelInfo info;
    TNetGrid grid;
    if (!ReadMapFile(LevelFileName(level), info, grid, 0, false)) continue;
    int32_t n = 0;
    for (int32_t c = 1; c <= info.Width; ++c)
      for (int32_t r = 1; r <= info.Height; ++r) n += grid.At(c, r).Kind != CellVoid;
    if (n > cells) cells = n, best = level;
  }
  return best;
}

// On a window every frame is presented, as the shell does: a device holds a frame's draws until
// its present.
bool Presenting = false;

void Frame(TGroup& root) {
  root.Update();
  if (Device->BeginScene() >= 0) {
    root.Draw();
    Device->EndScene();
  }
  if (Presenting) Device->Present();
  ++FrameCounter;
  TotalTime += TimeFactor;
  MouseNextFrame();
}

// On a window the game's pointer reads the system's at every mouse message; the position is set
// again after it, so that the board takes the click where it is meant.
void Click(TGroup& root, int32_t x, int32_t y) {
  MyMouse->SetPos(x, y);
  MyMouse->SetButton(plat::WM_LBUTTONDOWN);
  DispatchMouse();
  MyMouse->SetPos(x, y);
  Frame(root);
  MyMouse->SetButton(plat::WM_LBUTTONUP);
  DispatchMouse();
  MyMouse->SetPos(x, y);
  Frame(root);
}

// Plays the level on the device given, timing only the frames in which the board is busy.
void RunGameFrames(benchmark::State& state, gfx::Device* dev, bool present) {
  Device = dev;
  Presenting = present;
  CreateInput();
  ClearScreenFactories();
  RegisterGameScreen();
  DefaultGameDat();
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  GameDat.Players[1].Name = "Bench";
  GameDat.Players[1].Level = BusiestLevel();
  GameDat.Players[1].Lives = 3;
  SaveGameDat();
  static TGameRootData gameData;  // the root reads and saves the player data through it
  static TPlugIn<IRootData> rootDataPlug(UiLinks.Data, gameData);
  auto* root = new TGroup();
  root->PendingScreen = scGame;
  for (int i = 0; i < 2000 && !(CurrentGame && CurrentGame->State == GameStatePlay); ++i) Frame(*root);
  if (!CurrentGame || CurrentGame->State != GameStatePlay) {
    state.SkipWithError("the level did not start");
  } else {
    int64_t busy = 0, bursts = 0;
    for (auto _ : state) {
      TW_Game* g = CurrentGame;
      if (!g) break;
      for (int tries = 0; g->Board->AState == NetIdle; ++tries) {
        if (tries == 100) {  // never waits for ever on a board that takes no move
          state.SkipWithError("the board took no move");
          break;
        }
        state.PauseTiming();
        g->Timer->SetRemaining(g->Timer->Total);  // the clock never runs out here
        TNetMove m;
        if (g->Board->FindMoves(false, m) > 0) {
          Click(*root, g->Board->OriginX() + (m.Col1 - 1) * 40 + 20, g->Board->OriginY() + (m.Row1 - 1) * 40 + 20);
          Click(*root, g->Board->OriginX() + (m.Col2 - 1) * 40 + 20, g->Board->OriginY() + (m.Row2 - 1) * 40 + 20);
        } else {
          Frame(*root);
        }
        if (auto* mem = dynamic_cast<gfx::MemoryDevice*>(dev)) mem->ClearCalls();
        state.ResumeTiming();
      }
      if (state.error_occurred()) break;
      if (auto* mem = dynamic_cast<gfx::MemoryDevice*>(dev)) mem->ClearCalls();
      Frame(*root);
      ++busy;
      bursts += g->Particles ? g->Particles->ChildCount : 0;
    }
    state.counters["emitters/frame"] =
        benchmark::Counter(static_cast<double>(bursts) / std::max<int64_t>(busy, 1));
    state.counters["level"] = GameDat.Players[1].Level;
  }
  FreeObject(root);
  ClearScreenFactories();
  ClearTextureCache();
  Device = nullptr;
  Presenting = false;
  FreeInput();
}

// An 800x600 memory device; the caller releases it.
gfx::MemoryDevice* NewMemoryDevice() {
  gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  pp.BackBufferFormat = gfx::FMT_X8R8G8B8;
  return new gfx::MemoryDevice(pp);
}

void BM_GameFrameMemoryDevice(benchmark::State& state) {
  BenchData data;
  if (!data.Ok()) {
    state.SkipWithError("the builder's pictures could not be made");
    return;
  }
  auto* dev = NewMemoryDevice();
  RunGameFrames(state, dev, false);
  gfx::SafeRelease(dev);
}
BENCHMARK(BM_GameFrameMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_StatsPanelFrameMemoryDevice(benchmark::State& state) {
  BenchData data;
  if (!data.Ok()) {
    state.SkipWithError("the builder's pictures could not be made");
    return;
  }
  auto* dev = NewMemoryDevice();
  Device = dev;
  CreateInput();
  ClearScreenFactories();
  RegisterGameScreen();
  DefaultGameDat();
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  GameDat.Players[1].Name = "Bench";
  GameDat.Players[1].Level = 1;
  GameDat.Players[1].Lives = 3;
  SaveGameDat();
  LoadCountries();  // the level's file is named by the country catalogue
  static TGameRootData gameData;  // the root reads and saves the player data through it
  static TPlugIn<IRootData> rootDataPlug(UiLinks.Data, gameData);
  auto* root = new TGroup();
  root->PendingScreen = scGame;  // the game's texture set, as the panel has it at a level's end
  for (int i = 0; i < 2000 && !(CurrentGame && CurrentGame->State == GameStatePlay); ++i) Frame(*root);
  if (CurrentGame) CurrentGame->Dead = true;
  Frame(*root);
  LevelStats.Chips = 312;
  LevelStats.Chains = 41;
  LevelStats.Score = 18250;
  LevelStats.TotalScore = 18250;
  Make<TW_MenuStats>(*root, 1, [] {});
  for (int i = 0; i < 120; ++i) Frame(*root);  // the panel's opening animations run out
  if (!StatsWindow) {
    state.SkipWithError("the panel did not open");
  } else {
    for (auto _ : state) {
      Frame(*root);
      dev->ClearCalls();  // the device's record of calls would otherwise grow with every frame
    }
  }
  FreeObject(root);
  ClearScreenFactories();
  ClearTextureCache();
  Device = nullptr;
  FreeInput();
  gfx::SafeRelease(dev);
}
BENCHMARK(BM_StatsPanelFrameMemoryDevice)->Unit(benchmark::kMicrosecond);

void BM_GameFrameOpenGL(benchmark::State& state) {
  BenchData data;
  if (!data.Ok()) {
    state.SkipWithError("the builder's pictures could not be made");
    return;
  }
  setenv("SELV_NO_PACING", "1", 0);  // the frame's own time, without the wait for the display
  benchdata::BenchWindow window;
  if (!window.Open(state, gfx::FMT_A8R8G8B8)) return;
  RunGameFrames(state, window.Dev(), true);
}
BENCHMARK(BM_GameFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
