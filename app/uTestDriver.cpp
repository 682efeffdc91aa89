#include "app/uTestDriver.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/uScreenScript.h"
#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "game/uInteractiveHelp.h"
#include "game/uNet.h"
#include "game/uW_Game.h"
#include "game/uW_Stats.h"
#include "platform/dialog/Dialog.h"
#include "platform/win/Window.h"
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

// The automatic player's choice among the board's moves (items included): the swap that brings
// the artefact's pieces furthest down, by the piece itself swapped down and by the chips its lines
// clear below a piece in the piece's column; then the lines lowest on the board. The first of
// equal moves in search order.
class TMoveChooser {
 public:
  explicit TMoveChooser(const TNet& net) : net_(net) {}

  std::optional<TNetMove> Choose(const std::vector<TNetMove>& moves) const {
    std::optional<TNetMove> best;
    int64_t bestScore = 0;
    for (const TNetMove& m : moves) {
      const int64_t score = Score(m);
      if (!best || score > bestScore) best = m, bestScore = score;
    }
    return best;
  }

 private:
  int64_t Score(const TNetMove& m) const {
    TNetGrid g;
    net_.CopyGrid(g);
    std::swap(g.At(m.Col1, m.Row1), g.At(m.Col2, m.Row2));
    std::vector<bool> gone(static_cast<size_t>(kGridSize * kGridSize), false);
    auto mark = [&](int32_t col, int32_t row) { gone[static_cast<size_t>((col - 1) * kGridSize + row - 1)] = true; };
    auto isGone = [&](int32_t col, int32_t row) { return gone[static_cast<size_t>((col - 1) * kGridSize + row - 1)]; };
    int64_t lineRows = 0;
    for (const auto& [col, row] : {std::pair{m.Col1, m.Row1}, std::pair{m.Col2, m.Row2}}) {
      if (g.At(col, row).Kind != CellChip) continue;
      const int32_t colour = g.At(col, row).Value;
      auto same = [&](int32_t c, int32_t r) {
        return net_.IsCell(c, r) && g.At(c, r).Kind == CellChip && g.At(c, r).Value == colour;
      };
      for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
        int32_t lo = 0, hi = 0;
        while (same(col - (lo + 1) * dc, row - (lo + 1) * dr)) ++lo;
        while (same(col + (hi + 1) * dc, row + (hi + 1) * dr)) ++hi;
        if (lo + hi + 1 < 3) continue;
        for (int32_t k = -lo; k <= hi; ++k) {
          const int32_t c = col + k * dc, r = row + k * dr;
          if (k == 0 || g.At(c, r).Lock == 0) mark(c, r), lineRows += r;
        }
      }
    }
    // How far the pieces come down: the swap itself, then one row for each cleared cell below.
    int64_t drop = 0, out = 0;
    for (const auto& [col, row] : {std::pair{m.Col1, m.Row1}, std::pair{m.Col2, m.Row2}}) {
      const int32_t other = row == m.Row1 ? m.Row2 : m.Row1;
      if (g.At(col, row).Kind == CellArt) drop += row - other;
    }
    for (int32_t col = 1; col <= net_.W(); ++col)
      for (int32_t row = 1; row <= net_.H(); ++row) {
        if (g.At(col, row).Kind != CellArt) continue;
        int32_t below = 0, floor = row;
        for (int32_t r = row + 1; r <= net_.H(); ++r) {
          if (isGone(col, r)) ++below;
          if (g.At(col, r).Kind != CellVoid) floor = r;
        }
        drop += below;
        if (below > 0 && row + below >= floor) ++out;
      }
    return drop * 1000 + out * 500 + lineRows;
  }

  const TNet& net_;
};

