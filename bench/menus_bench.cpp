// The resource builder's steps back to back on a fresh data folder (goal: at most 2 s in all), and
// one main-menu frame with its animated background, update and draw submission on the memory
// device (goal: at most 0.5 ms of CPU).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/D3DApp.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uDebug.h"
#include "screens/uAllMenu.h"
#include "screens/uMenuScreens.h"
#include "screens/uW_ResCreator.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

using namespace selv;
namespace fs = std::filesystem;

namespace {

// A fresh sample data set (no derived textures) in a temporary folder, as the working directory,
// with a memory device of 800 x 600.
struct MenuData {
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
    root = new TGroup();
    root->Update();
    SetCursorService(nullptr);  // no system pointer to read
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

void BM_ResCreatorAllSteps(benchmark::State& state) {
  MenuData& d = Data();
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.FreshTextures();
    auto* b = Make<TW_ResCreator>(*d.root);
    state.ResumeTiming();
    steps = 0;
    while (b->WorkStep()) ++steps;
    state.PauseTiming();
    b->Dead = true;
    d.root->Update();
    state.ResumeTiming();
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_ResCreatorAllSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MainMenuFrame(benchmark::State& state) {
  MenuData& d = Data();
  if (!MainMenuWindow) {
    if (ResCreatorWindow) ResCreatorWindow->Dead = true;
    d.root->PendingScreen = scMainMenu;
    for (int i = 0; i < 120; ++i) d.root->Update();  // the bubbles and the light under way
  }
  TimeFactor = 1;
  for (auto _ : state) {
    d.root->Update();
    ++FrameCounter;
    d.mouse.NextFrame();
    (void)Device->BeginScene();
    d.root->Draw();
    (void)Device->EndScene();
  }
}
// CPU time of this thread: the audio library mixes the menu music on a thread of its own.
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
