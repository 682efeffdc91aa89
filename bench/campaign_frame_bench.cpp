// One frame of the campaign's screens (the update of every child and the draw submission) on the
// memory device: the map with its blinking town, a story page once complete, the gallery, the
// instructions before a level and the high scores.
// Goal: at most 1 ms of CPU a frame. The figures beside the paced run under Xvfb (bench/figures.sh).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameContext.h"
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

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The pictures the resource builder makes from their JPEG files at the first start.
void JpegToTga(const fs::path& jpg, const fs::path& tga) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  std::string err;
  if (!plat::DecodeJpeg(ReadFile(jpg), w, h, rgb, err)) return;
  TTgaImage img;
  CreateImage(img, w, h);
  for (int i = 0; i < w * h; ++i)
    img.Px()[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  SaveTga(tga.string(), img, 1);
}

// A copy of the sample data set with one player on level 5, the working directory while it lives,
// and the root on a memory device of 800 x 600.
struct CampaignData {
  TGameContext context;  // the session, fresh for this data set
  CampaignData() {
    setenv("SELV_VIEWER_SOCKET", "/nonexistent/viewer.sock", 1);
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string tmpl = (fs::temp_directory_path() / "selv-campaign-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    const std::string gen = std::string(SELV_BUILD_DIR) + "/bin/datagen " + dir + " > /dev/null";
    if (std::system(gen.c_str()) != 0) std::abort();
    for (const auto& e : fs::recursive_directory_iterator(fs::path(dir) / "Textures"))
      if (e.path().extension() == ".jpg") JpegToTga(e.path(), fs::path(e.path()).replace_extension(".tga"));
    fs::create_directories(fs::path(dir) / "PlayerData");
    if (chdir(dir.c_str()) != 0) std::abort();
    InitAllPaths();
    LoadOptions();
    Options.Width = 800;
    Options.Height = 600;
    ScreenMetrics();
    TextureFormat = FMT_A8R8G8B8;
    CapsSquareOnly = 0;
    TimeFactor = TimeFactorSq = 1;
    LoadLanguageTable();
    DefaultGameDat();
    GameDat.PlayerCount = 1;
    GameDat.CurrentPlayer = 1;
    ResetPlayer(1);
    GameDat.Players[1].Name = "bench";
    GameDat.Players[1].Level = 5;
    SaveGameDat();
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    device = new plat::gfx::MemoryDevice(pp);
    Device = device;
    CreateInput();
    ScreenTransitions = false;
    RegisterCampaignScreens();
    RegisterHelpScreen();
    root = new TGroup();
  }
  ~CampaignData() {
    FreeObject(root);
    ClearScreenFactories();
    ClearTextureCache();
    Device = nullptr;
    plat::gfx::SafeRelease(device);
    FreeInput();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Frame() {
    root->Update();
    ++FrameCounter;
    TotalTime += TimeFactor;
    MouseNextFrame();
    if (device->BeginScene() >= 0) {
      root->Draw();
      device->EndScene();
    }
    device->ClearCalls();  // the device's record of calls would otherwise grow with every frame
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
  std::string dir;
  plat::gfx::MemoryDevice* device = nullptr;
  TGroup* root = nullptr;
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
