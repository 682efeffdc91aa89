// The instructions screen and its help pages on the real root over the sample data set, on the
// memory device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uApp.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "platform/win/Window.h"
#include "render/uParticles.h"
#include "render/uPartMaster.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "render/uWindowCapture.h"
#include "screens/uHelpPages.h"
#include "screens/uW_Help.h"
#include "screens/uW_MenuMap.h"
#include "tests/render/RenderFixtures.h"
#include "tools/datagen/SampleOptions.h"
#include "ui/uButtonMaster.h"
#include "ui/uCheckBox.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uRootServices.h"

using namespace selv;
namespace fs = std::filesystem;

namespace {

// One copy of the sample data set for the whole program, removed at exit.
const std::string& SharedData() {
  // A function-local static: the copy is made on the first call and shared by later runs, so files
  // written by one test are still there for the next unless removed.
  static const struct TCopy {
    std::string Dir;
    TCopy() {
      std::string tmpl = (fs::temp_directory_path() / "selv-help-XXXXXX").string();
      Dir = mkdtemp(tmpl.data());
      fs::copy(std::string(SELV_BUILD_DIR) + "/data", Dir, fs::copy_options::recursive);
      std::ofstream(Dir + "/Options.txt", std::ios::binary | std::ios::trunc) << datagen::SampleOptions();
    }
    ~TCopy() {
      // With an error code, remove_all reports a failure without throwing out of a destructor at
      // exit.
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } copy;
  return copy.Dir;
}

// The root on the sample data with the instructions screen registered; the game and the main
// menu record that they were asked for.
class HelpRun {
 public:
  HelpRun() {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    // The directory changes before the paths are set up and the options loaded, so that relative
    // names lead into the copy.
    if (chdir(SharedData().c_str()) != 0) std::abort();
    InitAllPaths();
    LoadOptions();
    ScreenMetrics();
    // The data copy outlives a single run; a saved game or window capture left by an earlier one
    // would change how this one starts.
    fs::remove(SharedData() + "/PlayerData/Game.dat");
    fs::remove(ResolvePath(CaptureFileName()));
    TimeFactor = 1;
    MyMouse = &Mouse;
    KeySet.Clear();
    ClearScreenFactories();
    UiLinks.Capture.Reset();
    RegisterHelpScreen();
    // Returning null means no window is built for these screens; a test sees the request only
    // through Asked.
    for (uint8_t code : {scGame, scMainMenu})
      RegisterScreen(code, [this, code](TGroup&, const TScreenArgs&) -> TW_Menu* {
        Asked.push_back(code);
        return nullptr;
      });
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, GameData);
    Root = new TGroup();
    Frames(1);  // the resource builder's code: no window for it here
  }
  // The root goes first, while its data is still plugged in. The factories must be cleared because
  // their lambdas hold this run's address, and MyMouse because it points at a member.
  ~HelpRun() {
    FreeObject(Root);
    rootDataPlug.Unplug();
    ClearScreenFactories();
    CurrentWindow = nullptr;
    MyMouse = nullptr;
    KeySet.Clear();
    fs::remove(ResolvePath(CaptureFileName()));
    if (chdir(old_.c_str()) != 0) {
    }
    InitAllPaths();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The update comes before NextFrame, so a button state set just before the call belongs to
      // the frame being updated.
      Root->Update();
      ++FrameCounter;
      Mouse.NextFrame();
    }
  }
  // Frames until done() holds; the count, or -1 after limit frames.
  int FramesUntil(const std::function<bool()>& done, int limit = 2000) {
    // At least one frame runs before the first test, so a condition that already holds gives 1,
    // not 0. Callers compare with 0 only to tell success from the -1 of a timeout.
    for (int n = 1; n <= limit; ++n) {
      Frames(1);
      if (done()) return n;
    }
    return -1;
  }
  // The key counts as held only while HandleKey runs, and no frame is stepped; callers run the
  // frames in which its effect appears.
  void Key(uint16_t key) {
    KeySet.Clear();
    KeySet.Include(key);
    Root->HandleKey(key);
    KeySet.Clear();
  }
  void Click(int x, int y) {
    // Press and release each get a frame of their own, so the controls are updated once with the
    // button down and once with it up. A click therefore costs two frames.
    Mouse.SetPos(x, y);
    Mouse.SetButton(plat::WM_LBUTTONDOWN);
    DispatchMouse();
    Frames(1);
    Mouse.SetButton(plat::WM_LBUTTONUP);
    DispatchMouse();
    Frames(1);
  }
  TW_Help* Open(uint8_t mode) {
    // The request is followed by one frame that carries out the switch, which tests counting ticks
    // have to allow for.
    SwitchToHelp(mode);
    Frames(1);
    return HelpWindow;
  }

