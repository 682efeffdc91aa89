// The resource builder's steps back to back on a fresh data folder (goal: at most 2 s in all; the
// longest and the mean step beside it), and one frame of every menu screen (update of every child
// and the draw submission) on the memory device: the builder once it waits for the press, the
// logo over its whole life, the main menu with its animated background, the options, the player
// list and its name window. Goal: at most 1 ms of CPU a frame.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/D3DApp.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameContext.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uDebug.h"
#include "screens/uAllMenu.h"
#include "screens/uMenuScreens.h"
#include "screens/uW_Logo.h"
#include "screens/uW_ResCreator.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

using namespace selv;
namespace fs = std::filesystem;

namespace {

// A fresh sample data set (no derived textures) in a temporary folder, as the working directory,
// with a memory device of 800 x 600.
struct MenuData {
  TGameContext context;  // the session, fresh for this data set
  MenuData() {
    plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
    setenv("SELV_VIEWER_SOCKET", "/nonexistent/viewer.sock", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string tmpl = (fs::temp_directory_path() / "selv-menus-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    const std::string gen = std::string(SELV_BUILD_DIR) + "/bin/datagen " + dir + "/data > /dev/null";
    if (std::system(gen.c_str()) != 0) std::abort();
    fs::copy(dir + "/data/Textures", dir + "/pristine", fs::copy_options::recursive);
    if (chdir((dir + "/data").c_str()) != 0) std::abort();
    InitAllPaths();
    LoadOptions();
    Options.Width = 800;
    Options.Height = 600;
    ScreenMetrics();
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    obj = new plat::gfx::MemoryObject();
    obj->CreateDevice(nullptr, pp, device);
    Device = device;
    TextureFormat = FMT_A8R8G8B8;
    MyMouse = &mouse;
    RegisterMenuScreens();
    static TGameRootData gameData;  // the root reads and saves the player data through it
    static TPlugIn<IRootData> rootDataPlug(UiLinks.Data, gameData);
    root = new TGroup();
    root->Update();
    UiLinks.Cursor.Reset();  // no system pointer to read
  }
  ~MenuData() {
    if (std::getenv("SELV_BENCH_LOG")) std::system(("tail -c 3000 " + dir + "/data/Error.log >&2").c_str());
    FreeObject(root);
    ClearTextureCache();
    Device = nullptr;
    plat::gfx::SafeRelease(device);
    plat::gfx::SafeRelease(obj);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Frame() {
    root->Update();
    ++FrameCounter;
    mouse.NextFrame();
    (void)Device->BeginScene();
    root->Draw();
    (void)Device->EndScene();
    // The device's record of calls would otherwise grow with every frame.
    if (auto* mem = dynamic_cast<plat::gfx::MemoryDevice*>(device)) mem->ClearCalls();
  }
  // Opens the screen in place of the open ones and lets its opening animations run out.
  void Open(uint8_t code, int frames = 120) {
    for (TBasic* c = root->FirstChild; c; c = c->Next)
      if (dynamic_cast<TW_Menu*>(c)) c->Dead = true;
    root->PendingScreen = code;
    for (int i = 0; i < frames; ++i) Frame();
  }
  // The textures folder as the generator wrote it.
  void FreshTextures() {
    fs::remove_all(dir + "/data/Textures");
    fs::copy(dir + "/pristine", dir + "/data/Textures", fs::copy_options::recursive);
  }
  std::string dir;
  plat::gfx::Object* obj = nullptr;
  plat::gfx::Device* device = nullptr;
  TMyMouse mouse;
  TGroup* root = nullptr;
};

MenuData& Data() {
  static MenuData d;
  return d;
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void BM_ResCreatorAllSteps(benchmark::State& state) {
  MenuData& d = Data();
  int steps = 0;
  double longest = 0, all = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.FreshTextures();
    auto* b = Make<TW_ResCreator>(*d.root);
    state.ResumeTiming();
    steps = 0;
    for (;;) {
      const double t0 = ThreadSeconds();
      const bool built = b->WorkStep();
      const double t = ThreadSeconds() - t0;
      if (!built) break;
      ++steps;
      longest = std::max(longest, t);
      all += t;
    }
    state.PauseTiming();
    b->Dead = true;
    d.root->Update();
    state.ResumeTiming();
  }
  state.counters["steps"] = steps;
  // CPU time of this thread, in milliseconds.
  state.counters["longest_step_ms"] = longest * 1e3;
  state.counters["mean_step_ms"] = steps ? all * 1e3 / (steps * static_cast<double>(state.iterations())) : 0;
}
BENCHMARK(BM_ResCreatorAllSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The builder once nothing is left to build: it waits for the press on its bar.
void BM_ResCreatorWaitFrame(benchmark::State& state) {
  MenuData& d = Data();
  d.Open(scResCreator, 2);
  for (int i = 0; i < 1000 && ResCreatorWindow && ResCreatorWindow->State == 1; ++i) d.Frame();
  if (!ResCreatorWindow || ResCreatorWindow->State != 2) {
    state.SkipWithError("the builder does not wait");
    return;
  }
  for (auto _ : state) d.Frame();
}
BENCHMARK(BM_ResCreatorWaitFrame)->Unit(benchmark::kMicrosecond);

// The logo's whole life (fade-in, glint, fade-out), opened again whenever it hands over.
void BM_LogoFrame(benchmark::State& state) {
  MenuData& d = Data();
  d.Open(scLogo, 2);
  for (auto _ : state) {
    if (!LogoWindow) {
      state.PauseTiming();
      d.Open(scLogo, 2);
      state.ResumeTiming();
    }
    d.Frame();
  }
}
BENCHMARK(BM_LogoFrame)->Unit(benchmark::kMicrosecond);

void ScreenFrame(benchmark::State& state, uint8_t code, bool (*open)()) {
  MenuData& d = Data();
  d.Open(code);
  if (!open()) {
    state.SkipWithError("the screen did not open");
    return;
  }
  TimeFactor = 1;
  for (auto _ : state) d.Frame();
}

// CPU time of this thread: the audio library mixes the menu music on a thread of its own.
void BM_MainMenuFrame(benchmark::State& state) {
  ScreenFrame(state, scMainMenu, [] { return MainMenuWindow != nullptr; });
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);
void BM_OptionsFrame(benchmark::State& state) {
  ScreenFrame(state, scOptions, [] { return OptionsWindow != nullptr; });
}
BENCHMARK(BM_OptionsFrame)->Unit(benchmark::kMicrosecond);
void BM_PlayerFrame(benchmark::State& state) {
  ScreenFrame(state, scPlayer, [] { return PlayerWindow != nullptr; });
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

// The name window over the player list, as New opens it.
void BM_NameWindowFrame(benchmark::State& state) {
  MenuData& d = Data();
  d.Open(scPlayer);
  if (PlayerWindow) PlayerWindow->NewPlayer();
  for (int i = 0; i < 120; ++i) d.Frame();
  if (!NewNameWindow) {
    state.SkipWithError("the name window did not open");
    return;
  }
  for (auto _ : state) d.Frame();
}
BENCHMARK(BM_NameWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
