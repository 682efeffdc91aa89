// The collection flights: their paths, trails and arrivals, the money bag's fall and coins, the
// multipliers' reservation, the angry chip, and the flights a running-level save counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uCountries.h"
#include "game/uFallen.h"
#include "render/uParticles.h"
#include "render/uVisual.h"
#include "tests/game/BonusHarness.h"

using namespace selv;
using bonustest::Harness;
using rendertest::TgaBytes;

namespace {

// Edge in pixels of the square test pictures. The four artefact pictures share it, and the mask
// block below, up to x = 49 and y = 59, has to fit inside.
constexpr int kSize = 64;

// A country "Tiny" whose level 1 holds pieces 1 and 2 and whose colour list lacks piece 2.
struct ArtHarness : Harness {
  testsupport::Override<int32_t> level{CurPlayer().Level};
  // The files must be on disk before LoadCountries, and the level must be set before a test makes
  // its TArtMaster, which works on the pictures of the current level.
  ArtHarness() {
    env.Dir.Write("Levels/Countries.txt", "CountryCount 1\r\nCountryNames Tiny\r\nLevelCount 1\r\n");
    env.Dir.Write("Levels/Tiny/01.map", "Time 100\r\nColorCount 3\r\nColors 1 2 3\r\nField 3x2\r\n"
                                        "C  0A  1C  0\r\nC  0C  0A  2\r\n");
    ClearCountries();
    LoadCountries();
    std::vector<uint32_t> norm(kSize * kSize, 0xFF804020), none(kSize * kSize, 0), mask(kSize * kSize, 0);
    // A block of 40 x 40 pixels in the colour 12AB34, which !Colors.txt assigns to piece 1. Piece
    // 2 has neither a block nor a colour entry.
    for (int y = 20; y < 60; ++y)
      for (int x = 10; x < 50; ++x) mask[y * kSize + x] = 0xFF12AB34;
    env.Dir.Write("Textures/Arts/Tiny/Norm.tga", TgaBytes(kSize, kSize, norm));
    env.Dir.Write("Textures/Arts/Tiny/Split.tga", TgaBytes(kSize, kSize, none));
    env.Dir.Write("Textures/Arts/Tiny/Mask.tga", TgaBytes(kSize, kSize, mask));
    env.Dir.Write("Textures/Arts/Tiny/Shad.tga", TgaBytes(kSize, kSize, none));
    env.Dir.Write("Textures/Arts/Tiny/!Colors.txt", "1 12ab34\r\n");
    env.Dir.Write("Textures/BlurPen.tga", TgaBytes(3, 3, std::vector<uint32_t>(9, 0x80FFFFFF)));
    CurPlayer().Level = 1;
    // The pieces stand in the same cells as in the map above: piece 1 at column 2, row 1 and piece
    // 2 at column 3, row 2.
    nettest::SetBoard(*board, {"1 A1 2", "3 2 A2"});
  }
  // The country tables are global; emptying them keeps "Tiny" out of later tests.
  ~ArtHarness() { ClearCountries(); }
};

// World coordinates of the centre of a cell, with column before row and both counted from 1.
TFloatPoint CellCentre(const TNet& b, int c, int r) {
  TFloatPoint p;
  b.CellCenter(c, r, p.X, p.Y);
  return p;
}

// Counts the direct children that are a T or derived from it. A child marked Dead is left out even
// while it is still linked, so a landed flight counts as gone at once.
template <class T>
int32_t ChildrenOf(const TMaster& m) {
  int32_t n = 0;
  for (TBasic* c = m.FirstChild; c; c = c->Next) n += dynamic_cast<T*>(c) != nullptr && !c->Dead;
  return n;
}

TEST(Flights, ArtPieceFliesItsDrawnPathIntoThePictureAndTheLastOneCollectsTheArtefact) {
  ArtHarness h;
  TArtMaster* art = Make<TArtMaster>(*h.root);
  ASSERT_EQ(art->PiecesLeft, 2);
  EXPECT_NE(h.env.Log().find("piece 2 is not in"), std::string::npos);  // logged, and the level plays
  TSlice* piece = art->Pieces[1];
  ASSERT_NE(piece->SliceSprite, nullptr);

  // The flight draws two of its control points at random. The test draws the same four numbers
  // with the same ranges and in the same order, then seeds again so that the flight gets them too.
  // Nothing that calls Random may come between the second seeding and the Make.
  SetRandSeed(77);
  const int32_t mx = Random(200), my = Random(200), tx = Random(50), ty = Random(50);
  SetRandSeed(77);
  auto* f = Make<TFallenArt>(*h.board, *h.board, 2, 1, CellArt, 1);
  const float u = UnitsPerPixel;
  const TFloatPoint s = CellCentre(*h.board, 2, 1);
  const TFloatPoint t{PixelX(20 + piece->HomeX), PixelY(52 + piece->HomeY)};
  // World Y grows upwards, so the doubled second point lies 50 px below the start on the screen.
  // The fourth is the middle of the way shifted by -100 to +99 px on each axis: a draw of 0 gives
  // -100, a draw of 199 gives +99. The fifth lies within -25 to +24 px of the target.
  const TFloatPoint want[6] = {s,
                               {s.X, s.Y - 50 * u},
                               {s.X, s.Y - 50 * u},
                               {(s.X + t.X) / 2 + (mx - 100) * u, (s.Y + t.Y) / 2 + (my - 100) * u},
                               {t.X + (tx - 25) * u, t.Y + (ty - 25) * u},
                               t};
  ASSERT_EQ(f->Path.ControlCount, 6);
  EXPECT_EQ(f->Path.SamplesPerSegment, 40);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(f->Path.Control(i).X, want[i].X, 1e-5) << i;
    EXPECT_NEAR(f->Path.Control(i).Y, want[i].Y, 1e-5) << i;
  }
  EXPECT_EQ(h.hooks.Only("game trail"), std::vector<std::string>{"game trail @Fire.prt"});
  ASSERT_NE(f->Trail, nullptr);
  EXPECT_TRUE(f->Trail->Interpolate);