// The automatic player: one click at a time, a list of steps, one step a frame. Each time the
// board is idle again it looks at the selection the clicks left: with no cell selected it clicks
// one end of the chosen move; with one end of a move selected it clicks the other end (the swap);
// with another cell selected it clicks an end of the chosen move that is no neighbour of it (a new
// selection). A click that changes nothing three times (the cell under a hint bubble) rules its
// move out until the board changes.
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
    if (net.AState != NetIdle) return;
    const std::string board = BoardKey(net);
    if (board != board_) board_ = board, ruledOut_.clear(), repeats_ = 0;
    std::vector<TNetMove> moves;
    for (const TNetMove& m : net.Moves(true))
      if (!ruledOut_.count(MoveKey(m))) moves.push_back(m);
    std::optional<TCellPos> sel = net.Selected;
    std::vector<TNetMove> withSel;
    if (sel)
      for (const TNetMove& m : moves)
        if (Ends(m, *sel)) withSel.push_back(m);
    const std::optional<TNetMove> m = TMoveChooser(net).Choose(withSel.empty() ? moves : withSel);
    if (!m) {
      // The board's remedy comes after its idle ticks, but not while a hint bubble is up: its Ok.
      if (CurrentHint && CurrentHint->State == 2) ClickAt(CurrentHint->Layout.OkX, CurrentHint->Layout.OkY);
      return;
    }
    const TCellPos a{m->Col1, m->Row1}, b{m->Col2, m->Row2};
    TCellPos target = a;
    if (sel) {
      if (*sel == a)
        target = b;  // NOLINT(bugprone-branch-clone): each case of the selection is named on its own
      else if (*sel == b || !TNet::IsNeighbour(*sel, a))
        target = a;
      else
        target = b;  // a click on a neighbour of the selection would try that swap instead
    }
    const std::string click = MoveKey(*m) + "@" + std::to_string(target.Col) + "," + std::to_string(target.Row) +
                              (sel ? "/" + std::to_string(sel->Col) + "," + std::to_string(sel->Row) : "");
    repeats_ = click == lastClick_ ? repeats_ + 1 : 0;
    lastClick_ = click;
    if (repeats_ >= 3) {
      ruledOut_.insert(MoveKey(*m));
      repeats_ = 0;
      return;
    }
    Click(net, target.Col, target.Row);
  }

 private:
  struct Step {
    uint32_t msg = 0;
    int32_t x = 0, y = 0;
  };
  static bool Ends(const TNetMove& m, TCellPos c) { return c == TCellPos{m.Col1, m.Row1} || c == TCellPos{m.Col2, m.Row2}; }
  static std::string MoveKey(const TNetMove& m) {
    return std::to_string(m.Col1) + "," + std::to_string(m.Row1) + "-" + std::to_string(m.Col2) + "," +
           std::to_string(m.Row2);
  }
  static std::string BoardKey(const TNet& net) {
    std::string k;
    for (int32_t col = 1; col <= net.W(); ++col)
      for (int32_t row = 1; row <= net.H(); ++row) {
        const TNetCell& c = net.Grid.At(col, row);
        k += static_cast<char>(c.Kind);
        k += static_cast<char>(c.Value);
        k += static_cast<char>(c.Lock);
      }
    return k;
  }
  // Move, the move again once the pointer has settled, press, release; then a frame for the
  // board to take the click.
  void Click(const TNet& net, int32_t col, int32_t row) {
    ClickAt(net.OriginX() + (col - 1) * TNet::kCellPixels + TNet::kCellPixels / 2,
            net.OriginY() + (row - 1) * TNet::kCellPixels + TNet::kCellPixels / 2);
  }
  void ClickAt(int32_t x, int32_t y) {
    steps_.push_back({plat::WM_MOUSEMOVE, x, y});
    steps_.push_back({});
    steps_.push_back({plat::WM_MOUSEMOVE, x, y});
    steps_.push_back({plat::WM_LBUTTONDOWN});
    steps_.push_back({});
    steps_.push_back({plat::WM_LBUTTONUP});
    steps_.push_back({});
  }
  std::vector<Step> steps_;
  std::string board_, lastClick_;
  std::set<std::string> ruledOut_;
  int repeats_ = 0;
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
    if (!p || !*p) return nullptr;
    std::ifstream f(p, std::ios::binary);
    return std::make_unique<TScreenScript>(ParseScreenScript(std::string(std::istreambuf_iterator<char>(f), {})));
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