  // Declared first, so the render environment is built before the other members and destroyed
  // after them.
  rendertest::RenderEnv Env{800, 600};
  testsupport::Override<bool> Transitions{ScreenTransitions, true};
  TMyMouse Mouse;
  TGroup* Root = nullptr;
  TGameRootData GameData;
  TPlugIn<IRootData> rootDataPlug;
  std::vector<uint8_t> Asked;

 private:
  std::string old_;
};

// The box is stored inverted: in mode 1 a tick gives ShowHelp 0 and no tick gives 1, whether the
// screen is left by button or Escape. Mode 0 has no box and leads to the main menu.
TEST(HelpScreen, TheButtonLeadsOnAndStoresTheBoxOnlyBeforeAGame) {
  const struct {
    uint8_t mode;
    bool tick, byEsc;
    uint8_t next, showHelp;
  } cases[] = {
      {1, false, false, scGame, 1},
      {1, true, false, scGame, 0},
      {1, true, true, scGame, 0},
      {0, false, false, scMainMenu, 7},  // untouched
      {0, false, true, scMainMenu, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " tick " << c.tick << " esc " << c.byEsc);
    HelpRun run;
    // Neither 0 nor 1, so a 7 found afterwards proves that nothing was stored.
    GameDat.ShowHelp = 7;
    TW_Help* w = run.Open(c.mode);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(HelpShown, 1);
    EXPECT_EQ(w->HelpCheckBox != nullptr, c.mode == 1);
    EXPECT_EQ(w->HelpRect != nullptr, c.mode == 0);
    // Only mode 1 rows have a tick, as the box pointer is null in mode 0.
    if (c.tick) w->HelpCheckBox->SetChecked(true);
    if (c.byEsc) {
      run.Key(plat::VK_ESCAPE);
    } else {
      run.Click(650 + 66, 546 + 23);
    }
    EXPECT_EQ(run.FramesUntil([&] { return !run.Asked.empty(); }, 60) > 0, true);
    // Exactly one request: leaving must not ask for the next screen twice.
    ASSERT_EQ(run.Asked.size(), 1u);
    EXPECT_EQ(run.Asked[0], c.next);
    EXPECT_EQ(GameDat.ShowHelp, c.showHelp);
    EXPECT_EQ(HelpWindow, nullptr);
  }
}

TEST(HelpScreen, RefusesKeysAndClicksWhileItFadesIn) {
  HelpRun run;
  // The capture written here gives the screen a picture to fade from; the run's constructor
  // removed any earlier one, so the effect exists only because of these two steps.
  Device->Clear(plat::gfx::CLEAR_TARGET, 0xFF204060u, 0, 0);
  ASSERT_TRUE(CaptureWindowToTga(CaptureFileName()));
  TW_Help* w = run.Open(1);
  ASSERT_NE(PassageEffect, nullptr);
  EXPECT_EQ(w->LastChild, PassageEffect);  // drawn over the pages
  run.Key(plat::VK_ESCAPE);
  run.Click(650 + 66, 546 + 23);
  run.Click(29 + 5, 557 + 5);  // the box
  EXPECT_FALSE(w->HelpCheckBox->Checked);
  // Long enough for the fade to end. Asked staying empty shows that the early key and click were
  // dropped, not kept until the fade was over.
  run.Frames(40);
  EXPECT_TRUE(run.Asked.empty());
  EXPECT_EQ(PassageEffect, nullptr);
  EXPECT_FALSE(fs::exists(ResolvePath(CaptureFileName())));
  // The same point as before now ticks the box, so the earlier click failed because of the fade
  // and not because it missed.
  run.Click(29 + 5, 557 + 5);
  EXPECT_TRUE(w->HelpCheckBox->Checked);
  run.Key(plat::VK_ESCAPE);
  run.Frames(20);
  EXPECT_EQ(run.Asked, std::vector<uint8_t>{scGame});
}

// The colours of a page's cells, row by row (0 for an absent cell).
std::vector<int> Colours(const TCustomHelpWin& p) {
  // Cells count from 1 and the list holds 3 rows of 5 columns, so column 2 of row 2 is the seventh
  // entry. On page 3 that entry is 0 before the script and 5 after it.
  std::vector<int> v;
  for (int r = 1; r <= kHelpRows; ++r)
    for (int c = 1; c <= kHelpColumns; ++c) v.push_back(p.Cell(c, r).Present ? p.Cell(c, r).Colour : 0);
  return v;
}