  h.Frames(90);  // half way: the piece and the trail ride the path
  const TFloatPoint half = PointAt(f->Path, 0.5f);
  EXPECT_NEAR(piece->X, half.X, 1e-4);
  EXPECT_NEAR(piece->Y, half.Y, 1e-4);
  EXPECT_NEAR(f->Trail->EmitterX, half.X, 1e-4);
  // The landing removes the flight but only stops the trail's emission, so the pointer to the
  // trail is taken while the flight still exists.
  TParticles* trail = f->Trail;
  h.Frames(90);
  EXPECT_EQ(ChildrenOf<TFallenArt>(*h.board), 0);
  EXPECT_TRUE(piece->Placed);
  EXPECT_FALSE(trail->Emitting);
  EXPECT_EQ(art->PiecesLeft, 1);
  EXPECT_EQ(h.hooks.Only("slice hint").size(), 1u);
  EXPECT_TRUE(h.hooks.Only("all art").empty());

  // The piece without a picture still counts: its flight lands and the artefact is complete.
  Make<TFallenArt>(*h.board, *h.board, 3, 2, CellArt, 2);
  h.Frames(180);
  EXPECT_EQ(art->PiecesLeft, 0);
  EXPECT_EQ(h.hooks.Only("all art").size(), 1u);
  // A piece counted twice (two cells of one number) does not take the count below zero.
  Make<TFallenArt>(*h.board, *h.board, 3, 2, CellArt, 2);
  h.Frames(180);
  EXPECT_EQ(art->PiecesLeft, 0);
}

