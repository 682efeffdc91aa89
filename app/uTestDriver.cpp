#include "app/uTestDriver.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "game/uNet.h"
#include "game/uW_Game.h"
#include "game/uW_Stats.h"
#include "platform/dialog/Dialog.h"
#include "platform/win/Window.h"
#include "render/uTGA.h"
#include "screens/uAllMenu.h"
#include "screens/uW_Artefacts.h"
#include "screens/uW_Help.h"
#include "screens/uW_HiScores.h"
#include "screens/uW_History.h"
#include "screens/uW_Logo.h"
#include "screens/uW_MenuMap.h"
#include "screens/uSettings.h"
#include "screens/uW_ResCreator.h"
#include "ui/uGroup.h"

namespace selv {

namespace {

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string(v) != "0";
}

void Post(uint32_t msg, intptr_t lparam = 0) { plat::PostMessage({msg, 0, lparam}); }

// The automatic player: one swap as a list of steps, one step a frame.
class TAutoPlayer {
 public:
  void Frame() {
    if (!steps_.empty()) {
      Step s = steps_.front();
      steps_.erase(steps_.begin());
      if (s.msg == plat::WM_MOUSEMOVE)
        plat::ScriptMouseMove(s.x, s.y);
      else if (s.msg)
        Post(s.msg);
      return;
    }
    TW_Game* g = CurrentGame;
    if (!g || !g->Board || g->State != GameStatePlay || g->GameResult != ResultNone || StatsWindow) return;
    if (CurrentWindow != g) return;  // a dialog or the pause is on top
    TNet& net = *g->Board;
    if (net.AState != NetIdle || net.Selected) return;
    TNetMove m;
    if (net.FindMoves(false, m) == 0) return;  // the board's remedy comes after its idle ticks
    Cell(net, m.Col1, m.Row1);
    Cell(net, m.Col2, m.Row2);
    steps_.push_back({});  // a frame for the board to take the swap
  }

 private:
  struct Step {
    uint32_t msg = 0;
    int32_t x = 0, y = 0;
  };
  void Cell(const TNet& net, int32_t col, int32_t row) {
    const int32_t x = net.OriginX() + (col - 1) * TNet::kCellPixels + TNet::kCellPixels / 2;
    const int32_t y = net.OriginY() + (row - 1) * TNet::kCellPixels + TNet::kCellPixels / 2;
    steps_.push_back({plat::WM_MOUSEMOVE, x, y});
    steps_.push_back({plat::WM_LBUTTONDOWN});
    steps_.push_back({});
    steps_.push_back({plat::WM_LBUTTONUP});
    steps_.push_back({});
  }
  std::vector<Step> steps_;
};

struct TScriptLine {
  int screen = 0, opening = 0, frame = 0;
  std::string kind;
  int a = 0, b = 0;
  std::string file;  // shot
};

// The back buffer as a TGA file.
void WriteShot(const std::string& file) {
  if (!Device) return;
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  if (Device->ReadBackBuffer(px, w, h) < 0) return;
  TTgaImage img;
  CreateImage(img, static_cast<int32_t>(w), static_cast<int32_t>(h));
  for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i];
  SaveTga(file, img, 1);
}