TEST(HelpPages, TheFirstPassStartsThePagesOneAfterAnother) {
  HelpRun run;
  run.Open(0);
  ASSERT_TRUE(HelpPage1 && HelpPage2 && HelpPage3 && HelpPage4);
  EXPECT_EQ(HelpPage1->State, hsStartDelay);
  for (TCustomHelpWin* p : std::vector<TCustomHelpWin*>{HelpPage2, HelpPage3, HelpPage4}) {
    EXPECT_EQ(p->State, hsIdle);
    // Opaque black: a page that waits its turn stays hidden.
    EXPECT_EQ(p->Cover->Color, 0xFF000000u);
  }
  int n = run.FramesUntil([] { return HelpPage1->State == hsFadeIn; });
  EXPECT_NEAR(n, 99, 1);  // 100 ticks after the screen opened (one update went into the switch)
  // Each page starts the next at the end of its first pause.
  const std::vector<std::pair<TCustomHelpWin*, TCustomHelpWin*>> chain = {
      {HelpPage1, HelpPage2}, {HelpPage2, HelpPage3}, {HelpPage3, HelpPage4}};
  // Both pages are looked at in the same frame: the next one is still idle when the pause begins,
  // and is already fading in on the frame in which the pause ends.
  for (auto [page, next] : chain) {
    ASSERT_GT(run.FramesUntil([&] { return page->State == hsPause; }), 0);
    EXPECT_EQ(next->State, hsIdle);
    ASSERT_GT(run.FramesUntil([&] { return page->State != hsPause; }), 0);
    EXPECT_EQ(page->State, hsBoardFadeOut);
    EXPECT_EQ(next->State, hsFadeIn);
  }
  ASSERT_GT(run.FramesUntil([] { return !HelpPage4->Cover->Visible; }), 0);
  EXPECT_EQ(HelpPage4->State, hsShow);
  EXPECT_FALSE(HelpPage4->Cursor->Visible);
  // From now on no page starts another: page 4 runs its own loop.
  int states = 0;
  // Looks at the state after each single frame, so every change is checked against the one allowed
  // order: show, pause, fade in, show again.
  for (int i = 0; i < 1500; ++i) {
    int before = HelpPage4->State;
    run.Frames(1);
    if (HelpPage4->State != before) {
      ++states;
      EXPECT_EQ(HelpPage4->State, before == hsShow ? hsPause : before == hsPause ? hsFadeIn : hsShow);
    }
  }
  // Three changes make one whole round; without this the loop would also pass on a page that stood
  // still.
  EXPECT_GE(states, 3);
}

