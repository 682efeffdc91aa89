#pragma once
// The whole program in-process on the memory device: the real root over a copy of the sample
// data set and a player record, driven frame by frame as the shell drives it, with the mouse fed
// through the window-message path.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "game/uW_Game.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Window.h"
#include "render/uDebug.h"
#include "tests/render/GlFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"

namespace gameworld {

using namespace selv;

inline std::filesystem::path SampleData() { return std::filesystem::path(SELV_BUILD_DIR) / "data"; }
inline bool HaveSampleData() { return std::filesystem::exists(SampleData() / "Levels" / "Countries.txt"); }

class World {
 public:
  // leaveOut: entries of Textures not linked in (a missing picture); a Countries folder left out
  // is still there, empty.
  explicit World(const std::set<std::string>& leaveOut = {}) {
    namespace fs = std::filesystem;
    const fs::path data = SampleData(), here = dir.Path();
    for (const char* sub : {"Fonts", "Levels", "Particles", "Sound", "Texts"})
      fs::create_directory_symlink(data / sub, here / sub);
    fs::create_directory(here / "Textures");
    for (const auto& e : fs::directory_iterator(data / "Textures")) {
      const std::string name = e.path().filename().string();
      if (leaveOut.count(name)) {
        if (e.is_directory()) fs::create_directory(here / "Textures" / name);
        continue;
      }
      if (name == "Arts")  // the art picture writes its slice cache there
        fs::copy(e.path(), here / "Textures" / name, fs::copy_options::recursive);
      else if (e.is_directory())
        fs::create_directory_symlink(e.path(), here / "Textures" / name);
      else
        fs::create_symlink(e.path(), here / "Textures" / name);
    }
    fs::copy_file(data / "Options.txt", here / "Options.txt");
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
    // The board's colours come from the clock in a game; here from a fixed seed.
    setenv("SELV_RANDOM_SEED", kSeed, 1);
  }

  // A player on level 1 with three lives, written to Game.dat.
  static void WritePlayer(int32_t level = 1, int32_t lives = 3) {
    DefaultGameDat();
    GameDat.PlayerCount = 1;
    GameDat.CurrentPlayer = 1;
    TPlayerRec& p = GameDat.Players[1];
    p.Name = "Tester";
    p.Level = level;
    p.Lives = lives;
    p.StartLives = lives;
    GameDat.DragNDrop = 0;
    SaveGameDat();
  }

  // gl: the OpenGL device on a window (under Xvfb), else the memory device. False when no GL
  // window could be made.
  bool Start(bool gl = false) {
    if (gl) {
      glScreen = std::make_unique<rendertest::GlScreen>();
      if (!glScreen->Open(800, 600)) return false;
    } else {
      plat::gfx::PresentParams pp;
      pp.BackBufferWidth = 800;
      pp.BackBufferHeight = 600;
      pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
      mem = new plat::gfx::MemoryDevice(pp);
      Device = mem;
    }
    CreateInput();
    ClearScreenFactories();
    RegisterGameScreen();
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    root = new TGroup();
    root->PendingScreen = scGame;
    return true;
  }

  void Stop() {
    if (root) {
      // The shell's order at the end: the running level into the record, then the root (which
      // saves the player data).
      SaveGameOnExit();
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

  ~World() {
    Stop();
    unsetenv("SELV_RANDOM_SEED");
  }
  static constexpr const char* kSeed = "20261215";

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
    MouseAt(x, y);
    Button(true);
    Frame();
    Button(false);
    Frame();
    CellPixel(*g->Board, m.Col2, m.Row2, x, y);
    MouseAt(x, y);
    Button(true);
    Frame();
    Button(false);
    Frame();
    return true;
  }

  bool InPlay() const { return CurrentGame && CurrentGame->State == GameStatePlay; }

  testsupport::TempDataDir dir;
  plat::gfx::MemoryDevice* mem = nullptr;
  std::unique_ptr<rendertest::GlScreen> glScreen;
  TGroup* root = nullptr;
  TGameRootData gameData;  // the root reads and saves the player data through it
  TPlugIn<IRootData> rootDataPlug;
};

}  // namespace gameworld
