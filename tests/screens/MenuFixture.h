#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fstream>
#include <sstream>

#include "core/D3DApp.h"
#include "core/uApp.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "game/uGameContext.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/win/Window.h"
#include "screens/uMenuScreens.h"
#include "screens/uW_ResCreator.h"
#include "tests/render/RenderFixtures.h"
#include "ui/uGroup.h"
#include "tools/datagen/SampleOptions.h"
#include "ui/uRootServices.h"

// The real root over a copy of the sample data set, on the memory device, with a frame driver,
// keys and mouse presses as the shell delivers them.
namespace menutest {

namespace fs = std::filesystem;

// One copy of the sample data set for the whole program, removed when the program ends.
struct TSharedData {
  std::string Dir;
  TSharedData() {
    std::string tmpl = (fs::temp_directory_path() / "selv-menus-XXXXXX").string();
    Dir = mkdtemp(tmpl.data());
    fs::copy(std::string(SELV_BUILD_DIR) + "/data", Dir, fs::copy_options::recursive);
    fs::remove(Dir + "/PlayerData/Game.dat");
    std::ofstream(Dir + "/Options.txt", std::ios::binary | std::ios::trunc) << datagen::SampleOptions();
  }
  ~TSharedData() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

inline const std::string& SharedData() {
  static TSharedData data;
  return data.Dir;
}

class MenuRun {
  selv::TGameContext context_;  // a fresh session for each run, ended after the root

 public:
  explicit MenuRun(bool buildFirst = true) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(SharedData().c_str()) != 0) std::abort();
    selv::InitAllPaths();
    selv::LoadOptions();
    selv::ScreenMetrics();
    fs::remove(SharedData() + "/PlayerData/Game.dat");
    fs::remove(SharedData() + "/Error.log");
    selv::TimeFactor = 1;
    selv::FrameCounter = 0;
    selv::MyMouse = &Mouse;
    selv::KeySet.Clear();
    selv::ClearScreenFactories();
    selv::RegisterMenuScreens();
    rootDataPlug = selv::TPlugIn<selv::IRootData>(selv::UiLinks.Data, GameData);
    Root = new selv::TGroup();
    if (buildFirst) NoSystemPointer();
  }
  // The first frame: the builder and the cursor object exist.
  void NoSystemPointer() {
    Frames(1);
  }
  ~MenuRun() {
    selv::FreeObject(Root);
    rootDataPlug.Unplug();
    selv::ClearScreenFactories();
    selv::CurrentWindow = nullptr;
    selv::MyMouse = nullptr;
    selv::KeySet.Clear();
    selv::AppCommand = 0;
    selv::ForcedQuit = 0;
    if (chdir(old_.c_str()) != 0) {
    }
    selv::InitAllPaths();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Root->Update();
      ++selv::FrameCounter;
      selv::MouseNextFrame();  // a held release is dispatched, as the shell's frame does
    }
  }
  void Key(uint16_t key, int frames = 12) {
    selv::KeySet.Clear();
    selv::KeySet.Include(key);
    Root->HandleKey(key);
    selv::KeySet.Clear();
    Frames(frames);
  }
  void Move(int x, int y) {
    Mouse.SetPos(x, y);
    selv::DispatchMouse();
  }
  // A left press and release at the pixel, as two button messages of the shell.
  void Click(int x, int y, int frames = 12) {
    Move(x, y);
    Mouse.SetButton(plat::WM_LBUTTONDOWN);
    selv::DispatchMouse();
    Frames(1);
    Mouse.SetButton(plat::WM_LBUTTONUP);
    selv::DispatchMouse();
    Frames(frames);
  }
  std::string Log() const {
    std::ifstream f(SharedData() + "/Error.log", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The live objects of a kind in the tree.
  template <class T>
  int Count() const {
    int count = 0;
    selv::TBasic* n = Root;
    while (Root->NextInTree(n))
      if (dynamic_cast<T*>(n) && !n->Dead) ++count;
    return count;
  }
  // Mouse messages at the pixel, each dispatched as it arrives: d press, u release, m a move one
  // pixel on; '|' ends a frame.
  void Script(const std::string& script, int x, int y) {
    Move(x, y);
    for (char c : script) {
      if (c == '|') {
        Frames(1);
        continue;
      }
      if (c == 'm') Mouse.SetPos(++x, y);
      else Mouse.SetButton(c == 'd' ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP);
      selv::DispatchMouse();
    }
  }
  template <class T>
  T* Find() const {
    T* found = nullptr;
    selv::TBasic* n = Root;
    while (Root->NextInTree(n))
      if (auto* t = dynamic_cast<T*>(n)) found = t;
    return found;
  }

  rendertest::RenderEnv Env{800, 600};
  selv::TMyMouse Mouse;
  selv::TGroup* Root = nullptr;
  selv::TGameRootData GameData;
  selv::TPlugIn<selv::IRootData> rootDataPlug;

 private:
  std::string old_;
};

}  // namespace menutest
