#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "core/uInput.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "game/uNet.h"
#include "platform/win/Sys.h"
#include "tests/game/NetTestBoard.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using namespace nettest;

namespace {

std::string Join(const std::vector<std::string>& v, const char* sep = "; ") {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? sep : "") + v[i];
  return s;
}

// An animation object that ends as the real ones do: swap, fall and refused-swap flights in the
// first update that finds the board idle; drag chips when told to.
class TestFly : public TFly {
 public:
  TNet* Board = nullptr;
  void Update() override {
    TFly::Update();
    if (Kind == FlyDrag || Board->AState != NetIdle) return;
    Dead = true;
    if (Board->Grid.At(Col, Row).Fly == this) Board->Grid.At(Col, Row).Fly = nullptr;
  }
};

// Records the side effects of the rules and of the input; the input hooks answer as the tests say.
class InputRecorder : public Recorder,
                      public TNetFrames,
                      public TNetHints,
                      public TNetTools,
                      public TNetLevel {
 public:
  bool HintShown = false, OverHint = false, Hammer = false, ArtDone = false;
  std::optional<TBonusKind> BonusSlot;

  TFly* Make(TFlyKind kind, int32_t col, int32_t row) {
    auto* f = selv::Make<TestFly>(*Board);
    f->Board = Board;
    f->Kind = kind;
    f->Col = col;
    f->Row = row;
    f->Serial = static_cast<uint32_t>(++Board->FlyCounter);
    Board->CellCenter(col, row, f->X, f->Y);
    return f;
  }
  TFly* AddFallChip(int32_t col, int32_t from, int32_t to, bool above) override {
    Log.push_back("fall " + std::to_string(col) + " " + std::to_string(from) + "->" + std::to_string(to) +
                  (above ? " new" : ""));
    TFly* f = Make(FlyFall, col, to);
    f->FromAbove = above;
    return f;
  }
  TFly* AddFlyChip(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
    Log.push_back("fly " + At(c1, r1) + "->" + At(c2, r2));
    return Make(FlySwap, c2, r2);
  }
  TFly* AddInvalidChip(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
    Log.push_back("invalid " + At(c1, r1) + "->" + At(c2, r2));
    return Make(FlyInvalid, c1, r1);
  }
  TFly* AddDragChip(int32_t col, int32_t row) override {
    Log.push_back("drag " + At(col, row));
    return Make(FlyDrag, col, row);
  }
  TFly* AddStartChip(int32_t col, int32_t from, int32_t to, float delay, float duration) override {
    std::ostringstream o;
    o << "start " << col << " " << from << "->" << to << " after " << delay << " for " << duration;
    Log.push_back(o.str());
    TFly* f = Make(FlyStart, col, to);
    f->Delay = delay;
    f->Countdown = duration;
    return f;
  }
  void CreateBoardParticles() override { Log.push_back("particles"); }
  void SweepBurst(int32_t col, int32_t row) override { Log.push_back("sweep " + At(col, row)); }
  void DragDropped(TFly* f) override { Log.push_back("drop " + At(f->Col, f->Row)); }
  void AddGlare(int32_t col, int32_t row, bool hint) override {
    Log.push_back(std::string(hint ? "hint glare " : "glare ") + At(col, row));
  }
  void ShowErrorHint(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
    Log.push_back("error hint " + At(c1, r1) + " " + At(c2, r2));
  }
  bool HintOnScreen() override { return HintShown; }
  bool MouseOverHint() override { return OverHint; }
  std::optional<TBonusKind> HoveredBonusSlot() override { return BonusSlot; }
  bool HammerOut() override { return Hammer; }
  bool HammerCanStrike() override {
    int32_t col, row;
    Board->ScreenToCell(MyMouse->X, MyMouse->Y, col, row);
    return Board->CanStrikeAt(col, row);
  }
  void HammerUsed() override {
    Hammer = false;
    Log.push_back("hammer used");
  }
  std::function<void()> OnPaintDone;
  void FinishPaintChips() override {
    Log.push_back("paint done");
    if (OnPaintDone) OnPaintDone();
  }
  bool AllArtCollected() override { return ArtDone; }
  void WinLevel() override { Log.push_back("win"); }
};

// The sprite lists of the last RebuildSprites, art slices among them in call order; the
// batcher's creation and hidden slices go to the events' log.
class SpriteList : public TNetSprites, public TNetSlices {
 public:
  std::vector<std::string> Sprites;
  std::vector<std::string>* Log = nullptr;
  void CreateVisNet(int32_t x, int32_t y) override { Log->push_back("visnet " + std::to_string(x) + "," + std::to_string(y)); }
  void HideSlice(int32_t col, int32_t row, int32_t piece) override {
    Log->push_back("hide slice " + At(col, row) + " " + std::to_string(piece));
  }
  void ClearSprites() override { Sprites.clear(); }
  void AddChipSprite(int32_t col, int32_t row, int32_t colour, int32_t locks, float, float, float alpha) override {
    std::ostringstream o;
    o << "chip " << At(col, row) << " " << colour << (locks ? "/" + std::to_string(locks) : "") << " a" << alpha;
    Sprites.push_back(o.str());
  }
  void AddBonusSprite(int32_t col, int32_t row, int32_t kind, float, float, float alpha) override {
    std::ostringstream o;
    o << "bonus " << At(col, row) << " " << kind << " a" << alpha;
    Sprites.push_back(o.str());
  }
  void MoveSlice(int32_t col, int32_t row, int32_t piece, float, float, float alpha) override {
    std::ostringstream o;
    o << "slice " << At(col, row) << " " << piece << " a" << alpha;
    Sprites.push_back(o.str());
  }
};