TEST(Flights, NoFlightReadsPastItsPathHoweverLongTheFrame) {
  ArtHarness h;
  TArtMaster* art = Make<TArtMaster>(*h.root);
  TSlice* piece = art->Pieces[1];
  auto* f = Make<TFallenArt>(*h.board, *h.board, 2, 1, CellArt, 1);
  // Control 5 is the last of six. It is copied now because the flight ends within the next frame.
  const TFloatPoint end = f->Path.Control(5);
  // One frame now advances far beyond the end of the path. The piece must still come to rest at
  // the end point, within two pixels.
  TimeFactor = 1e6f;
  h.Frames(1);
  EXPECT_TRUE(piece->Placed);
  EXPECT_EQ(art->PiecesLeft, 1);
  EXPECT_NEAR(piece->X, end.X, 2 * UnitsPerPixel);
  // A flight to a piece the level's picture does not have lands on its own cell and counts nothing.
  Make<TFallenArt>(*h.board, *h.board, 2, 1, CellArt, 99);
  // The time factor is still huge, so one frame is enough for this flight as well.
  h.Frames(1);
  EXPECT_EQ(art->PiecesLeft, 1);
}

// The bag passes through two states: 1 while it falls, including the jump back to the top, and 2
// from the burst on, when its 40 coins move. The frame limits in the loops stop the test if a
// state never ends.
TEST(Flights, MoneyBagFallsOutWrapsOverTheScoreBurstsAndThrowsBouncingCoins) {
  Harness h;
  nettest::SetBoard(*h.board, {"1 B5 2"});
  auto* bag = Make<TFallenBonusMoney>(*h.board, *h.board, 2, 1, CellBonus, BonusMoney);
  EXPECT_EQ(h.hooks.Only("board trail"), std::vector<std::string>{"board trail @Fire.prt"});
  const float u = UnitsPerPixel;
  int frames = 0;
  while (!bag->Wrapped && frames < 3600) {
    // Gravity is taken off the speed first and the new speed then moves the bag, so the expected
    // step uses the reduced speed. In the frame of the jump the position is set anew and the
    // comparison is left out.
    const float y = bag->Y, vy = bag->VY - 0.00025f;
    h.Frames(1);
    ++frames;
    if (!bag->Wrapped) { EXPECT_FLOAT_EQ(bag->Y, y + vy); }
  }
  ASSERT_TRUE(bag->Wrapped);
  EXPECT_FLOAT_EQ(bag->X, PixelX(143));
  EXPECT_FLOAT_EQ(bag->Y, 1.1f);
  while (bag->State == 1 && frames < 7200) {
    h.Frames(1);
    ++frames;
  }
  ASSERT_EQ(bag->State, 2);
  // The burst comes in the first frame that reaches the line y = 395 or passes it, so the bag may
  // overshoot by part of one step.
  EXPECT_LE(bag->Y, PixelY(395));
  EXPECT_GT(bag->Y, PixelY(395) - 0.05f);
  EXPECT_FALSE(bag->Bag->Visible);
  // Built from the bag's real position, since the overshoot moves the burst too; it sits 15 px
  // below the bag.
  const std::string burst = "board burst @MoneyExpl.prt 143," + std::to_string(WorldToPixelY(bag->Y - 15 * u));
  EXPECT_EQ(h.hooks.Only("board burst"), std::vector<std::string>{burst});
  // The score is booked at the burst, before any coin has moved.
  EXPECT_EQ(h.hooks.Only("score"), std::vector<std::string>{"score 500"});

  // Coins: 40 of them from x = 143 +- 25 px on y = 395; they bounce on y = 590 keeping 0.8 of
  // their speed, and the flight ends once all have left the screen sideways.
  for (const TMoneyCoin& c : bag->Coins) {
    EXPECT_NEAR(c.X, PixelX(143), 25 * u + 1e-6);
    // The sideways speed has a lower bound in either direction, so no coin stays on the screen for
    // good and the flight can end.
    EXPECT_GE(std::abs(c.VX), 0.007f - 1e-6);
    EXPECT_LE(std::abs(c.VX), 0.02f + 1e-6);
  }
  const float floor = PixelY(590);
  int bounces = 0;
  while (ChildrenOf<TFallenBonusMoney>(*h.board) == 1 && frames < 20000) {
    // A copy of the coins before the frame, from which the expected speed and position of each are
    // worked out afterwards.
    std::array<TMoneyCoin, 40> before = bag->Coins;
    h.Frames(1);
    ++frames;
    // The flight may have ended in this frame, and then bag must not be read any more.
    if (ChildrenOf<TFallenBonusMoney>(*h.board) == 0) break;
    for (int i = 0; i < 40; ++i) {
      const TMoneyCoin &b = before[i], &a = bag->Coins[i];
      // A coin that was already outside before the frame is hidden and its movement no longer
      // matters.
      if (b.X <= -1.35f || b.X >= 1.35f) {
        EXPECT_FALSE(a.Sprite->Visible);
        continue;
      }
      const float vy = b.VY - 0.00025f;
      EXPECT_GE(a.Y, floor);
      // A coin that would sink below the floor is put on it and thrown back: arriving with -0.02,
      // it leaves with +0.016.
      if (b.Y + vy < floor) {
        ++bounces;
        EXPECT_FLOAT_EQ(a.Y, floor);
        EXPECT_FLOAT_EQ(a.VY, -vy * 0.8f);
      }
    }
  }
  EXPECT_GT(bounces, 0);
  EXPECT_LT(frames, 3600 + 3600);
}

