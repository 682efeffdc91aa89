// The multiplier slots: their product, the choice of a slot, the restore from a saved level, the
// coins, expiry and the freeze at the level's end.
#include <gtest/gtest.h>

#include <cmath>

#include "game/uBonusXX.h"
#include "render/uVisual.h"
#include "tests/game/BonusHarness.h"

using namespace selv;
using bonustest::Harness;

namespace {

int32_t Coins(const TBonusXXMaster& m) {
  int32_t n = 0;
  for (TBasic* c = m.FirstChild; c; c = c->Next) n += dynamic_cast<TFlyCoin*>(c) != nullptr;
  return n;
}

TEST(BonusXX, ProductOfBothSlotsAndTheChoiceOfASlot) {
  Harness h;
  TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
  EXPECT_EQ(BonusXXMaster, m);
  const int dummy = 0;
  struct Case {
    int m1, m2;
    float r1, r2;
    bool pend1, pend2;
    int product, chosen;
  } cases[] = {
      {1, 1, 0, 0, false, false, 1, 2},           // both free: slot 2 first
      {1, 2, 0, 100, false, false, 2, 1},         // slot 2 held: slot 1
      {1, 1, 0, 0, false, true, 1, 1},            // slot 2 reserved by a flight
      {3, 2, 900, 100, false, false, 6, 2},       // both held: the least time left
      {3, 3, 100, 900, false, false, 9, 1},
      {2, 2, 500, 500, false, false, 4, 1},       // a tie goes to slot 1
      {1, 1, 0, 0, true, true, 1, 1},             // both reserved, no time on either
      {2, 1, 50, 0, false, true, 2, 2},           // held 50 ticks against a reserved empty slot
  };
  for (const Case& c : cases) {
    m->Slots[1].Multiplier = c.m1, m->Slots[2].Multiplier = c.m2;
    m->Slots[1].Remaining = c.r1, m->Slots[2].Remaining = c.r2;
    m->Slots[1].Pending = c.pend1 ? &dummy : nullptr;
    m->Slots[2].Pending = c.pend2 ? &dummy : nullptr;
    EXPECT_EQ(m->Multiplier(), c.product) << c.m1 << "x" << c.m2;
    EXPECT_EQ(m->ChooseSlot(), c.chosen) << c.m1 << "x" << c.m2 << " " << c.r1 << "/" << c.r2;
  }
}

TEST(BonusXX, SetSlotRunsSixtySecondsAndTheIconShowsTheFactor) {
  Harness h;
  TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
  EXPECT_FALSE(m->Slots[1].Icon->Visible);
  EXPECT_FALSE(m->Slots[2].Icon->Visible);
  m->SetSlot(2, BonusX3, 60);
  EXPECT_FLOAT_EQ(m->Slots[2].Remaining, 3600);
  EXPECT_EQ(m->Slots[2].Multiplier, 3);
  EXPECT_TRUE(m->Slots[2].Icon->Visible);
  EXPECT_FLOAT_EQ(m->Slots[2].Icon->V()[0].U, HeartUV[2].U1);
  m->SetSlot(2, BonusX2, 60);  // overwritten with its own factor
  EXPECT_EQ(m->Multiplier(), 2);
  EXPECT_FLOAT_EQ(m->Slots[2].Icon->V()[0].U, HeartUV[1].U1);
  // The icon is 16 px at (211, 423); the centre 7 px in.
  EXPECT_FLOAT_EQ(m->Slots[2].CentreX, PixelX(218));
  EXPECT_FLOAT_EQ(m->Slots[2].CentreY, PixelY(430));
}

TEST(BonusXX, RestoredFromASavedLevelInWholeSecondsHalvesToEven) {
  struct Case {
    int kind;
    float time;
    int multiplier;
    float remaining;
  } cases[] = {
      {2, 0, 1, 0},     {2, 29, 1, 0},     {2, 30, 1, 0},       // 0.5 s rounds to 0: empty
      {3, 31, 3, 60},   {3, 90, 3, 120},                        // 1.5 s rounds to 2
      {2, 150, 2, 120}, {1, 3600, 1, 0},   {7, 3600, 1, 0},     // kinds other than 2 and 3: empty
  };
  for (const Case& c : cases) {
    Harness h;
    CurPlayer().SavedGame = 1;
    CurPlayer().SavedXX[1] = {c.kind, c.time};
    TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
    EXPECT_EQ(m->Slots[1].Multiplier, c.multiplier) << c.kind << " " << c.time;
    EXPECT_FLOAT_EQ(m->Slots[1].Remaining, c.remaining) << c.kind << " " << c.time;
    EXPECT_EQ(m->Slots[2].Multiplier, 1);
  }
  Harness h;  // without a saved level the record's slots are not read
  CurPlayer().SavedXX[1] = {3, 3600};
  EXPECT_EQ(Make<TBonusXXMaster>(*h.root)->Multiplier(), 1);
}

TEST(BonusXX, CoinsAtMostOncePerFortyTicksAndOnlyFromActiveSlots) {
  Harness h;
  TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
  TotalTime = 100;
  m->EmitCoins();
  EXPECT_EQ(Coins(*m), 0);  // no active slot
  m->SetSlot(1, BonusX2, 60);
  m->SetSlot(2, BonusX3, 60);
  TotalTime = 140;  // not more than 40 after the last round
  m->EmitCoins();
  EXPECT_EQ(Coins(*m), 0);
  TotalTime = 140.5f;
  m->EmitCoins();
  m->EmitCoins();
  EXPECT_EQ(Coins(*m), 2);  // one per active slot, once
  // A coin fades from 0.75 over 40 ticks and ends.
  TFlyCoin* coin = dynamic_cast<TFlyCoin*>(m->LastChild);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->Sprite->StateBlock1, sbBlend_D_TD);
  EXPECT_FLOAT_EQ(coin->X, m->Slots[2].CentreX);
  EXPECT_NEAR(coin->Sprite->CentreX, m->Slots[2].CentreX + 2 * UnitsPerPixel, 1e-6);
  coin->Update();
  EXPECT_EQ(coin->Sprite->Color >> 24, static_cast<uint32_t>(std::lround(0.75 * (1 - 1.0 / 40) * 255)));
  for (int i = 0; i < 41; ++i) m->Update();
  EXPECT_EQ(Coins(*m), 0);
}

