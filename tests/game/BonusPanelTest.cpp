// The bonus panel and the hammer: counts and labels, the rules of using a tool by key and by click,
// the sap, the lamp and their previews on small boards, and the hammer's life with the system
// cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/uCoreLinks.h"
#include "game/uBonusPanel.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "tests/game/BonusHarness.h"

using namespace selv;
using bonustest::Harness;

namespace {

struct PanelHarness : Harness {
  TBonusPanel* panel = nullptr;
  PanelHarness() {
    nettest::SetBoard(*board, {"1 2 3", "4 5 6"});
    board->AState = NetIdle;
    panel = Make<TBonusPanel>(*root);
    panel->HammerOwner = root.get();
  }
  void Counts(int a, int b, int c, int d) {
    const int n[4] = {a, b, c, d};
    for (int i = 1; i <= 4; ++i) CurPlayer().Bonuses[i] = n[i - 1];
    panel->UpdateLabels();
  }
  std::string CountsText() const {
    std::string s;
    for (int i = 1; i <= 4; ++i) s += std::to_string(panel->GetCount(i)) + (i < 4 ? " " : "");
    return s;
  }
};

TEST(BonusPanel, KeysUseAToolOnlyWhileTheBoardIsIdle) {
  struct Case {
    uint16_t key;
    TNetState state;
    int counts[4];
    bool hammerOut;
    bool handled;
    const char* after;
  } cases[] = {
      {112, NetIdle, {1, 1, 1, 1}, false, true, "0 1 1 1"},  // F1 takes the hammer
      {113, NetIdle, {1, 1, 1, 1}, false, true, "1 0 1 1"},
      {114, NetIdle, {0, 0, 2, 0}, false, true, "0 0 1 0"},
      {115, NetIdle, {0, 0, 0, 0}, false, true, "0 0 0 0"},  // an empty slot: taken, nothing changes
      {116, NetIdle, {1, 1, 1, 1}, false, true, "1 1 1 1"},  // F5 and F6: taken, no slot
      {117, NetIdle, {1, 1, 1, 1}, false, true, "1 1 1 1"},
      {112, NetIdle, {2, 0, 0, 0}, true, true, "2 0 0 0"},   // a hammer is out already
      {113, NetIdle, {2, 1, 0, 0}, true, true, "2 0 0 0"},   // other tools still work
      {112, NetSwap, {1, 1, 1, 1}, false, false, "1 1 1 1"},
      {114, NetFall, {1, 1, 1, 1}, false, false, "1 1 1 1"},
      {115, NetSap, {1, 1, 1, 1}, false, false, "1 1 1 1"},
      {118, NetIdle, {1, 1, 1, 1}, false, false, "1 1 1 1"},
      {27, NetIdle, {1, 1, 1, 1}, false, false, "1 1 1 1"},
  };
  for (const Case& c : cases) {
    PanelHarness h;
    h.Counts(c.counts[0], c.counts[1], c.counts[2], c.counts[3]);
    if (c.hammerOut) Make<THammer>(*h.root);
    h.board->AState = c.state;
    EXPECT_EQ(h.panel->HandleKey(c.key), c.handled) << c.key;
    EXPECT_EQ(h.CountsText(), c.after) << c.key;
  }
}

TEST(BonusPanel, ChangeCountRefusesWhatCannotBeUsed) {
  PanelHarness h;
  h.Counts(0, 1, 0, 0);
  h.panel->ChangeCount(0, 1);
  h.panel->ChangeCount(5, 1);
  h.panel->ChangeCount(1, -1);  // nothing to use
  EXPECT_EQ(h.CountsText(), "0 1 0 0");
  h.panel->ChangeCount(1, +1);
  h.panel->ChangeCount(1, +1);
  EXPECT_EQ(h.CountsText(), "2 1 0 0");
  h.panel->ChangeCount(1, -1);
  ASSERT_NE(ActiveHammer, nullptr);
  h.panel->ChangeCount(1, -1);  // one hammer at a time
  EXPECT_EQ(h.CountsText(), "1 1 0 0");
  // The clock adds 50 seconds; every use plays its burst at the slot.
  h.Counts(1, 1, 1, 0);
  h.panel->ChangeCount(3, -1);
  EXPECT_EQ(h.hooks.Only("seconds"), std::vector<std::string>{"seconds 50"});
  EXPECT_EQ(h.hooks.Only("board burst @LittleExplosion_In.prt").back(), "board burst @LittleExplosion_In.prt 613,555");
}

TEST(BonusPanel, LabelsShowTheCountAndIconsHighlightOnlyWhileIdle) {
  PanelHarness h;
  h.Counts(3, 0, 12, 1);
  EXPECT_EQ(h.panel->Slots[1].CountLabel->Text, "*3");
  EXPECT_EQ(h.panel->Slots[3].CountLabel->Text, "*12");
  EXPECT_TRUE(h.panel->Slots[1].CountLabel->Visible);
  EXPECT_FALSE(h.panel->Slots[2].CountLabel->Visible);
  EXPECT_FALSE(h.panel->Slots[2].Icon->Visible);
  EXPECT_FALSE(h.panel->Slots[2].HighlightIcon->Visible);
  // The mouse over slot 3 (593..633 x 536..576): highlighted and the hover cursor while idle.
  h.MoveMouse(633, 576);
  h.panel->HandleMouse();
  EXPECT_EQ(h.panel->HoveredSlot, 3);
  EXPECT_EQ(h.panel->HoveredBonusSlot(), BonusClock);
  EXPECT_TRUE(h.panel->MouseOver());
  h.panel->Update();
  EXPECT_TRUE(h.panel->Slots[3].HighlightIcon->Visible);
  EXPECT_FALSE(h.panel->Slots[3].Icon->Visible);
  EXPECT_GT(h.hooks.HoverWishes, 0);
  h.board->AState = NetFall;
  h.panel->Update();
  EXPECT_FALSE(h.panel->Slots[3].HighlightIcon->Visible);
  EXPECT_TRUE(h.panel->Slots[3].Icon->Visible);
  // Just outside (the right and bottom edges are not in the slot), and over an empty slot.
  h.MoveMouse(634, 560);
  h.panel->HandleMouse();
  EXPECT_EQ(h.panel->HoveredSlot, 0);
  h.MoveMouse(500, 550);
  h.panel->HandleMouse();
  EXPECT_EQ(h.panel->HoveredSlot, 0);
  EXPECT_FALSE(h.panel->MouseOver());
}

std::set<std::string> Lines(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(BonusPanel, SapDissolvesTheChipsUnderArtPiecesAndIsSpentWithoutAny) {
  PanelHarness h;
  // Under A1 a chip; under A2 a locked chip; under A3 a wall; A4 on the bottom row; A5 over a
  // bonus; A6 over a void.
  nettest::SetBoard(*h.board, {"A1 A2 A3 3 A5 A6", "1 2x W 4 B3 -", "5 6 7 A4 8 9"});
  h.board->AState = NetIdle;
  h.Counts(0, 2, 0, 0);
  h.MoveMouse(500, 550);  // over the sap slot: the preview blinks what the sap takes
  h.panel->Update();
  EXPECT_EQ(Lines(h.hooks.Only("blink")), (std::set<std::string>{"blink 1,2", "blink 2,2"}));
  h.hooks.Log.clear();
  h.hooks.Blinking = true;  // no new round while a blink runs
  h.panel->Update();
  EXPECT_TRUE(h.hooks.Only("blink").empty());

  EXPECT_TRUE(h.panel->HandleKey(113));
  EXPECT_EQ(h.hooks.Only("sap"), (std::vector<std::string>{"sap 1,2", "sap 2,2"}));
  EXPECT_EQ(nettest::BoardText(*h.board), "A1 A2 A3 3 A5 A6 / . . W 4 B3 - / 5 6 7 A4 8 9");
  EXPECT_EQ(h.board->AState, NetSap);
  EXPECT_EQ(h.hooks.Only("board burst @Expl_Sap.prt").size(), 2u);

  nettest::SetBoard(*h.board, {"1 2", "3 4"});  // nothing under a piece
  h.board->AState = NetIdle;
  EXPECT_TRUE(h.panel->HandleKey(113));
  EXPECT_EQ(h.panel->GetCount(BonusSap), 0);
  EXPECT_EQ(h.board->AState, NetSap);
}

TEST(BonusPanel, LampRecoloursChipsNextToArtPiecesAndItsPreviewBlinksEveryNeighbour) {
  PanelHarness h;
  nettest::SetBoard(*h.board, {"1 . 3 4", "B2 A1 W 5", "2 3 - 6"}, {1, 2, 3});
  h.board->AState = NetIdle;
  h.Counts(0, 0, 0, 1);
  h.MoveMouse(700, 550);
  h.panel->Update();
  // Holes and bonuses blink too; walls, voids and the piece itself do not.
  EXPECT_EQ(Lines(h.hooks.Only("blink")),
            (std::set<std::string>{"blink 1,1", "blink 2,1", "blink 3,1", "blink 1,2", "blink 1,3", "blink 2,3"}));
  EXPECT_TRUE(h.panel->HandleKey(115));
  const auto paints = h.hooks.Only("paint");
  ASSERT_EQ(paints.size(), 4u);  // chips only: (1,1) (3,1) (1,3) (2,3)
  const std::vector<std::pair<std::string, int>> old = {{"1,1", 1}, {"3,1", 3}, {"1,3", 2}, {"2,3", 3}};
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_EQ(paints[i].substr(6, 3), old[i].first);
    EXPECT_NE(std::stoi(paints[i].substr(10)), old[i].second) << paints[i];
  }
  EXPECT_EQ(nettest::BoardText(*h.board), ". . . 4 / B2 A1 W 5 / . . - 6");
  EXPECT_EQ(h.board->AState, NetPaint);
  EXPECT_EQ(h.hooks.Only("game burst @Expl_Paint.prt").size(), 4u);
}

TEST(BonusPanel, HammerFollowsTheMouseAndGoesBackByClickOrFlight) {
  PanelHarness h;
  nettest::SetBoard(*h.board, {"1 A1 W", "B8 B3 -"});
  h.board->AState = NetIdle;
  h.Counts(2, 0, 0, 0);
  // Taken by a click on its slot: the system cursor hides.
  h.Click(390, 540);
  h.panel->HandleMouse();
  ASSERT_NE(ActiveHammer, nullptr);
  EXPECT_EQ(h.hooks.CursorCounter, -1);
  EXPECT_TRUE(h.panel->HammerOut());
  EXPECT_EQ(h.CountsText(), "1 0 0 0");
  // What it may strike, by the cell under the mouse.
  struct Strike {
    int col, row;
    bool ok;
  } strikes[] = {{1, 1, true}, {2, 1, false}, {3, 1, false}, {1, 2, false}, {2, 2, true}, {3, 2, false}, {9, 9, false}};
  for (const Strike& s : strikes) {
    const int x = h.board->OriginX() + (s.col - 1) * 40 + 5, y = h.board->OriginY() + (s.row - 1) * 40 + 5;
    h.MoveMouse(x, y);
    EXPECT_EQ(h.panel->HammerCanStrike(), s.ok) << s.col << "," << s.row;
    ActiveHammer->Update();
    EXPECT_EQ(ActiveHammer->Sprite->TexIndex, s.ok ? txCursorHammerActive : txCursorHammerPassive);
    EXPECT_NEAR(ActiveHammer->Sprite->CentreX, CalcPixelX(x) - 3 * UnitsPerPixel, 1e-6);
  }
  // A click on slot 1 gives it back at once.
  h.Click(400, 550);
  h.panel->HandleMouse();
  EXPECT_EQ(ActiveHammer, nullptr);
  EXPECT_EQ(h.CountsText(), "2 0 0 0");
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  h.FreeDead();
  EXPECT_EQ(h.hooks.CursorCounter, 0);

  // The right button sends it flying back over 15 ticks; another may be taken meanwhile.
  EXPECT_TRUE(h.panel->HandleKey(112));
  THammer* first = ActiveHammer;
  h.Click(300, 100, 1);
  first->Update();
  EXPECT_EQ(ActiveHammer, nullptr);
  EXPECT_EQ(first->Returning, 1);
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  h.mouse.ClearEvents();
  EXPECT_TRUE(h.panel->HandleKey(112));
  EXPECT_EQ(h.CountsText(), "0 0 0 0");
  EXPECT_EQ(h.hooks.CursorCounter, -1);
  for (int i = 0; i < 14; ++i) first->Update();
  EXPECT_FALSE(first->Dead);
  first->Update();
  first->Update();
  EXPECT_TRUE(first->Dead);
  EXPECT_NEAR(first->Sprite->CentreX, h.panel->SlotCentres[1].X, 1e-6);
  EXPECT_EQ(h.CountsText(), "1 0 0 0");

  // The second one strikes: the board ends it and the cursor shows again.
  h.panel->HammerUsed();
  EXPECT_EQ(ActiveHammer, nullptr);
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  h.FreeDead();
  EXPECT_EQ(h.hooks.CursorCounter, 0);
}

TEST(BonusPanel, AHammerInHandAtTheLevelsEndOrThroughAPauseLeavesTheCursorBalanced) {
  PanelHarness h;
  h.Counts(1, 0, 0, 0);
  EXPECT_TRUE(h.panel->HandleKey(112));
  ActiveHammer->SetPaused(true);
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  EXPECT_FALSE(ActiveHammer->Sprite->Visible);
  ActiveHammer->SetPaused(false);
  EXPECT_EQ(h.hooks.CursorCounter, -1);
  h.panel->PutHammerBack();
  EXPECT_EQ(h.CountsText(), "1 0 0 0");
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  // The screen ends with a hammer out during the pause, and without a pause.
  EXPECT_TRUE(h.panel->HandleKey(112));
  ActiveHammer->SetPaused(true);
  h.root->FreeChildren();
  EXPECT_EQ(h.hooks.CursorCounter, 0);
  EXPECT_EQ(ActiveHammer, nullptr);
}

// The shell's mouse messages over the panel: each one updates the mouse and is dispatched at once;
// '|' ends a pass as the shell's frame does (the tree's update, then the mouse's next pass).
struct ShellPanel : PanelHarness {
  testsupport::Override<TBasic*> window{CurrentWindow, nullptr};
  testsupport::Override<TMaster*> rootGroup{RootGroup, nullptr};
  ShellPanel() { CurrentWindow = panel; }
  void Play(const std::string& script, int32_t x, int32_t y) {
    mouse.SetPos(x, y);
    for (char c : script) {
      switch (c) {
        case 'd': mouse.SetButton(plat::WM_LBUTTONDOWN); break;
        case 'u': mouse.SetButton(plat::WM_LBUTTONUP); break;
        case 'm': mouse.SetPos(++x, y); break;
        case '|':
          root->Update();
          ++FrameCounter;
          MouseNextFrame();
          continue;
      }
      DispatchMouse();
    }
  }
};

TEST(BonusPanel, AClickUsesASlotOnceHoweverItsMessagesFallIntoFrames) {
  const char* scripts[] = {"du|", "d|u|", "dm|u|", "dmu|", "d|mu|"};
  struct Case {
    int32_t slot;
    bool hammerOut;  // taken by its key before the click
    const char* after;
    bool hammerAfter;
    int32_t seconds;  // clock uses seen
  } cases[] = {
      {1, false, "1 2 2 2", true, 0},   // the hammer comes out
      {1, true, "2 2 2 2", false, 0},   // and goes back
      {2, false, "2 1 2 2", false, 0},  // the sap
      {3, false, "2 2 1 2", false, 1},  // the clock
      {4, false, "2 2 2 1", false, 0},  // the lamp
  };
  for (const Case& c : cases)
    for (const char* script : scripts) {
      SCOPED_TRACE(std::string("slot ") + std::to_string(c.slot) + (c.hammerOut ? " hammer out" : "") + ", " + script);
      ShellPanel h;
      nettest::SetBoard(*h.board, {"1 A1 3", "4 5 6"});
      h.board->AState = NetIdle;
      h.Counts(2, 2, 2, 2);  // two of each: a second use would show
      if (c.hammerOut) {
        ASSERT_TRUE(h.panel->HandleKey(112));
        ASSERT_NE(ActiveHammer, nullptr);
      }
      const int32_t x = h.panel->Slots[c.slot].Rect.X + 10, y = h.panel->Slots[c.slot].Rect.Y + 10;
      h.Play(script, x, y);
      EXPECT_EQ(h.CountsText(), c.after);
      EXPECT_EQ(ActiveHammer != nullptr, c.hammerAfter);
      EXPECT_EQ(h.hooks.CursorCounter, c.hammerAfter ? -1 : 0) << "the system cursor hidden while the hammer is out";
      EXPECT_EQ(static_cast<int32_t>(h.hooks.Only("seconds").size()), c.seconds);
    }
}

}  // namespace