size_t Count(const InputRecorder& rec, const std::string& prefix) { return rec.Only(prefix).size(); }

enum Btn { None, Press, Hold, Release };

// A board on the game screen with a scripted mouse. Cells are placed with the board geometry:
// 40-pixel cells centred on pixel (548, 253).
struct Board {
  TNet& net = *new TNet;
  InputRecorder rec;
  SpriteList sprites;
  TMyMouse mouse;
  bool current = true;
  TMyMouse* savedMouse = MyMouse;
  uint8_t savedDrag = GameDat.DragNDrop;
  float savedFactor = TimeFactor;

  explicit Board(const std::vector<std::string>& rows, uint8_t drag = 0, const std::vector<int32_t>& colors = {9}) {
    SetBoard(net, rows, colors);
    rec.Board = &net;
    sprites.Log = &rec.Log;
    TNetHooks hooks = HooksOf(rec);
    hooks.Sprites = &sprites;
    hooks.Slices = &sprites;
    net.SetHooks(hooks);
    net.SetScreenCurrentTest([this] { return current; });
    net.SetAState(NetIdle);
    MyMouse = &mouse;
    GameDat.DragNDrop = drag;
    TimeFactor = 1;
    SetRandSeed(7);
  }
  ~Board() {
    FreeObject(&net);
    MyMouse = savedMouse;
    GameDat.DragNDrop = savedDrag;
    TimeFactor = savedFactor;
  }
  // The mouse over the centre of a cell (col 0: off the board, left of it).
  void Point(int32_t col, int32_t row) {
    mouse.X = col == 0 ? 10 : net.OriginX() + (col - 1) * 40 + 20;
    mouse.Y = col == 0 ? 10 : net.OriginY() + (row - 1) * 40 + 20;
  }
  // One frame with the mouse at (col, row) doing b.
  void Frame(int32_t col, int32_t row, Btn b) {
    Point(col, row);
    mouse.LeftEvent = b == Press ? 1 : b == Release ? 2 : 0;
    mouse.LeftDown = b == Press || b == Hold;
    net.Update();
    mouse.ClearEvents();
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) net.Update();
  }
  // Frames until the board is idle again (at most limit); the number taken.
  int ToIdle(int limit = 2000) {
    int n = 0;
    while (net.AState != NetIdle && n < limit) {
      net.Update();
      ++n;
    }
    return n;
  }
  std::string Sel() const { return net.Selected ? At(net.Selected->Col, net.Selected->Row) : "-"; }
  std::string Hover() const { return net.Hovered ? At(net.Hovered->Col, net.Hovered->Row) : "-"; }
  int FlyCells() const {
    int n = 0;
    for (int32_t c = 1; c <= net.W(); ++c)
      for (int32_t r = 1; r <= net.H(); ++r) n += net.Grid.At(c, r).Fly != nullptr;
    return n;
  }
};

// Cells: (2,1)<->(2,2) makes 1 1 1 in row 1; (1,1)<->(1,2) makes nothing; (3,2) and (4,2) hold
// the same colour; (4,3) is locked; (4,1) is a wall.
const std::vector<std::string> kBoard = {"1 2 1 W", "3 1 4 4", "5 6 7 8X"};

struct Step {
  int32_t col, row;
  Btn btn;
  const char* sel;    // selected cell after the frame, "-" none
  const char* hover;  // hovered cell
  TNetState state;
  const char* log;    // side effects of the frame, hover and selection frames left out
};

std::string FrameLog(const InputRecorder& rec, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < rec.Log.size(); ++i)
    if (rec.Log[i].rfind("glare", 0) != 0) out.push_back(rec.Log[i]);
  return Join(out);
}

void RunScript(Board& b, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + " at " + At(s.col, s.row));
    const size_t from = b.rec.Log.size();
    b.Frame(s.col, s.row, s.btn);
    EXPECT_EQ(b.Sel(), s.sel);
    EXPECT_EQ(b.Hover(), s.hover);
    EXPECT_EQ(b.net.AState, s.state);
    EXPECT_EQ(FrameLog(b.rec, from), s.log);
  }
}

}  // namespace