TEST(BonusXX, ExpiryDropsTheFactorAtOnceUnlessFrozen) {
  Harness h;
  TBonusXXMaster* m = Make<TBonusXXMaster>(*h.root);
  m->SetSlot(1, BonusX2, 5);  // 300 ticks
  m->SetSlot(2, BonusX3, 60);
  for (int i = 0; i < 20; ++i) m->Update();
  // From 282.6 ticks left the icon pulses: alpha 0.5 + 0.5 sin(0.2 x remaining).
  const float left = m->Slots[1].Remaining;
  EXPECT_FLOAT_EQ(left, 280);
  EXPECT_EQ(m->Slots[1].Icon->Color, ColorWithAlpha(0xFFFFFF, static_cast<float>(0.5 + 0.5 * std::sin(0.2 * left))));
  for (int i = 0; i < 279; ++i) m->Update();
  EXPECT_EQ(m->Multiplier(), 6);
  m->Update();
  EXPECT_EQ(m->Multiplier(), 3);
  EXPECT_FALSE(m->Slots[1].Icon->Visible);
  EXPECT_EQ(h.hooks.Only("board burst"),
            std::vector<std::string>{"board burst @TimeOff.prt 76,429"});
  m->FreezeSlots();
  EXPECT_FLOAT_EQ(m->Slots[2].Remaining, 2147483648.0f);
  EXPECT_EQ(m->Slots[1].Remaining, 0);  // an empty slot stays empty
  TimeFactor = 100000;
  for (int i = 0; i < 100; ++i) m->Update();
  EXPECT_EQ(m->Multiplier(), 3);
}

}  // namespace