TEST(Flights, TwoMultipliersTakeBothSlotsShrinkOnTheWayAndMultiplyTogether) {
  Harness h;
  nettest::SetBoard(*h.board, {"1 B6 B7"});
  TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
  auto* a = Make<TFallenBonusXX>(*h.board, *h.board, 2, 1, CellBonus, BonusX2);
  auto* b = Make<TFallenBonusXX>(*h.board, *h.board, 3, 1, CellBonus, BonusX3);
  // Both slots are free and slot 2 is preferred. The pointer in Pending reserves it from the start
  // of the flight, which sends the second multiplier to slot 1.
  EXPECT_EQ(a->Slot, 2);
  EXPECT_EQ(b->Slot, 1);  // slot 2 is reserved
  EXPECT_EQ(m->Slots[2].Pending, a);
  EXPECT_EQ(a->Path.Control(5).X, m->Slots[2].CentreX);
  EXPECT_NEAR(a->Icon->Width, 40 * UnitsPerPixel, 1e-6);
  h.Frames(179);
  EXPECT_NEAR(a->Icon->Width, 20 * UnitsPerPixel, 0.2 * UnitsPerPixel);
  // A reserved slot does not multiply yet; the factor counts from the landing on.
  EXPECT_EQ(m->Multiplier(), 1);
  h.Frames(2);  // the last step ends the state
  // Both have landed, 2 x 3 = 6, and each slot starts with 60 seconds of 60 ticks, or 3600.
  EXPECT_EQ(m->Multiplier(), 6);
  EXPECT_FLOAT_EQ(m->Slots[2].Remaining, 3600);
  EXPECT_EQ(m->Slots[1].Pending, nullptr);
  EXPECT_EQ(m->Slots[2].Pending, nullptr);
  // The number in the hint is the slot, not the factor: the x3 landed in slot 1.
  EXPECT_EQ(h.hooks.Only("xx hint"), (std::vector<std::string>{"xx hint 2", "xx hint 1"}));
  EXPECT_EQ(h.hooks.Only("board trail"), (std::vector<std::string>{"board trail @Fire2.prt", "board trail @Fire2.prt"}));

  // A third one overwrites the slot with the least time left; one freed in the air frees its slot.
  m->Slots[1].Remaining = 100;
  auto* c = Make<TFallenBonusXX>(*h.board, *h.board, 3, 1, CellBonus, BonusX2);
  EXPECT_EQ(c->Slot, 1);
  h.board->RemoveChild(c, false);
  EXPECT_EQ(m->Slots[1].Pending, nullptr);
}

