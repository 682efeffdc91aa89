#pragma once
// The whole program in-process: a fresh session (TGameContext) over a copy of the sample data set,
// the real root on the memory device or (for screenshots) on the OpenGL device under Xvfb, driven
// frame by frame as the shell drives it, with the mouse fed through the window-message path.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uInput.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameContext.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "game/uW_Game.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Window.h"
#include "render/uDebug.h"
#include "render/uTGA.h"
#include "tests/render/GlFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/datagen/SampleOptions.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"

namespace testworld {

using namespace selv;
namespace fs = std::filesystem;

inline fs::path SampleData() { return fs::path(SELV_BUILD_DIR) / "data"; }
inline bool HaveSampleData() { return fs::exists(SampleData() / "Levels" / "Countries.txt"); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The seed the board's colours come from in a test (the game takes them from the clock).
inline constexpr const char* kSeed = "20261215";

struct TWorldSetup {
  std::set<std::string> LeaveOut;  // entries of Textures not copied (a missing picture); a folder stays, empty
  bool ConvertPictures = false;    // the TGA pictures the resource builder makes from JPEG at the first start
  const char* Seed = kSeed;        // SELV_RANDOM_SEED while the world lives; nullptr: from the clock
};

class World {
 public:
  explicit World(TWorldSetup setup = {}) : setup_(std::move(setup)) {
    const fs::path data = SampleData(), here = dir.Path();
    for (const char* sub : {"Fonts", "Levels", "Particles", "Sound", "Texts"})
      fs::create_directory_symlink(data / sub, here / sub);
    LinkTree(data / "Textures", here / "Textures", 0);
    if (setup_.ConvertPictures)
      for (const auto& e : fs::recursive_directory_iterator(data / "Textures"))
        if (e.path().extension() == ".jpg") {
          fs::path tga = here / fs::relative(e.path(), data);
          tga.replace_extension(".tga");
          if (!fs::exists(tga) && fs::exists(tga.parent_path())) JpegToTga(e.path(), tga);
        }
    std::ofstream(here / "Options.txt", std::ios::binary) << datagen::SampleOptions();  // not a player's own
    fs::create_directory(here / "PlayerData");
    InitAllPaths();
    LoadOptions();
    Options.Width = 800;
    Options.Height = 600;
    ScreenMetrics();
    TextureFormat = FMT_A8R8G8B8;
    CapsSquareOnly = 0;
    TimeFactor = 1;
    TimeFactorSq = 1;
    FrameCounter = 0;
    TotalTime = 0;
    if (setup_.Seed) setenv("SELV_RANDOM_SEED", setup_.Seed, 1);
  }
  explicit World(const std::set<std::string>& leaveOut) : World(TWorldSetup{.LeaveOut = leaveOut, .ConvertPictures = false, .Seed = kSeed}) {}

  ~World() {
    Stop();
    if (setup_.Seed) unsetenv("SELV_RANDOM_SEED");
    if (std::getenv("SELV_SHOW_LOG")) std::fprintf(stderr, "%s", Log().c_str());
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static constexpr const char* kSeed = testworld::kSeed;

  // One player on the given level, written to Game.dat.
  static void WritePlayer(int32_t level = 1, int32_t lives = 3, uint8_t showHelp = 0) {
    LoadLanguageTable();  // the default table's names are a text of it
    DefaultGameDat();
    GameDat.PlayerCount = 1;
    GameDat.CurrentPlayer = 1;
    TPlayerRec& p = GameDat.Players[1];
    p.Name = "Tester";
    p.Level = level;
    p.Lives = lives;
    p.StartLives = lives;
    GameDat.ShowHelp = showHelp;
    GameDat.DragNDrop = 0;
    SaveGameDat();
  }

  // Replaces (or, with no bytes, removes) a file of the data copy.
  void Replace(const std::string& rel, const std::string* bytes) {
    fs::path p = fs::path(dir.Path()) / rel;
    fs::remove(p);
    if (bytes) dir.Write(rel, *bytes);
  }

  // The root on the game screen, before its first frame; gl: the OpenGL device on a window, else the
  // memory device. False when no GL window could be made.
  bool Start(bool gl = false) {
    if (!OpenDevice(gl)) return false;
    CreateInput();
    ClearScreenFactories();
    RegisterGameScreen();
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    root = new TGroup();
    root->PendingScreen = scGame;
    saveOnExit_ = true;
    return true;
  }

  // The root with its first screen, after one frame: registerScreens makes the screens under test;
  // the screens named in recorded are recorded in Asked instead of made.
  bool StartAt(const std::function<void()>& registerScreens, const std::set<uint8_t>& recorded, uint8_t screen,
               TScreenArgs args = {}, bool gl = false) {
    if (!OpenDevice(gl)) return false;
    CreateInput();
    ClearScreenFactories();
    registerScreens();
    for (uint8_t code : recorded)
      RegisterScreen(code, [this, code](TGroup&, const TScreenArgs& a) -> TW_Menu* {
        Asked.push_back({code, a});
        return nullptr;
      });
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    root = new TGroup();
    root->PendingScreen = screen;
    root->PendingArgs = args;
    if (screen == scHistory) HistoryScene = args.HistoryScene;
    Frame();
    return true;
  }

  // The shell's order at the end: the running level into the record (after Start), then the root
  // (which saves the player data).
  void Stop() {
    if (root) {
      if (saveOnExit_) SaveGameOnExit();
      FreeObject(root);
      root = nullptr;
    }
    rootDataPlug.Unplug();
    ClearScreenFactories();
    ClearTextureCache();
    if (mem) {
      Device = nullptr;
      plat::gfx::SafeRelease(mem);
    }
    glScreen.reset();
    Device = nullptr;
    CurrentWindow = nullptr;
    FreeInput();
  }

  void Frame() {
    root->Update();
    if (Device && Device->BeginScene() >= 0) {
      root->Draw();
      Device->EndScene();
    }
    if (glScreen) (void)Device->Present();
    ++FrameCounter;
    TotalTime += TimeFactor;
    MouseNextFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the test holds (at most limit).
  template <class F>
  bool RunUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  static void MouseAt(int32_t x, int32_t y) {
    MyMouse->SetPos(x, y);
    DispatchMouse();
  }
  static void Button(bool down) {
    MyMouse->SetButton(down ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP);
    DispatchMouse();
  }
  // Press and release at a pixel, a frame each.
  void Click(int32_t x, int32_t y) {
    MouseAt(x, y);
    Button(true);
    Frame();
    Button(false);
    Frame();
  }
  static void CellPixel(const TNet& net, int32_t col, int32_t row, int32_t& x, int32_t& y) {
    x = net.OriginX() + (col - 1) * 40 + 20;
    y = net.OriginY() + (row - 1) * 40 + 20;
  }

  // One swap found by the board's own move search, played by mouse in click mode: press and
  // release on the first cell, press and release on the second. False when the board offers none.
  bool PlayOneMove() {
    TW_Game* g = CurrentGame;
    if (!g || !g->Board) return false;
    TNetMove m;
    if (g->Board->FindMoves(false, m) == 0) return false;
    int32_t x, y;
    CellPixel(*g->Board, m.Col1, m.Row1, x, y);
    Click(x, y);
    CellPixel(*g->Board, m.Col2, m.Row2, x, y);
    Click(x, y);
    return true;
  }

  bool InPlay() const { return CurrentGame && CurrentGame->State == GameStatePlay; }

  // The screen the root was asked for (0 while none is pending).
  uint8_t Pending() const { return root->PendingScreen; }

  // The back buffer as an image (OpenGL device only); also written to build/screenshots/<name>.
  TTgaImage Shot(const std::string& name) {
    TTgaImage img;
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    if (!Device || Device->ReadBackBuffer(px, w, h) < 0) return img;
    CreateImage(img, static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i] | 0xFF000000u;
    fs::path out = fs::path(SELV_BUILD_DIR) / "screenshots";
    fs::create_directories(out);
    SaveTga((out / name).string(), img, 1);
    return img;
  }

  std::string Log() const { return dir.Read("Error.log"); }

  struct TAsked {
    uint8_t Code;
    TScreenArgs Args;
  };
  std::vector<TAsked> Asked;  // screens of other units the root was asked to create, in order
  uint8_t LastAsked() const { return Asked.empty() ? 0 : Asked.back().Code; }

 private:
  TGameContext context_;  // first made, last ended: the data folder below sets its paths

 public:
  testsupport::TempDataDir dir;
  plat::gfx::MemoryDevice* mem = nullptr;
  std::unique_ptr<rendertest::GlScreen> glScreen;
  TGameRootData gameData;  // the root reads and saves the player data through it
  TPlugIn<IRootData> rootDataPlug;
  TGroup* root = nullptr;

 protected:
  // The OpenGL device on a window (false when none could be made), or the memory device.
  bool OpenDevice(bool gl) {
    if (gl) {
      glScreen = std::make_unique<rendertest::GlScreen>();
      return glScreen->Open(800, 600);
    }
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    mem = new plat::gfx::MemoryDevice(pp);
    Device = mem;
    return true;
  }

 private:
  // Folders of the first level are real (so single files can be replaced), deeper ones linked;
  // the artefact folders are copied (the art picture writes its slice cache there).
  void LinkTree(const fs::path& from, const fs::path& to, int depth) {
    fs::create_directory(to);
    for (const auto& e : fs::directory_iterator(from)) {
      const std::string name = e.path().filename().string();
      const fs::path target = to / name;
      if (depth == 0 && setup_.LeaveOut.count(name)) {
        if (e.is_directory()) fs::create_directory(target);
        continue;
      }
      if (name == "Arts")
        fs::copy(e.path(), target, fs::copy_options::recursive);
      else if (e.is_directory() && depth == 0)
        LinkTree(e.path(), target, depth + 1);
      else if (e.is_directory())
        fs::create_directory_symlink(e.path(), target);
      else
        fs::create_symlink(e.path(), target);
    }
  }
  static void JpegToTga(const fs::path& jpg, const fs::path& tga) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string err;
    if (!plat::DecodeJpeg(ReadFile(jpg.string()), w, h, rgb, err)) return;
    TTgaImage img;
    CreateImage(img, w, h);
    for (int i = 0; i < w * h; ++i)
      img.Px()[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    fs::remove(tga);
    SaveTga(tga.string(), img, 1);
  }

  TWorldSetup setup_;
  bool saveOnExit_ = false;
};

}  // namespace testworld
