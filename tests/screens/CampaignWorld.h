#pragma once
// The whole program in-process: the real root over a copy of the sample data set and a player
// record, on the memory device or (for screenshots) on the OpenGL device under Xvfb, driven frame
// by frame as the shell drives it, with the mouse fed through the window-message path.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/MemoryDevice.h"
#include "render/uDebug.h"
#include "render/uTGA.h"
#include "screens/uCampaign.h"
#include "tests/render/GlFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"

namespace campaignworld {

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

class World {
 public:
  World() {
    const fs::path data = SampleData(), here = dir.Path();
    for (const char* sub : {"Fonts", "Levels", "Particles", "Sound", "Texts"})
      fs::create_directory_symlink(data / sub, here / sub);
    LinkTree(data / "Textures", here / "Textures", 0);
    // The resource builder makes these pictures from their JPEG files at the first start.
    for (const auto& e : fs::recursive_directory_iterator(data / "Textures"))
      if (e.path().extension() == ".jpg") {
        fs::path tga = here / fs::relative(e.path(), data);
        tga.replace_extension(".tga");
        if (!fs::exists(tga)) JpegToTga(e.path(), tga);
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
    TotalTime = 0;
    ScreenTransitions = false;
  }

  // Replaces (or, with no bytes, removes) a file of the data copy.
  void Replace(const std::string& rel, const std::string* bytes) {
    fs::path p = fs::path(dir.Path()) / rel;
    fs::remove(p);
    if (bytes) dir.Write(rel, *bytes);
  }

  // One player on the given level, written to Game.dat.
  static void WritePlayer(int32_t level, uint8_t showHelp = 0) {
    LoadLanguageTable();  // the default table's names are a text of it
    DefaultGameDat();
    GameDat.PlayerCount = 1;
    GameDat.CurrentPlayer = 1;
    TPlayerRec& p = GameDat.Players[1];
    p.Name = "Tester";
    p.Level = level;
    p.Lives = 3;
    p.StartLives = 3;
    GameDat.ShowHelp = showHelp;
    SaveGameDat();
  }

  // The root with its first screen; gl: the OpenGL device on a window, else the memory device.
  bool Start(uint8_t screen, TScreenArgs args = {}, bool gl = false) {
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
    RegisterCampaignScreens();
    // The screens of other units are recorded, not made.
    for (uint8_t code : {scHelp, scGame, scMainMenu})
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

  void Stop() {
    if (root) {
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
    if (std::getenv("SELV_SHOW_LOG")) std::fprintf(stderr, "%s", Log().c_str());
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

  testsupport::TempDataDir dir;
  plat::gfx::MemoryDevice* mem = nullptr;
  std::unique_ptr<rendertest::GlScreen> glScreen;
  TGroup* root = nullptr;
  TGameRootData gameData;  // the root reads and saves the player data through it
  TPlugIn<IRootData> rootDataPlug;

 private:
  // Folders of the first level are real (so single files can be replaced), deeper ones linked;
  // the artefact folders are copied.
  static void LinkTree(const fs::path& from, const fs::path& to, int depth) {
    fs::create_directory(to);
    for (const auto& e : fs::directory_iterator(from)) {
      const fs::path target = to / e.path().filename();
      if (e.path().filename() == "Arts")
        fs::copy(e.path(), target, fs::copy_options::recursive);  // the artefact picture writes its cache here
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
};

}  // namespace campaignworld