// Page 1 shows how to read the tables: the 4 and 2 in columns 2 and 3 of row 1 change places,
// column 2 then holds 2, 2, 2 and bursts, and 1, 5, 3 refill it. Column 3 keeps the 4 in its top
// row.
TEST(HelpPages, EachScriptSwapsBurstsAndRefillsThenTheLoopRestoresTheLayout) {
  const struct {
    int page;
    std::vector<int> before, after;
  } cases[] = {
      {1, {5, 4, 2, 3, 1, 3, 2, 1, 5, 4, 1, 2, 3, 4, 5}, {5, 1, 4, 3, 1, 3, 5, 1, 5, 4, 1, 3, 3, 4, 5}},
      {2, {4, 1, 4, 2, 3, 3, 3, 4, 5, 1, 4, 4, 2, 4, 1}, {5, 2, 5, 2, 3, 4, 1, 2, 5, 1, 3, 3, 1, 2, 1}},
      {3, {1, 4, 2, 4, 0, 3, 0, 5, 5, 0, 3, 3, 2, 3, 0}, {3, 3, 1, 4, 0, 1, 5, 2, 5, 0, 3, 4, 5, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    HelpRun run;
    run.Open(0);
    TCustomHelpWin* pages[] = {HelpPage1, HelpPage2, HelpPage3};
    TCustomHelpWin* p = pages[c.page - 1];
    EXPECT_EQ(Colours(*p), c.before);
    // Starts the page directly, without waiting for the pages before it to reach their pauses.
    p->SetState(hsFadeIn);
    // Page 3 has an extra step, the art piece's flight, between the refill and the pause.
    const int afterAction2 = c.page == 3 ? hsSliceFall : hsPause;
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsAction1; }), 0);
    run.Frames(10);
    // The dragged chip hangs 20 px up and left of the cursor.
    const auto* s = static_cast<TScriptedHelpWin*>(p);
    const THelpCell& dragged = p->Cell(s->Script.DragCol, s->Script.DragRow);
    // World Y grows upwards, so 20 px up is +20 while 20 px left is -20; dividing by UnitsPerPixel
    // turns world distances into pixels.
    EXPECT_NEAR((dragged.X - p->CursorPos().X) / UnitsPerPixel, -20, 0.01);
    EXPECT_NEAR((dragged.Y - p->CursorPos().Y) / UnitsPerPixel, 20, 0.01);
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsAction2; }), 0);
    // The refilled chips start raised by their fall.
    const auto& refill = s->Script.Refills[s->Script.RefillCount - 1];
    const THelpCell& top = p->Cell(refill.Col, 1);
    // One frame into the fall the chip has barely moved; the 5% tolerance covers that tick.
    run.Frames(1);
    EXPECT_NEAR((top.Y - p->Board->CenterOf(refill.Col, 1).Y) / UnitsPerPixel, refill.FallPx, refill.FallPx * 0.05);
    ASSERT_GT(run.FramesUntil([&] { return p->State == afterAction2; }), 0);
    EXPECT_EQ(Colours(*p), c.after);
    // Left where the last tick drew them: less than one tick's fall above their cell.
    EXPECT_LE((top.Y - p->Board->CenterOf(refill.Col, 1).Y) / UnitsPerPixel, refill.FallPx / 40.0);
    // The first layout is already back while the board is fully transparent, so the exchange of
    // chips is never seen. By the next fade-in the board is opaque again.
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsBoardFadeIn; }), 0);
    EXPECT_EQ(Colours(*p), c.before);
    EXPECT_EQ(p->BoardAlpha, 0);
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsFadeIn; }), 0);
    EXPECT_EQ(p->BoardAlpha, 1);
  }
}

TEST(HelpPages, TheArtPieceSinksFollowsItsPathToTheVaseWithANewTrailEachLoop) {
  HelpRun run;
  run.Open(0);
  TWin3* p = HelpPage3;
  const TFloatPoint home = p->Board->CenterOf(2, 2);
  EXPECT_EQ(p->SlicePos.X, home.X);
  EXPECT_EQ(p->SlicePos.Y, home.Y);
  EXPECT_EQ(p->SlicePath.SampleCount, 450);
  EXPECT_EQ(p->Path.SampleCount, 300);
  p->SetState(hsFadeIn);
  // Two rounds, because a trail or position left over from the first would only show in the
  // second.
  for (int loop = 0; loop < 2; ++loop) {
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsAction2; }), 0);
    ASSERT_NE(p->FireTrail, nullptr);
    TParticles* trail = p->FireTrail;
    EXPECT_TRUE(trail->Emitting);
    // Made in this loop, not one kept from the loop before, and drawn by the page's particle master.
    EXPECT_LE(trail->Age, 1.0f) << "loop " << loop;
    bool drawnByThePage = false;
    // Walks the particle master's child list; a trail that exists but hangs elsewhere would not be
    // found.
    for (TBasic* c = p->PartMaster->FirstChild; c; c = c->Next) drawnByThePage = drawnByThePage || c == trail;
    EXPECT_TRUE(drawnByThePage);
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsSliceFall; }), 0);
    // Home minus current is positive because the piece moves down while world Y grows upwards. By
    // now a chip fills the cell the piece lay in.
    EXPECT_NEAR((home.Y - p->SlicePos.Y) / UnitsPerPixel, 80, 2);
    EXPECT_EQ(p->Cell(2, 2).Present, 1);
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsPause; }), 0);
    // The trail is gone as soon as the flight ends, and the piece rests at the end of its path,
    // near pixel 47, 381.
    EXPECT_EQ(p->FireTrail, nullptr);
    EXPECT_NEAR(WorldToPixelX(p->SlicePos.X), 47, 1);
    EXPECT_NEAR(WorldToPixelY(p->SlicePos.Y), 381, 1);
    // The board's fade takes the piece with it.
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsBoardFadeOut; }), 0);
    run.Frames(15);
    // The top byte of the colour is its alpha; 127 is half of 255, so the piece is about half
    // faded after 15 frames.
    EXPECT_NEAR(static_cast<int>(p->Slice->Color >> 24), 127, 10);
    ASSERT_GT(run.FramesUntil([&] { return p->State == hsFadeIn; }), 0);
    EXPECT_EQ(p->SlicePos.Y, home.Y);  // back on the board
    // The gap in the layout is back under the piece, ready for the next round.
    EXPECT_EQ(p->Cell(2, 2).Present, 0);
  }
}