TEST(NetInput, ScreenToCellFollowsTheBoardGeometry) {
  Board b({"1 2 3", "4 5 6"});  // 3 x 2: top-left pixel (488, 213)
  struct Case {
    int32_t x, y, col, row;
  } cases[] = {
      {488, 213, 1, 1}, {527, 252, 1, 1}, {528, 213, 2, 1}, {607, 292, 3, 2},
      {608, 293, 4, 3},   // not clipped to the board
      {487, 220, -1, 1},  // left of it
      {500, 212, 1, -1},  // above it
  };
  for (const Case& c : cases) {
    int32_t col = 0, row = 0;
    b.net.ScreenToCell(c.x, c.y, col, row);
    EXPECT_EQ(At(col, row), At(c.col, c.row)) << c.x << "," << c.y;
  }
}

TEST(NetInput, ClickModeScripts) {
  struct Script {
    const char* name;
    std::vector<Step> steps;
    const char* board;  // afterwards
  } scripts[] = {
      {"click selects, a click on a cell that is no neighbour selects that one",
       {{1, 1, None, "-", "1,1", NetIdle, ""},
        {1, 1, Press, "1,1", "-", NetIdle, "sample 12"},
        {1, 1, Release, "1,1", "-", NetIdle, ""},
        {3, 3, None, "1,1", "3,3", NetIdle, ""},
        {3, 3, Press, "3,3", "-", NetIdle, "sample 12"},
        {3, 3, Release, "3,3", "-", NetIdle, ""},
        // a locked neighbour neither swaps nor hovers; a wall clears the hover
        {4, 3, Press, "3,3", "-", NetIdle, ""},
        {4, 3, Release, "3,3", "-", NetIdle, ""},
        {2, 3, None, "3,3", "2,3", NetIdle, ""},
        {4, 1, None, "3,3", "-", NetIdle, ""},
        {0, 0, Press, "3,3", "-", NetIdle, ""}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X"},
      {"click on a neighbour swaps",
       {{2, 2, Press, "2,2", "-", NetIdle, "sample 12"},
        {2, 2, Release, "2,2", "-", NetIdle, ""},
        {2, 1, None, "2,2", "2,1", NetIdle, ""},
        {2, 1, Press, "-", "-", NetSwap, "sample 13; fly 2,2->2,1; fly 2,1->2,2"}},
       "1 1 1 W / 3 2 4 4 / 5 6 7 8X"},
      {"the held button carried onto a neighbour swaps without a release",
       {{2, 2, Press, "2,2", "-", NetIdle, "sample 12"},
        {2, 2, Hold, "2,2", "-", NetIdle, ""},
        {2, 1, Hold, "-", "-", NetSwap, "sample 13; fly 2,2->2,1; fly 2,1->2,2"}},
       "1 1 1 W / 3 2 4 4 / 5 6 7 8X"},
      {"a held button that moves onto a cell farther away only hovers",
       {{2, 2, Press, "2,2", "-", NetIdle, "sample 12"},
        {3, 1, Hold, "2,2", "3,1", NetIdle, ""},
        {3, 1, Release, "2,2", "3,1", NetIdle, ""}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X"},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    Board b(kBoard);
    RunScript(b, s.steps);
    EXPECT_EQ(BoardText(b.net), s.board);
  }
}

TEST(NetInput, DragModeScripts) {
  struct Script {
    const char* name;
    std::vector<Step> steps;
    const char* board;
    int32_t returnTicks;  // ticks of NetDragReturn after the script, 0 when not in it
  } scripts[] = {
      {"a drop on a neighbour swaps",
       {{2, 2, Press, "2,2", "-", NetIdle, "drag 2,2; sample 12"},
        {2, 1, Hold, "2,2", "2,1", NetIdle, ""},
        {2, 1, Release, "-", "-", NetSwap, "sample 13; fly 2,2->2,1; fly 2,1->2,2"}},
       "1 1 1 W / 3 2 4 4 / 5 6 7 8X", 0},
      {"a drop on the chip's own cell sends it back",
       {{1, 1, Press, "1,1", "-", NetIdle, "drag 1,1; sample 12"},
        {1, 1, Release, "1,1", "-", NetDragReturn, "drop 1,1"}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 10},
      {"a drop on a locked neighbour sends it back",
       {{3, 3, Press, "3,3", "-", NetIdle, "drag 3,3; sample 12"},
        {4, 3, Hold, "3,3", "-", NetIdle, ""},
        {4, 3, Release, "3,3", "-", NetDragReturn, "drop 3,3"}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 10},
      {"a chip dragged onto a wall flies back before the release",
       {{3, 1, Press, "3,1", "-", NetIdle, "drag 3,1; sample 12"},
        {4, 1, Hold, "3,1", "-", NetDragReturn, "drop 3,1"}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 10},
      {"a chip dragged off the board flies back",
       {{1, 3, Press, "1,3", "-", NetIdle, "drag 1,3; sample 12"}, {0, 0, Hold, "1,3", "-", NetDragReturn, "drop 1,3"}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 10},
      {"a locked chip is not lifted, nor selected by a release over it",
       {{4, 3, Press, "-", "-", NetIdle, ""}, {4, 3, Release, "-", "-", NetIdle, ""}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 0},
      {"a release with nothing lifted selects",
       {{0, 0, Press, "-", "-", NetIdle, ""}, {2, 3, Release, "2,3", "-", NetIdle, "sample 12"}},
       "1 2 1 W / 3 1 4 4 / 5 6 7 8X", 0},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    Board b(kBoard, 1);
    RunScript(b, s.steps);
    EXPECT_EQ(BoardText(b.net), s.board);
    if (s.returnTicks) {
      // the drag chip is cleared when the return ends; the selection frame stays
      EXPECT_EQ(b.ToIdle(), s.returnTicks);
      EXPECT_EQ(b.FlyCells(), 0);
      b.Tick();
      EXPECT_EQ(b.net.ChildCount, 0);
    }
  }
}

TEST(NetInput, RefusedSwapReturnsAndLeavesTheBoardUnchanged) {
  struct Case {
    int32_t c1, r1, c2, r2;
  } cases[] = {
      {1, 1, 1, 2},  // no line either way
      {3, 2, 4, 2},  // the same colour
      {2, 1, 3, 1},  // no line either way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(At(c.c1, c.r1) + " with " + At(c.c2, c.r2));
    Board b(kBoard);
    b.Frame(c.c1, c.r1, Press);
    b.Frame(c.c1, c.r1, Release);
    const size_t from = b.rec.Log.size();
    b.Frame(c.c2, c.r2, Press);
    EXPECT_EQ(b.net.AState, NetInvalidSwap);
    EXPECT_EQ(FrameLog(b.rec, from), "sample 8; invalid " + At(c.c1, c.r1) + "->" + At(c.c2, c.r2) + "; invalid " +
                                         At(c.c2, c.r2) + "->" + At(c.c1, c.r1) + "; error hint " + At(c.c1, c.r1) +
                                         " " + At(c.c2, c.r2));
    EXPECT_EQ(b.Sel(), "-");  // the frame goes at once
    EXPECT_EQ(b.FlyCells(), 2);
    // no input for the 30 ticks after the one that refused the swap
    for (int i = 0; i < 29; ++i) b.Frame(c.c1, c.r1, i % 2 ? Press : Release);
    EXPECT_EQ(b.net.AState, NetInvalidSwap);
    EXPECT_EQ(b.Sel(), "-");
    EXPECT_EQ(b.Hover(), "-");
    b.Tick();
    EXPECT_EQ(b.net.AState, NetIdle);
    EXPECT_EQ(BoardText(b.net), "1 2 1 W / 3 1 4 4 / 5 6 7 8X");
    EXPECT_EQ(b.rec.Only("score").size(), 0u);
    b.Tick();  // the refused-swap chips end once the board is idle
    EXPECT_EQ(b.FlyCells(), 0);
    EXPECT_EQ(b.net.ChildCount, 0);
    b.Frame(c.c1, c.r1, Press);
    EXPECT_EQ(b.Sel(), At(c.c1, c.r1));
  }
}

TEST(NetInput, ValidSwapPlaysLikeTheRulesAndEndsIdleWithoutLines) {
  // (3,3)<->(3,2) makes a run of four 2s in row 2; the fall then lines up three 4s in column 1.
  const std::vector<std::string> rows = {"4 3 4 5 6", "2 2 1 2 3", "4 5 2 6 1", "4 6 4 1 5", "5 1 3 4 2"};
  const std::vector<int32_t> colors = {1, 2, 3, 4, 5, 6};
  for (float factor : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(factor);
    Board b(rows, 0, colors);
    TimeFactor = factor;
    b.Frame(3, 3, Press);
    b.Frame(3, 3, Release);
    SetRandSeed(99);
    b.Frame(3, 2, Press);
    ASSERT_EQ(b.net.AState, NetSwap);
    EXPECT_EQ(b.net.SwapCells[0], (TCellPos{3, 3}));
    EXPECT_EQ(b.net.SwapCells[1], (TCellPos{3, 2}));
    EXPECT_LT(b.ToIdle(), 2000);
    int32_t col, row;
    EXPECT_EQ(b.net.FindHeaviestLine(col, row), 0);
    EXPECT_EQ(BoardText(b.net).find('.'), std::string::npos);
    EXPECT_EQ(*b.net.Counters().CurrentChain, 0);
    EXPECT_GE(*b.net.Counters().LevelMaxChain, 1);
    EXPECT_GE(*b.net.Counters().LevelChips, 3);
    EXPECT_EQ(b.rec.Only("score").front(), "score 1,2 run 4 chain 0");
    // one fall per refill: the swap's own plays Match1, each one the cascade starts plays Match2
    const int32_t falls = *b.net.Counters().LevelChains;
    EXPECT_GE(falls, 2);
    EXPECT_EQ(Count(b.rec, "sample 5"), 1u);
    EXPECT_EQ(static_cast<int32_t>(Count(b.rec, "sample 6")), falls - 1);
    EXPECT_EQ(*b.net.Counters().LevelMaxChain, falls);
    b.Tick();
    EXPECT_EQ(b.FlyCells(), 0);
    EXPECT_EQ(b.net.ChildCount, 0);

    // the same swap through the rules alone, from the same generator state, ends the same
    TNet model;
    SetBoard(model, rows, colors);
    SetRandSeed(99);
    PlaySwap(model, TNetMove{3, 3, 3, 2});
    EXPECT_EQ(BoardText(b.net), BoardText(model));
    EXPECT_EQ(*b.net.Counters().LevelChips, *model.Counters().LevelChips);
    EXPECT_EQ(*b.net.Counters().LevelMaxChain, *model.Counters().LevelMaxChain);
  }
}

TEST(NetInput, NoInputWhileBusyOrElsewhere) {
  struct Case {
    const char* name;
    TNetState state;
    bool current, hint, overHint;
    bool taken;
  } cases[] = {
      {"idle", NetIdle, true, false, false, true},
      {"a hint bubble away from the mouse", NetIdle, true, true, false, true},
      {"a hint bubble under the mouse", NetIdle, true, true, true, false},
      {"a bubble fading out under the mouse after the current one has gone", NetIdle, true, false, true, false},
      {"another window current", NetIdle, false, false, false, false},
      {"swap", NetSwap, true, false, false, false},
      {"refused swap", NetInvalidSwap, true, false, false, false},
      {"fall", NetFall, true, false, false, false},
      {"sap", NetSap, true, false, false, false},
      {"paint", NetPaint, true, false, false, false},
      {"drag return", NetDragReturn, true, false, false, false},
      {"frozen", NetFrozen, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t drag : {0, 1}) {
      Board b(kBoard, drag);
      b.current = c.current;
      b.rec.HintShown = c.hint;
      b.rec.OverHint = c.overHint;
      b.net.SetAState(c.state);
      b.Frame(1, 1, None);
      EXPECT_EQ(b.Hover(), c.taken ? "1,1" : "-");
      b.Frame(1, 1, Press);
      EXPECT_EQ(b.Sel(), c.taken ? "1,1" : "-");
      EXPECT_EQ(b.rec.Only("drag").size(), c.taken && drag ? 1u : 0u);
    }
  }
}

TEST(NetInput, ByDefaultTheBoardsOwnerMustBeTheCurrentWindow) {
  Board b(kBoard);
  b.net.SetScreenCurrentTest(nullptr);
  TMaster screen, other;
  screen.Add(&b.net);
  CurrentWindow = &other;
  b.Frame(1, 1, Press);
  EXPECT_EQ(b.Sel(), "-");
  CurrentWindow = &screen;
  b.Frame(1, 1, Press);
  EXPECT_EQ(b.Sel(), "1,1");
  CurrentWindow = nullptr;
  screen.Unlink(&b.net);
  b.net.Owner = nullptr;
}

TEST(NetStates, PeriodsAtTimeFactorOneAndTwo) {
  struct Case {
    TNetState state;
    int ticks1, ticks2;  // frames until the closing step at TimeFactor 1 and 2
  } cases[] = {
      {NetSwap, 15, 8}, {NetInvalidSwap, 30, 15}, {NetFall, 40, 20},
      {NetSap, 90, 45}, {NetPaint, 120, 60},      {NetDragReturn, 10, 5},
  };
  for (const Case& c : cases)
    for (int f = 1; f <= 2; ++f) {
      SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(f));
      Board b({"1 2", "3 4"});  // no line: every closing step goes back to idle
      b.net.SwapCells = {TCellPos{1, 1}, TCellPos{2, 1}};
      TimeFactor = static_cast<float>(f);
      b.net.SetAState(c.state);
      const int expected = f == 1 ? c.ticks1 : c.ticks2;
      b.Tick(expected - 1);
      EXPECT_EQ(b.net.AState, c.state);
      EXPECT_GT(b.net.Progress, 0);
      EXPECT_NEAR(b.net.Progress, 1 - (expected - 1) * f * b.net.Speed, 1e-4);
      b.Tick();
      EXPECT_EQ(b.net.AState, NetIdle);
      EXPECT_EQ(BoardText(b.net), "1 2 / 3 4");
      EXPECT_EQ(b.rec.Only("paint done").size(), c.state == NetPaint ? 1u : 0u);
    }
  // idle and frozen last until left
  for (TNetState s : {NetIdle, NetFrozen}) {
    Board b({"1 2", "3 4"});
    b.net.SetAState(s);
    b.Tick(5000);
    EXPECT_EQ(b.net.AState, s);
    EXPECT_EQ(b.net.Progress, 1);
  }
}

TEST(NetStates, AnInvalidStateIsReported) {
  testsupport::TempDataDir d;
  plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none.sock").c_str(), 1);
  {
    Board b({"1 2"});
    b.net.AState = static_cast<TNetState>(9);
    b.Tick();
    EXPECT_EQ(b.net.AState, 9);
  }
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  plat::SetMessageBoxHook(nullptr);
  EXPECT_NE(d.Read("Error.log").find("TNet.StepMe: Invalid State"), std::string::npos);
}

namespace {

// One possible move: (3,1)<->(3,2).
const std::vector<std::string> kOneMove = {"1 1 2", "3 4 1"};


}  // namespace

TEST(NetIdle, HintGlaresOrTheRemedyAfterSixHundredIdleTicks) {
  for (float factor : {1.0f, 2.0f}) {
    SCOPED_TRACE(factor);
    const int due = static_cast<int>(600 / factor);
    {
      Board b(kOneMove);
      TimeFactor = factor;
      b.Tick(due - 1);
      EXPECT_EQ(Count(b.rec, "hint glare"), 0u);
      b.Tick();
      EXPECT_EQ(Join(b.rec.Only("hint glare")), "hint glare 3,1; hint glare 3,2");
      EXPECT_FLOAT_EQ(b.net.IdleTimer, 840);
      EXPECT_EQ(b.net.AState, NetIdle);
    }
    {
      Board b({"1 2", "3 4"});  // never a move
      TimeFactor = factor;
      b.Tick(due - 1);
      EXPECT_EQ(*b.net.Counters().LevelChips, 0);
      b.Tick();
      EXPECT_EQ(*b.net.Counters().LevelChips, 3);
      EXPECT_EQ(b.net.AState, NetFall);
      EXPECT_LT(b.ToIdle(), 200);
      EXPECT_EQ(BoardText(b.net).find('.'), std::string::npos);
      EXPECT_FLOAT_EQ(b.net.IdleTimer, 600);
    }
  }
  // a hint bubble holds both back; they come on the first tick without it
  Board b(kOneMove);
  b.rec.HintShown = true;
  b.Tick(700);
  EXPECT_EQ(Count(b.rec, "hint glare"), 0u);
  EXPECT_EQ(Count(b.rec, "glare"), 0u);
  b.rec.HintShown = false;
  b.Tick();
  EXPECT_EQ(Count(b.rec, "hint glare"), 2u);
}

TEST(NetIdle, RandomGlares) {
  Board b(kOneMove);
  std::vector<int> at;  // ticks with an idle glare
  for (int t = 1; t <= 1100; ++t) {
    const size_t before = Count(b.rec, "glare");
    b.Tick();
    if (Count(b.rec, "glare") > before) at.push_back(t);
  }
  ASSERT_GE(at.size(), 4u);
  EXPECT_EQ(at.front(), 1);  // right away on an idle board
  for (size_t i = 1; i < at.size(); ++i) {
    const int gap = at[i] - at[i - 1];
    // 79.2 to 158.4 ticks apart, and none while the hint glares play (ticks 601 to 840)
    if (at[i - 1] < 600 && at[i] > 600) {
      EXPECT_GT(at[i], 840);
    } else {
      EXPECT_GE(gap, 80);
      EXPECT_LE(gap, 159);
    }
  }
  // the sap and lamp slots of the bonus panel hold them back until the hover ends
  for (TBonusKind slot : {BonusHammer, BonusSap, BonusClock, BonusMagicLamp}) {
    SCOPED_TRACE(slot);
    Board h(kOneMove);
    h.rec.BonusSlot = slot;
    h.Tick(300);
    const bool held = slot == BonusSap || slot == BonusMagicLamp;
    EXPECT_EQ(Count(h.rec, "glare") == 0, held);
    h.rec.BonusSlot.reset();
    const size_t before = Count(h.rec, "glare");
    h.Tick();
    if (held) {
      EXPECT_EQ(Count(h.rec, "glare"), before + 1);
    }
  }
}

TEST(NetIdle, AWonLevelIsReportedFromTheIdleBoard) {
  Board b(kOneMove);
  b.Tick();
  EXPECT_EQ(Count(b.rec, "win"), 0u);
  b.rec.ArtDone = true;
  b.Tick();
  EXPECT_EQ(Count(b.rec, "win"), 1u);
}

TEST(NetInput, HammerStrikes) {
  struct Case {
    int32_t col, row;
    bool struck;
    const char* hover;
    const char* destroy;  // what the stroke logs about the cell before the fall
  } cases[] = {
      {1, 1, true, "1,1", "burst 1,1; explode 1,1 colour 1"},
      {2, 1, true, "-", "burst 2,1; shards 2,1 19,8 -19,-8; shards 2,1 -19,10 19,-10; sample 7"},  // all layers go
      {1, 2, true, "1,2", "burst 1,2; explode 1,2 colour 1"},  // a tool bonus
      {3, 1, false, "3,1", ""},                                // an art piece
      {2, 2, false, "2,2", ""},                                // the angry chip
      {3, 2, false, "-", ""},                                  // a wall
  };
  for (const Case& c : cases)
    for (uint8_t drag : {0, 1}) {
      SCOPED_TRACE(At(c.col, c.row) + (drag ? " drag mode" : " click mode"));
      Board b({"1 2X A3", "B1 B8 W", "3 4 5"}, drag);
      b.rec.Hammer = true;
      b.Frame(c.col, c.row, None);
      EXPECT_EQ(b.Hover(), c.hover);
      const size_t from = b.rec.Log.size();
      b.Frame(c.col, c.row, Press);
      const std::string log = FrameLog(b.rec, from);
      EXPECT_EQ(b.Sel(), "-");
      EXPECT_EQ(Count(b.rec, "drag"), 0u);
      if (!c.struck) {
        EXPECT_EQ(log, "");
        EXPECT_TRUE(b.rec.Hammer);
        EXPECT_EQ(b.net.AState, NetIdle);
        continue;
      }
      EXPECT_EQ(log.rfind(c.destroy, 0), 0u) << log;
      EXPECT_NE(log.find("; sample 5; fall "), std::string::npos) << log;
      EXPECT_EQ(log.substr(log.size() - 24), "; hammer used; sample 28");
      EXPECT_EQ(*b.net.Counters().LevelChips, 1);
      EXPECT_EQ(b.net.AState, NetFall);
      EXPECT_LT(b.ToIdle(), 200);
      EXPECT_EQ(BoardText(b.net).find('.'), std::string::npos);
      EXPECT_EQ(BoardText(b.net).find('X') == std::string::npos, c.col == 2 && c.row == 1);
    }
}

TEST(NetSprites, StaticAndAnimatedContent) {
  {
    // cells without an animation object, column by column; walls and holes add nothing
    Board b({"1 2X A3", "B4 . W"});
    b.Tick();
    EXPECT_EQ(Join(b.sprites.Sprites), "chip 1,1 1 a1; bonus 1,2 4 a1; chip 2,1 2/2 a1; slice 3,1 3 a-1");
  }
  {
    // during a swap the chip that left the selected cell is drawn last, on top
    Board b(kBoard);
    b.Frame(2, 2, Press);
    b.Frame(2, 1, Press);
    ASSERT_EQ(b.net.AState, NetSwap);
    b.Tick();
    ASSERT_GE(b.sprites.Sprites.size(), 2u);
    const size_t n = b.sprites.Sprites.size();
    EXPECT_EQ(b.sprites.Sprites[n - 2], "chip 2,2 2 a1");
    EXPECT_EQ(b.sprites.Sprites[n - 1], "chip 2,1 1 a1");
  }
  {
    // a new chip from above fades in during the fall; a chip that moves down stays opaque
    Board b({"1 2", ". 3"});
    b.net.FallAndRefill();
    ASSERT_EQ(b.net.AState, NetFall);
    b.Tick(10);
    EXPECT_EQ(Join(b.sprites.Sprites), "chip 2,1 2 a1; chip 2,2 3 a1; chip 1,1 9 a0.25; chip 1,2 1 a1");
  }
  {
    // start flights while frozen: hidden during the delay, then fading in; slices fade too
    Board b({"1 A2 3"});
    b.net.SetAState(NetFrozen);
    TFly* waiting = b.rec.Make(FlyStart, 1, 1);
    waiting->Delay = 5;
    waiting->Countdown = 30;
    TFly* flying = b.rec.Make(FlyStart, 3, 1);
    flying->Countdown = 15;
    TFly* slice = b.rec.Make(FlyStart, 2, 1);
    slice->Delay = 5;
    slice->Countdown = 30;
    b.net.Grid.At(1, 1).Fly = waiting;
    b.net.Grid.At(2, 1).Fly = slice;
    b.net.Grid.At(3, 1).Fly = flying;
    b.Tick();
    EXPECT_EQ(Join(b.sprites.Sprites), "slice 2,1 2 a0; chip 3,1 3 a0.5");
    b.net.ClearFlyers();
  }
  {
    // a dragged chip draws itself
    Board b(kBoard, 1);
    b.Frame(1, 1, Press);
    b.Tick();
    EXPECT_EQ(Join(b.sprites.Sprites).find("1,1"), std::string::npos);
    EXPECT_EQ(b.sprites.Sprites.size(), 10u);
  }
}

TEST(NetIdle, InputThatLeavesIdleStopsTheIdleTimersForThatTick) {
  {
    // a swap started on the tick the hint is due: no hint glares over the moving chips
    Board b(kOneMove);
    b.Tick(597);
    b.Frame(3, 1, Press);
    b.Frame(3, 1, Release);
    b.Frame(3, 2, Press);  // tick 600
    EXPECT_EQ(b.net.AState, NetSwap);
    EXPECT_EQ(Count(b.rec, "hint glare"), 0u);
  }
  {
    // a hammer stroke on the tick the remedy is due: only the struck chip goes
    Board b({"1 2", "3 4"});
    b.rec.Hammer = true;
    b.Tick(599);
    b.Frame(1, 1, Press);
    EXPECT_EQ(b.net.AState, NetFall);
    EXPECT_EQ(*b.net.Counters().LevelChips, 1);
  }
}

TEST(NetInput, ASelectionThatALockedChipFellIntoDoesNotSwap) {
  Board b({"2X 5 6", "1 3 4", "7 8 5"});
  b.Frame(1, 2, Press);
  b.Frame(1, 2, Release);
  b.rec.Hammer = true;
  b.Frame(1, 3, Press);  // the column falls: the locked chip comes to rest in the selected cell
  b.ToIdle();
  ASSERT_EQ(BoardText(b.net), "9 5 6 / 2X 3 4 / 1 8 5");
  ASSERT_EQ(b.Sel(), "1,2");
  b.Frame(2, 2, Press);
  EXPECT_EQ(b.net.AState, NetIdle);
  EXPECT_EQ(b.Sel(), "2,2");
  EXPECT_EQ(BoardText(b.net), "9 5 6 / 2X 3 4 / 1 8 5");
}

TEST(NetLevel, CreateVisualsWithStartFlights) {
  // column 1 plain, column 2 with a wall inside, column 3 beginning below a void
  const std::vector<std::string> rows = {"1 2 -", "3 W 4", "5 6 A7"};
  {
    Board b(rows);
    b.net.SetAState(NetFrozen);
    b.net.CreateVisuals(false);
    EXPECT_EQ(Join(b.rec.Log),
              "visnet 488,193; "
              "start 1 0->3 after 20 for 30; start 1 -1->2 after 20 for 30; start 1 -2->1 after 20 for 30; "
              "start 2 0->3 after 40 for 30; start 2 -1->1 after 40 for 30; "
              "start 3 1->3 after 60 for 30; start 3 0->2 after 60 for 30; particles");
    EXPECT_EQ(b.FlyCells(), 7);
    EXPECT_EQ(b.net.Grid.At(2, 2).Fly, nullptr);
    EXPECT_EQ(b.net.AState, NetIdle);
    EXPECT_FLOAT_EQ(b.net.IdleTimer, 600);
    // the sprites were rebuilt while still frozen: the flights wait, the slice is transparent
    EXPECT_EQ(Join(b.sprites.Sprites), "slice 3,3 7 a0");
    b.net.ClearFlyers();
  }
  {
    Board b(rows);
    b.net.CreateVisuals(true);  // a saved level resumes without flights
    EXPECT_EQ(Join(b.rec.Log), "visnet 488,193; particles");
    EXPECT_EQ(b.FlyCells(), 0);
  }
}

TEST(NetLevel, StartGlaresGoOnAboutHalfTheChips) {
  Board b({"1 2 3 4 5 6 7 8", "2 3 4 5 6 7 8 1", "3 4 5 6 7 8 1 2", "4 5 6 7 8 1 2 3", "W A1 B2 - W A3 B4 -"});
  for (uint32_t seed : {1u, 2u, 3u}) {
    SetRandSeed(seed);
    b.rec.Log.clear();
    b.net.StartGlares();
    const auto glares = b.rec.Only("glare ");
    EXPECT_GE(glares.size(), 8u);
    EXPECT_LE(glares.size(), 24u);
    for (const auto& g : glares) EXPECT_EQ(g.find(",5"), std::string::npos) << g;  // chips only
  }
}

TEST(NetLevel, SweepRowTurnsARowIntoVoids) {
  Board b({"1 A2 W 3", "- B3 . 4"});
  b.net.Grid.At(4, 2).Fly = b.rec.Make(FlyFall, 4, 2);
  b.net.SweepRow(2);
  b.net.SweepRow(1);
  EXPECT_EQ(Join(b.rec.Log), "sample 16; sweep 2,2; sweep 3,2; sweep 4,2; "
                             "sample 16; sweep 1,1; hide slice 2,1 2; sweep 2,1; sweep 4,1");
  EXPECT_EQ(BoardText(b.net), "- - W - / - - - -");
  EXPECT_EQ(b.FlyCells(), 0);
  b.Tick();
  EXPECT_EQ(b.net.ChildCount, 0);
}

TEST(NetStates, SapAndLampEndInTheRefillAndCascade) {
  {
    // the sap emptied (1,2): idle for a moment, then the refill falls
    Board b({"1 2", ". 3"});
    b.net.SetAState(NetSap);
    b.Tick(90);
    EXPECT_EQ(b.net.AState, NetFall);
    EXPECT_EQ(Join(b.rec.Only("sample")), "sample 5");
    EXPECT_EQ(b.ToIdle(), 40);
    EXPECT_EQ(BoardText(b.net), "9 2 / 1 3");
    EXPECT_EQ(*b.net.Counters().CurrentChain, 0);
  }
  {
    // the lamp's new colour completes a line: it is removed and the board refills
    Board b({"2 1 1", "3 4 5"}, 0, {7, 8, 9});
    b.rec.OnPaintDone = [&b] { b.net.PutChip(1, 1, 1); };
    b.net.SetAState(NetPaint);
    b.Tick(119);
    EXPECT_EQ(BoardText(b.net), "2 1 1 / 3 4 5");
    b.Tick();
    EXPECT_EQ(*b.net.Counters().LevelChips, 3);
    EXPECT_EQ(b.net.AState, NetFall);
    EXPECT_LT(b.ToIdle(), 2000);
    int32_t col, row;
    EXPECT_EQ(b.net.FindHeaviestLine(col, row), 0);
    EXPECT_EQ(BoardText(b.net).find('.'), std::string::npos);
    EXPECT_EQ(BoardText(b.net).substr(5), " / 3 4 5");
    EXPECT_EQ(*b.net.Counters().CurrentChain, 0);
    EXPECT_GE(*b.net.Counters().LevelMaxChain, 1);
  }
}