TEST(Flights, ToolFliesIntoItsSlotAndCountsThere) {
  Harness h;
  nettest::SetBoard(*h.board, {"1 B3 2"});
  TBonusPanel* panel = Make<TBonusPanel>(*h.root);
  auto* f = Make<TFallenVisBonus>(*h.board, *h.board, 2, 1, CellBonus, BonusClock);
  ASSERT_EQ(f->Path.ControlCount, 4);
  EXPECT_EQ(f->Path.SamplesPerSegment, 50);
  EXPECT_EQ(f->Path.Control(3).X, panel->SlotCentres[3].X);
  EXPECT_EQ(h.hooks.Only("board trail"), std::vector<std::string>{"board trail @Fire4.prt"});
  // Just short of the landing: the icon is almost over its slot, but the count has to stay 0 until
  // the flight arrives.
  h.Frames(119);
  EXPECT_NEAR(f->Icon->PosX, 593, 3);  // the 40-px icon over the slot (593, 536)
  EXPECT_NEAR(f->Icon->PosY, 536, 3);
  EXPECT_EQ(panel->GetCount(BonusClock), 0);
  h.Frames(2);
  EXPECT_EQ(panel->GetCount(BonusClock), 1);
  EXPECT_TRUE(panel->Slots[3].Icon->Visible);
  EXPECT_EQ(h.hooks.Only("tool hint"), std::vector<std::string>{"tool hint 3"});
}

TEST(Flights, AngryChipSpinsIntoThePictureAndStartsItsShake) {
  ArtHarness h;
  TArtMaster* art = Make<TArtMaster>(*h.root);
  auto* f = Make<TFallenBonusAngryChip>(*h.board, *h.board, 1, 1);
  EXPECT_EQ(f->Path.SamplesPerSegment, 10);
  EXPECT_FLOAT_EQ(f->Path.Control(5).X, PixelX(148));
  EXPECT_FLOAT_EQ(f->Path.Control(5).Y, PixelY(180));
  EXPECT_EQ(h.hooks.Only("game trail"), std::vector<std::string>{"game trail @Fire3.prt"});
  h.Frames(100);
  // The icon turns by 0.1 in each frame, so 100 frames give 10.
  EXPECT_NEAR(f->Icon->Angle, 10, 1e-3);
  EXPECT_EQ(art->State, asIdle);
  // After 241 frames in all the chip has landed. Only the landing starts the shake; at frame 100
  // the picture was still idle.
  h.Frames(141);
  EXPECT_EQ(art->State, asShake);
  EXPECT_EQ(art->PiecesLeft, 2);  // won by the fly-off, whatever is left
}

TEST(Flights, TheBoardsCollectedItemsEachGetTheirFlightAndASaveCountsThoseInTheAir) {
  Harness h;
  // A board of one row, so each item already lies at the bottom of its column and a single
  // CollectItems takes all six. B2 and B4 are the two tools.
  nettest::SetBoard(*h.board, {"A1 B2 B5 B7 B8 B4"});
  TCollectFlights flights(*h.board);
  h.board->SetHooks({.Flights = &flights});
  // The flight of B7 gets its slot from this master, so it is made before the items are collected.
  Make<TBonusXXMaster>(*h.root);
  h.board->CollectItems();
  EXPECT_EQ(ChildrenOf<TFallenArt>(*h.board), 1);
  EXPECT_EQ(ChildrenOf<TFallenVisBonus>(*h.board), 2);
  EXPECT_EQ(ChildrenOf<TFallenBonusMoney>(*h.board), 1);
  EXPECT_EQ(ChildrenOf<TFallenBonusXX>(*h.board), 1);
  EXPECT_EQ(ChildrenOf<TFallenBonusAngryChip>(*h.board), 1);
  EXPECT_EQ(nettest::BoardText(*h.board), ". . . . . .");

  // The record starts with 3 of tool 2 and an empty second slot, to show that a tool in the air is
  // added to the count, 3 + 1 = 4, while a multiplier replaces what its slot held.
  TPlayerRec rec;
  rec.Bonuses[2] = 3;
  rec.SavedXX[2] = {1, 0};
  StoreFlightsInAir(*h.board, rec);
  EXPECT_EQ(rec.Bonuses[2], 4);
  EXPECT_EQ(rec.Bonuses[4], 1);
  EXPECT_EQ(rec.SliceStates[1], 1);
  // B7 is the x3, and with both slots free it had reserved slot 2; it is stored with its full 3600
  // ticks.
  EXPECT_EQ(rec.SavedXX[2].Kind, 3);
  EXPECT_FLOAT_EQ(rec.SavedXX[2].Time, 3600);
}

}  // namespace