// Each page's black cover, one picture placed at the page's corner, lies inside the panel's frame
// and off the other pages and the check box, and hides its page's text, board and the bonuses.
TEST(HelpPages, EachCoverStaysInsideTheFramesAndHidesItsPage) {
  HelpRun run;
  // Mode 1 is the one that shows the check box which the covers must keep clear of.
  run.Open(1);
  ASSERT_TRUE(HelpPage1 && HelpPage2 && HelpPage3 && HelpPage4);
  TCustomHelpWin* pages[] = {HelpPage1, HelpPage2, HelpPage3, HelpPage4};
  struct TBox {
    int32_t L, T, R, B;  // right and bottom outside
    // Inside allows shared edges, and Meets does not count them: boxes spanning 10 to 50 and 50 to
    // 90 touch at 50 but have no pixel in common.
    bool Inside(const TBox& o) const { return L >= o.L && T >= o.T && R <= o.R && B <= o.B; }
    bool Meets(const TBox& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
  };
  auto print = [](const TBox& b) { return testing::PrintToString(std::vector<int32_t>{b.L, b.T, b.R, b.B}); };
  auto pictureBox = [](const TTexRect256& t) { return TBox{t.X, t.Y, t.X + t.PictureWidth, t.Y + t.PictureHeight}; };
  const TBox inner{10, 10, 790, 590};       // within the panel's outer frame line
  const TBox checkBox{27, 555, 53, 581};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "page " << i + 1);
    const TCustomHelpWin& p = *pages[i];
    ASSERT_GT(p.Cover->PictureWidth, 0);
    // Placed by the page's own corner but sized by the loaded picture, so a picture of another
    // size changes the result; hence the check above that its width is not 0.
    const TBox cover{p.Geometry.X, p.Geometry.Y, p.Geometry.X + p.Cover->PictureWidth,
                     p.Geometry.Y + p.Cover->PictureHeight};
    EXPECT_TRUE(cover.Inside(inner)) << print(cover);
    EXPECT_FALSE(cover.Meets(checkBox)) << print(cover);
    for (int j = 0; j < 4; ++j) {
      const THelpPageGeometry& g = pages[j]->Geometry;
      if (j != i) {
        // Compared with the other page's layout rectangle, not with its cover.
        EXPECT_FALSE(cover.Meets(TBox{g.X, g.Y, g.X + g.Width, g.Y + g.Height})) << "page " << j + 1;
      }
    }
    const TTexLabelEx& t = *p.PageText;
    // The label is centred in world units, so its centre is converted to pixels first. Rounding
    // the right and bottom halves up keeps odd sizes whole: a width of 101 gives 50 to the left
    // and 51 to the right.
    const int32_t cx = WorldToPixelX(t.CentreX), cy = WorldToPixelY(t.CentreY);
    const TBox text{cx - t.BoxWidth / 2, cy - t.BoxHeight / 2, cx + (t.BoxWidth + 1) / 2, cy + (t.BoxHeight + 1) / 2};
    EXPECT_TRUE(text.Inside(cover)) << print(text) << " in " << print(cover);
    for (int32_t r = 1; r <= kHelpRows; ++r)
      for (int32_t c = 1; c <= kHelpColumns; ++c) {
        // Absent cells draw no chip, so the cover need not reach them.
        if (!p.Cell(c, r).Present) continue;
        const TFloatPoint m = p.Board->CenterOf(c, r);
        // A cell is taken as 40 px square, 20 px to each side of its centre.
        const TBox cell{WorldToPixelX(m.X) - 20, WorldToPixelY(m.Y) - 20, WorldToPixelX(m.X) + 20, WorldToPixelY(m.Y) + 20};
        EXPECT_TRUE(cell.Inside(cover)) << "cell " << c << "," << r << " " << print(cell);
      }
  }
  // Only page 4 has the bonuses picture, so it is checked once, outside the loop, against that
  // page's cover.
  const THelpPageGeometry& g4 = HelpPage4->Geometry;
  EXPECT_TRUE(pictureBox(*HelpPage4->Bonuses)
                  .Inside(TBox{g4.X, g4.Y, g4.X + HelpPage4->Cover->PictureWidth, g4.Y + HelpPage4->Cover->PictureHeight}))
      << print(pictureBox(*HelpPage4->Bonuses));
}

}  // namespace