class TScreenScript {
 public:
  explicit TScreenScript(const char* path) {
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
      std::istringstream ss(line);
      TScriptLine l;
      if (!(ss >> l.screen >> l.opening >> l.frame >> l.kind)) continue;
      if (l.kind == "shot")
        ss >> l.file;
      else
        ss >> l.a >> l.b;
      lines_.push_back(l);
    }
  }
  void Frame() {
    const void* window = nullptr;
    const int top = ScreenOnTop(&window);
    if (top != screen_ || window != window_) {
      screen_ = top;
      window_ = window;
      age_ = 0;
      if (top) ++openings_[top];
    } else {
      ++age_;
    }
    if (pendingUp_) {
      Post(plat::WM_LBUTTONUP);
      pendingUp_ = false;
    }
    if (!top) return;
    for (const TScriptLine& l : lines_) {
      if (l.screen != top || l.frame != age_ || (l.opening != 0 && l.opening != openings_[top])) continue;
      if (l.kind == "click") {
        plat::ScriptMouseMove(l.a, l.b);
        Post(plat::WM_LBUTTONDOWN);
        pendingUp_ = true;
      } else if (l.kind == "mousemove") {
        plat::ScriptMouseMove(l.a, l.b);
      } else if (l.kind == "lbuttondown") {
        Post(plat::WM_LBUTTONDOWN);
      } else if (l.kind == "lbuttonup") {
        Post(plat::WM_LBUTTONUP);
      } else if (l.kind == "keydown") {
        plat::PostMessage({plat::WM_KEYDOWN, static_cast<uintptr_t>(l.a), 0});
      } else if (l.kind == "keyup") {
        plat::PostMessage({plat::WM_KEYUP, static_cast<uintptr_t>(l.a), 0});
      } else if (l.kind == "shot") {
        WriteShot(l.file);
      } else if (l.kind == "close") {
        Post(plat::WM_CLOSE);
      }
    }
  }

 private:
  std::vector<TScriptLine> lines_;
  std::map<int, int> openings_;
  int screen_ = 0, age_ = 0;
  const void* window_ = nullptr;
  bool pendingUp_ = false;
};

}  // namespace

int ScreenOnTop(const void** window) {
  const void* w = nullptr;
  int code = 0;
  if (StatsWindow) w = StatsWindow, code = scStats;
  else if (CurrentGame) w = CurrentGame, code = scGame;
  else if (HelpWindow) w = HelpWindow, code = scHelp;
  else if (HistoryWindow) w = HistoryWindow, code = scHistory;
  else if (MapWindow) w = MapWindow, code = scMap;
  else if (ArtefactsWindow) w = ArtefactsWindow, code = scArtefacts;
  else if (HiScoresWindow) w = HiScoresWindow, code = scHiScores;
  else if (PlayerWindow) w = PlayerWindow, code = scPlayer;
  else if (OptionsWindow) w = OptionsWindow, code = scOptions;
  else if (MainMenuWindow) w = MainMenuWindow, code = scMainMenu;
  else if (LogoWindow) w = LogoWindow, code = scLogo;
  else if (ResCreatorWindow) w = ResCreatorWindow, code = scResCreator;
  if (window) *window = w;
  return code;
}

bool TestDriversWanted() { return EnvOn("SELV_AUTO_PLAYER") || std::getenv("SELV_SCREEN_SCRIPT"); }

void TestDriversAfterPresent() {
  static const std::unique_ptr<TAutoPlayer> player =
      EnvOn("SELV_AUTO_PLAYER") ? std::make_unique<TAutoPlayer>() : nullptr;
  static const std::unique_ptr<TScreenScript> script = []() -> std::unique_ptr<TScreenScript> {
    const char* p = std::getenv("SELV_SCREEN_SCRIPT");
    if (p && *p) return std::make_unique<TScreenScript>(p);
    return nullptr;
  }();
  if (player) player->Frame();
  if (script) script->Frame();
}

bool StartupDialogAcceptWanted() { return EnvOn("SELV_ACCEPT_STARTUP_DIALOG"); }

void AcceptStartupDialog() {
  namespace dlg = plat::dlg;
  dlg::TestRun run;
  run.limitSeconds = 60;
  run.steps = {
      // The first start's defaults differ from the empty options record.
      [] { return dlg::FormCaption() == std::string(TForm1::kCaption) + " *"; },
      // Desktop is chosen when the screen-mode lists are off.
      [] { return !dlg::ControlEnabled(TForm1::ModeListBox) && dlg::PressControl(TForm1::bOk); },
      [] { return dlg::OpenBoxText() == "Save changes end exit?" && dlg::AnswerOpenBox(dlg::Answer::Yes); },
  };
  if (RunStartupDialog(run) == dlg::RunResult::TimedOut)
    LogLine("Test driver: the start-up dialog was not accepted in " + std::to_string(run.limitSeconds) + " s");
}

}  // namespace selv
