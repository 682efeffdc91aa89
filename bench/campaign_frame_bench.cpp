// One frame of the campaign's screens (the update of every child and the draw submission) on the
// memory device: the map with its blinking town, a story page once complete, the gallery, the
// instructions before a level and the high scores.
// Goal: at most 1 ms of CPU a frame. The figures beside the paced run under Xvfb (bench/figures.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchData.h"
#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/MemoryDevice.h"
#include "render/uDebug.h"
#include "render/uTGA.h"
#include "screens/uCampaign.h"
#include "screens/uW_Help.h"
#include "ui/uGroup.h"
#include "ui/uW_Menu.h"

using namespace selv;
namespace fs = std::filesystem;

namespace {

// The test world's session and copy of the sample data set (with the pictures the resource
// builder makes), one player on level 5, and the root on a memory device of 800 x 600.
struct CampaignData : testworld::World {
  CampaignData() : World(benchdata::WithSampleData({.LeaveOut = {}, .ConvertPictures = false, .Seed = nullptr})) {
    if (!benchdata::AddBuilderPictures()) std::fprintf(stderr, "the builder's pictures could not all be made\n");
    LoadLanguageTable();
    DefaultGameDat();
    GameDat.PlayerCount = 1;
    GameDat.CurrentPlayer = 1;
    ResetPlayer(1);
    GameDat.Players[1].Name = "bench";
    GameDat.Players[1].Level = 5;
    SaveGameDat();
    OpenDevice(false);
    CreateInput();
    ScreenTransitions = false;
    RegisterCampaignScreens();
    RegisterHelpScreen();
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    root = new TGroup();
  }
  void Frame() {
    root->Update();
    ++FrameCounter;
    TotalTime += TimeFactor;
    MouseNextFrame();
    if (mem->BeginScene() >= 0) {
      root->Draw();
      mem->EndScene();
    }
    mem->ClearCalls();  // the device's record of calls would otherwise grow with every frame
  }
  // Opens the screen and lets its opening animations run out.
  void Open(uint8_t code, TScreenArgs args = {}) {
    for (TBasic* c = root->FirstChild; c; c = c->Next)
      if (dynamic_cast<TW_Menu*>(c)) c->Dead = true;
    root->PendingScreen = code;
    root->PendingArgs = args;
    if (code == scHistory) HistoryScene = args.HistoryScene;
    for (int i = 0; i < 900; ++i) Frame();
  }
};

CampaignData& Data() {
  static CampaignData d;
  return d;
}

void ScreenFrame(benchmark::State& state, uint8_t code, TScreenArgs args) {
  CampaignData& d = Data();
  d.Open(code, args);
  bool open = false;
  for (TBasic* c = d.root->FirstChild; c; c = c->Next) open = open || (dynamic_cast<TW_Menu*>(c) && !c->Dead);
  if (!open) {
    state.SkipWithError("the screen did not open");
    return;
  }
  for (auto _ : state) d.Frame();
}

void BM_MapFrame(benchmark::State& state) { ScreenFrame(state, scMap, {}); }
void BM_StoryFrame(benchmark::State& state) { ScreenFrame(state, scHistory, {.HistoryScene = 3}); }
void BM_GalleryFrame(benchmark::State& state) { ScreenFrame(state, scArtefacts, {}); }
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMicrosecond);
void BM_HelpFrame(benchmark::State& state) { ScreenFrame(state, scHelp, {.HelpMode = 1}); }
void BM_HiScoresFrame(benchmark::State& state) { ScreenFrame(state, scHiScores, {}); }
BENCHMARK(BM_HelpFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HiScoresFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
