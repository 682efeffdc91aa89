/*
 * Runs the two multiplier slots of the left panel and the coins they throw off. SetSlot gives a
 * slot its factor and its time in ticks, StepMe counts the time down and empties the slot, and a
 * factor above 1 marks a slot as running for the icon, the coins and the countdown alike. The
 * constructor refills the slots of a saved level through the same SetSlot.
 */
#include "game/uBonusXX.h"

#include <cmath>

#include "core/uTime.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameLinks.h"
#include "game/uGameDat.h"
#include "game/uNetCell.h"
#include "render/uPartMaster.h"
#include "render/uVisual.h"

namespace selv {


namespace {
constexpr int32_t kSlotX[3] = {0, 69, 211};
constexpr int32_t kSlotY = 423;
constexpr int32_t kIconPixels = 16;
}  // namespace

// ---- TFlyCoin ----

TFlyCoin::TFlyCoin(float x, float y, int32_t multiplier) : X(x), Y(y) {
  Sprite = Make<TTexRect>(*this);
  Sprite->TexIndex = txHearts;
  Sprite->SetRect(0, 0, 17, 16);
  Sprite->CentreOnOrigin();
  // The slot icons use cell 1 for x2 and cell 2 for x3, so multiplier - 1 gives the coin the shape
  // of its slot's icon; a number outside 1..4 falls back to cell 1.
  Sprite->SetUVRect(HeartUV[multiplier - 1 >= 0 && multiplier - 1 < 4 ? multiplier - 1 : 1]);
  Sprite->UploadVertices();
  Sprite->UseWorldMatrix = true;
  Sprite->CentreX = X + 2 * UnitsPerPixel;
  Sprite->CentreY = Y - 1 * UnitsPerPixel;
  Sprite->StateBlock1 = sbBlend_D_TD;
  SetStateInfo(3, 40, &TFlyCoin::FadeState);
  SetState(3);
}

void TFlyCoin::FadeState(TStateEvent e) {
  if (e == seTick) {
    // Progress runs from 1 down to 0: the coin starts at alpha 0.75 and has 0.375 halfway.
    Sprite->SetColor(ColorWithAlpha(0xFFFFFF, 0.75f * Progress));
  } else if (e == seEnd) {
    Dead = true;
  }
}

// ---- TBonusXXMaster ----

TBonusXXMaster::TBonusXXMaster() : TCurrent<TBonusXXMaster>(BonusXXMaster, this) {
  // Both icons must exist before UpdateIcons and SetSlot, which touch the two of them.
  CreateSlot(1, kSlotX[1], kSlotY);
  CreateSlot(2, kSlotX[2], kSlotY);
  UpdateIcons();
  const TPlayerRec& p = CurPlayer();
  if (!p.SavedGame) return;
  for (int32_t slot = 1; slot <= 2; ++slot) {
    // Whole seconds, halves to even: a slot with less than half a second left stays empty.
    const int32_t s = RoundHalfEven(p.SavedXX[slot].Time / 60.0);
    // 90 ticks give 2 s, while exactly 30 ticks round to 0 and are dropped.
    if (s <= 0) continue;
    if (p.SavedXX[slot].Kind == 2) SetSlot(slot, BonusX2, s);
    if (p.SavedXX[slot].Kind == 3) SetSlot(slot, BonusX3, s);
  }
}

TBonusXXMaster::~TBonusXXMaster() = default;

void TBonusXXMaster::CreateSlot(int32_t slot, int32_t x, int32_t y) {
  TMultiplierSlot& s = Slots[slot];
  s.Icon = Make<TTexRect>(*this);
  s.Icon->TexIndex = txHearts;
  s.Icon->StateBlock1 = sbBlend_T_TD;
  s.Icon->SetRect(x, y, x + kIconPixels, y + kIconPixels);
  s.Icon->SetUVRect(HeartUV[2]);
  s.Icon->UploadVertices();
  s.CentreX = PixelXAny(x + 7);
  s.CentreY = PixelYAny(y + 7);
  s.Multiplier = 1;
}

int32_t TBonusXXMaster::ChooseSlot() const {
  auto free = [&](int32_t i) { return Slots[i].Multiplier <= 1 && !Slots[i].Pending; };
  if (free(2)) return 2;
  if (free(1)) return 1;
  return Slots[2].Remaining < Slots[1].Remaining ? 2 : 1;
}

void TBonusXXMaster::SetSlot(int32_t slot, int32_t kind, int32_t seconds) {
  if (slot < 1 || slot > 2) return;
  TMultiplierSlot& s = Slots[slot];
  s.Remaining = static_cast<float>(seconds) * 60;
  if (kind == BonusX2) s.Multiplier = 2;
  if (kind == BonusX3) s.Multiplier = 3;
  // Also makes an icon opaque again that was pulsing when its slot was refilled.
  UpdateIcons();
}

void TBonusXXMaster::UpdateIcons() {
  for (int32_t i = 1; i <= 2; ++i) {
    TMultiplierSlot& s = Slots[i];
    s.Icon->Visible = s.Multiplier > 1;
    s.Icon->SetUVRect(HeartUV[s.Multiplier == 2 ? 1 : 2]);
    s.Icon->Color = 0;  // forces the colour rewrite and the upload
    s.Icon->SetColor(0xFFFFFFFF);
  }
}

int32_t TBonusXXMaster::Multiplier() const { return Slots[1].Multiplier * Slots[2].Multiplier; }

void TBonusXXMaster::EmitCoins() {
  if (!(TotalTime > LastCoinTime + kCoinInterval)) return;
  LastCoinTime = TotalTime;
  for (int32_t i = 1; i <= 2; ++i)
    if (Slots[i].Multiplier > 1) Make<TFlyCoin>(*this, Slots[i].CentreX, Slots[i].CentreY, Slots[i].Multiplier);
}

// At 2^31 a float cannot resolve a step of a few ticks, so the subtraction in StepMe rounds back
// to the same value.
void TBonusXXMaster::FreezeSlots() {
  for (int32_t i = 1; i <= 2; ++i)
    if (Slots[i].Multiplier > 1) Slots[i].Remaining = kFrozen;
}

void TBonusXXMaster::StepMe() {
  for (int32_t i = 1; i <= 2; ++i) {
    TMultiplierSlot& s = Slots[i];
    if (s.Multiplier <= 1) continue;
    s.Remaining -= TimeFactor;
    if (s.Remaining <= 0) {
      s.Multiplier = 1;
      s.Icon->Visible = false;
      if (TGamePartMaster* p = BonusHooks().BoardParticles()) p->AddMovingBurst("@TimeOff.prt", s.CentreX, s.CentreY);
    } else if (s.Remaining <= kPulseTicks) {
      // A pulse takes 2 pi / 0.2, about 31.4 ticks, so 282.6 ticks show about nine; 100 ticks left
      // give sin(20) = 0.91 and an alpha of 0.96.
      s.Icon->SetColor(ColorWithAlpha(0xFFFFFF, static_cast<float>(0.5 + 0.5 * std::sin(0.2 * s.Remaining))));
    }
  }
}

}  // namespace selv
