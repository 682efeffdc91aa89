/*
 * Runs the row of bonus slots and the hammer taken from it. Counts live in the current player's
 * record; clicks and keys spend a bonus through ChangeCount, which lowers the count, refreshes the
 * labels and lets UseBonus act on the board and the hooks. The hammer is paid for when it is
 * picked up, not when it strikes. So each way of giving it back (a click on its slot, the flight
 * home, PutHammerBack) must add one again, while HammerUsed adds nothing.
 */
#include "game/uBonusPanel.h"

#include <algorithm>

#include "core/uInput.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameLinks.h"
#include "game/uGameDat.h"
#include "render/uPartMaster.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "ui/uFonts.h"

namespace selv {


namespace {

struct TSlotPlace {
  int32_t X, Y;   // top-left pixel
  int32_t LabelDX;
};
// Entry 0 is a filler, so that slots count from 1 as in the player's bonus counts.
constexpr TSlotPlace kPlaces[TBonusPanel::kSlots + 1] = {
    {0, 0, 0}, {380, 536, -8}, {486, 536, -4}, {593, 536, 4}, {684, 536, 0}};
constexpr int32_t kSlotSide = 41;  // the pixels x .. x + 40
constexpr int32_t kIconSide = 40;
constexpr int32_t kHighlightRow = 12;  // the highlight icons lie two rows lower in the sheet

// The eight neighbours, clockwise from above.
constexpr int32_t kAround[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

void Play(TSample s) {
  if (SoundDepot) SoundDepot->PlaySample(s);
}

// Made hidden; UpdateIcons decides which of a slot's two icons shows.
TTexRect* SlotIcon(TMaster& owner, int32_t x, int32_t y, int32_t cell) {
  TTexRect* t = Make<TTexRect>(owner);
  t->TexIndex = txBonuses;
  t->SetUVRect(BonusUV[cell]);
  t->SetRect(x, y, x + kIconSide, y + kIconSide);
  t->StateBlock1 = sbBlend_T_T;
  t->UploadVertices();
  t->Visible = false;
  return t;
}

void BurstAtCell(TGamePartMaster* master, const char* file, int32_t col, int32_t row) {
  if (!master || !Net) return;
  float x, y;
  Net->CellCenter(col, row, x, y);
  master->AddMovingBurst(file, x, y);
}

}  // namespace

// Diagonal neighbours count too. IsCell must come before the grid lookup, since a cell on the edge
// has neighbours off the board (column 1 asks for column 0).
bool HasArtNeighbour(const TNet& board, int32_t col, int32_t row) {
  for (const auto& d : kAround) {
    const int32_t c = col + d[0], r = row + d[1];
    if (board.IsCell(c, r) && board.Grid.At(c, r).Kind == CellArt) return true;
  }
  return false;
}

// ---- TBonusPanel ----

TBonusPanel::TBonusPanel() : TCurrent<TBonusPanel>(BonusPanel, this) {
  for (int32_t i = 1; i <= kSlots; ++i) {
    const TSlotPlace& p = kPlaces[i];
    TBonusSlot& s = Slots[i];
    s.Rect = {p.X, p.Y, kSlotSide, kSlotSide};
    // The middle of the 41 pixels x to x + 40 is x + 20: slot 1 at (380, 536) has its centre at
    // (400, 556).
    SlotCentres[i] = {PixelXAny(p.X + 20), PixelYAny(p.Y + 20)};
    s.Icon = SlotIcon(*this, p.X, p.Y, i - 1);
    // Sheet cells count from 0, so slot 3 uses cell 2 for its normal icon and 2 + 12 = 14 for the
    // highlight.
    s.HighlightIcon = SlotIcon(*this, p.X, p.Y, i - 1 + kHighlightRow);
    TTexLabelExParams lp;
    lp.Font = FontMenuTitle;
    lp.LetterSpacing = -4;
    lp.HorzAlign = 0;
    lp.VertAlign = 1;
    lp.Text = "*0";
    s.CountLabel = Make<TTexLabelEx>(*this, lp);
    s.CountLabel->StateBlock1 = sbBlend_T_T;
    s.CountLabel->CentreX = PixelXAny(p.X + 40 + p.LabelDX);
    s.CountLabel->CentreY = PixelYAny(p.Y + 60);
  }
  UpdateLabels();
}

TBonusPanel::~TBonusPanel() = default;

int32_t TBonusPanel::GetCount(int32_t slot) const {
  return slot >= 1 && slot <= kSlots ? CurPlayer().Bonuses[slot] : 0;
}

// Changes the number only; the caller has to run UpdateLabels afterwards or the old count stays on
// screen.
void TBonusPanel::SetCount(int32_t slot, int32_t n) {
  if (slot >= 1 && slot <= kSlots) CurPlayer().Bonuses[slot] = n;
}

void TBonusPanel::UpdateLabels() {
  for (int32_t i = 1; i <= kSlots; ++i) {
    const int32_t n = GetCount(i);
    TTexLabelEx* l = Slots[i].CountLabel;
    const std::string text = "*" + IntToText(n);
    if (l->Text != text) l->SetText(text);
    l->Visible = n != 0;
  }
  UpdateIcons();
}

// An empty slot shows no icon. The highlight and the hover cursor appear only while the board is
// idle, which is also when a click can spend the bonus.
void TBonusPanel::UpdateIcons() {
  for (int32_t i = 1; i <= kSlots; ++i) {
    TBonusSlot& s = Slots[i];
    if (GetCount(i) == 0) {
      s.Icon->Visible = s.HighlightIcon->Visible = false;
    } else if (i == HoveredSlot && BoardIdle()) {
      s.HighlightIcon->Visible = true;
      s.Icon->Visible = false;
      BonusHooks().WantHoverCursor();
    } else {
      s.Icon->Visible = true;
      s.HighlightIcon->Visible = false;
    }
  }
}

bool TBonusPanel::BoardIdle() const { return Net && Net->AState == NetIdle; }

void TBonusPanel::HandleMouse() {
  if (!MyMouse) return;
  HoveredSlot = 0;
  for (int32_t i = 1; i <= kSlots && HoveredSlot == 0; ++i)
    if (GetCount(i) > 0 && MyMouse->InRect(Slots[i].Rect)) HoveredSlot = i;
  if (!MyMouse->Pressed(0)) return;
  // With a hammer in hand the other slots do not react; only a click on slot 1 counts.
  if (!ActiveHammer) {
    for (int32_t i = 1; i <= kSlots; ++i)
      if (MyMouse->InRect(Slots[i].Rect) && GetCount(i) > 0 && BoardIdle()) ChangeCount(i, -1);
  } else if (MyMouse->InRect(Slots[1].Rect)) {
    // The hammer in hand goes back at once.
    ChangeCount(1, +1);
    // The pointer is copied because Release gives up the ActiveHammer registration, and the object
    // is still needed to mark it dead.
    THammer* h = ActiveHammer;
    h->Release();
    h->Dead = true;
  }
}

bool TBonusPanel::HandleKey(uint16_t key) {
  if (!BoardIdle() || key < kKeyF1 || key > kKeyF6) return false;
  // F1 gives slot 1, F2 slot 2 and so on. A key beyond the last slot is ignored by ChangeCount but
  // still reported as handled.
  ChangeCount(key - (kKeyF1 - 1), -1);
  return true;
}

// Asks the mouse afresh instead of using HoveredSlot, so the answer does not depend on HandleMouse
// having run before.
bool TBonusPanel::MouseOver() {
  if (!MyMouse) return false;
  for (int32_t i = 1; i <= kSlots; ++i)
    if (GetCount(i) > 0 && MyMouse->InRect(Slots[i].Rect)) return true;
  return false;
}

void TBonusPanel::ChangeCount(int32_t slot, int32_t delta) {
  if (slot < 1 || slot > kSlots) return;
  const int32_t count = GetCount(slot);
  // Spending must not take a count below 0, and a second hammer cannot be drawn while one is out.
  // Giving back (+1) skips both tests, so it works with the hammer still active.
  if (delta <= 0) {
    if (count + delta < 0) return;
    if (slot == BonusHammer && ActiveHammer) return;
  }
  SetCount(slot, count + delta);
  UpdateLabels();
  // Only a delta of exactly -1 triggers the bonus. The icons are refreshed again afterwards
  // because the sap and the lamp take the board out of its idle state.
  if (delta == -1) {
    UseBonus(slot);
    UpdateIcons();
  }
}

void TBonusPanel::UseBonus(int32_t slot) {
  Play(TSample::Button2);
  switch (slot) {
    case BonusHammer:
      // The new hammer registers itself as ActiveHammer through its TCurrent base, so nothing is
      // stored here.
      if (!ActiveHammer) Make<THammer>(HammerRoom());
      break;
    case BonusSap: ApplySap(); break;
    case BonusClock: BonusHooks().AddSeconds(50); break;
    case BonusMagicLamp: ApplyPaint(); break;
    default: break;
  }
  if (TGamePartMaster* m = BonusHooks().BoardParticles())
    m->AddMovingBurst("@LittleExplosion_In.prt", SlotCentres[slot].X, SlotCentres[slot].Y);
}

// The target is the art cell, but the chip directly below it is what gets removed; both must lie
// on the board.
bool TBonusPanel::IsSapTarget(int32_t col, int32_t row) const {
  if (!Net || !Net->IsCell(col, row) || !Net->IsCell(col, row + 1)) return false;
  return Net->Grid.At(col, row).Kind == CellArt && Net->Grid.At(col, row + 1).Kind == CellChip;
}

void TBonusPanel::ApplySap() {
  if (!Net) return;
  IBonusHooks& h = BonusHooks();
  // The last row is left out because a target needs a row below it. Clearing chips during the scan
  // does not change later matches, as each chip belongs to the one art cell above it.
  for (int32_t r = 1; r <= Net->H() - 1; ++r)
    for (int32_t c = 1; c <= Net->W(); ++c) {
      if (!IsSapTarget(c, r)) continue;
      h.AddSapChip(c, r + 1);
      Net->ClearCell(c, r + 1);
      BurstAtCell(h.BoardParticles(), "@Expl_Sap.prt", c, r + 1);
    }
  // Spent even when nothing lay under a piece.
  Net->SetAState(NetSap);
  Play(TSample::SapUsed);
}

void ApplyPaint() {
  if (!Net) return;
  IBonusHooks& h = BonusHooks();
  for (int32_t r = 1; r <= Net->H(); ++r)
    for (int32_t c = 1; c <= Net->W(); ++c) {
      const TNetCell& cell = Net->Grid.At(c, r);
      // Only chips are cleared and art cells stay, so the scan order does not change which chips
      // qualify.
      if (!Net->IsCell(c, r) || cell.Kind != CellChip || !HasArtNeighbour(*Net, c, r)) continue;
      // Must come before ClearCell: cell refers into the grid, and the chip's old colour value is
      // still needed.
      h.AddPaintChip(c, r, Net->RandomColor(cell.Value));
      Net->ClearCell(c, r);
      BurstAtCell(h.GameParticles(), "@Expl_Paint.prt", c, r);
    }
  Net->SetAState(NetPaint);
}

// Shares IsSapTarget with ApplySap, so the chips that blink are the ones the sap would clear.
void TBonusPanel::PreviewSap() {
  if (!Net || GetCount(BonusSap) == 0) return;
  for (int32_t c = 1; c <= Net->W(); ++c)
    for (int32_t r = 1; r <= Net->H() - 1; ++r)
      if (IsSapTarget(c, r)) BonusHooks().AddBlinkChip(c, r + 1);
}

void TBonusPanel::PreviewPaint() {
  if (!Net || GetCount(BonusMagicLamp) == 0) return;
  for (int32_t r = 1; r <= Net->H(); ++r)
    for (int32_t c = 1; c <= Net->W(); ++c) {
      if (!Net->IsCell(c, r)) continue;
      const TCellKind k = Net->Grid.At(c, r).Kind;
      // Wider than ApplyPaint, which takes chips alone: here a cell of another kind blinks too,
      // unless it is art or wall.
      if (k != CellArt && k != CellWall && HasArtNeighbour(*Net, c, r)) BonusHooks().AddBlinkChip(c, r);
    }
}

void TBonusPanel::StepMe() {
  // Waiting for the running blink to end keeps a resting mouse from adding new blink chips on each
  // step.
  if (MyMouse && !BonusHooks().BlinkRunning() && BoardIdle()) {
    if (MyMouse->InRect(Slots[BonusSap].Rect))
      PreviewSap();
    else if (MyMouse->InRect(Slots[BonusMagicLamp].Rect))
      PreviewPaint();
  }
  // Repeated each step because the board can become idle or busy without a count changing, and the
  // hover cursor is asked for frame by frame.
  UpdateIcons();
}

void TBonusPanel::PutHammerBack() {
  bool landed = false;
  // Walks the children instead of using ActiveHammer, because a hammer on its way home has already
  // been released yet is not counted back. The Dead test skips hammers already landed or used,
  // which would otherwise be counted twice.
  for (TBasic* c = HammerRoom().FirstChild; c; c = c->Next)
    if (auto* h = dynamic_cast<THammer*>(c); h && !h->Dead) {
      h->Release();
      h->Visible = false;
      h->Dead = true;
      SetCount(BonusHammer, GetCount(BonusHammer) + 1);
      landed = true;
    }
  if (landed) UpdateLabels();
}

void TBonusPanel::SetHammersPaused(bool paused) {
  for (TBasic* c = HammerRoom().FirstChild; c; c = c->Next)
    if (auto* h = dynamic_cast<THammer*>(c); h && !h->Dead) h->SetPaused(paused);
}

TMaster& TBonusPanel::HammerRoom() { return HammerOwner ? *HammerOwner : static_cast<TMaster&>(*this); }

std::optional<TBonusKind> TBonusPanel::HoveredBonusSlot() {
  if (HoveredSlot < 1 || HoveredSlot > kSlots) return std::nullopt;
  return static_cast<TBonusKind>(HoveredSlot);
}

bool TBonusPanel::HammerOut() { return ActiveHammer != nullptr; }

bool TBonusPanel::HammerCanStrike() { return ActiveHammer && ActiveHammer->CanStrike(); }

// The count stays as it is: it was lowered when the hammer was taken.
void TBonusPanel::HammerUsed() {
  if (!ActiveHammer) return;
  THammer* h = ActiveHammer;
  h->Release();
  h->Dead = true;
}

// ---- THammer ----

THammer::THammer() : TCurrent<THammer>(ActiveHammer, this) {
  Sprite = Make<TTexRect>(*this);
  Sprite->TexIndex = txCursorHammerPassive;
  Sprite->SetupFromTexture(0, 0, true);
  Sprite->CentreOnOrigin();
  Sprite->UploadVertices();
  Sprite->UseWorldMatrix = true;
  Sprite->StateBlock1 = sbBlend_T_T;
  if (MyMouse) {
    Sprite->CentreX = MyMouse->WorldX() - 3 * UnitsPerPixel;
    Sprite->CentreY = MyMouse->WorldY() - 10 * UnitsPerPixel;
  }
  BonusHooks().ShowSystemCursor(false);
  // Remembers that this hammer still owes one show call. The system cursor works by a counter, so
  // an extra or a missing call would leave it wrong.
  cursorHidden_ = true;
}

THammer::~THammer() {
  if (cursorHidden_) BonusHooks().ShowSystemCursor(true);
}

// Can run twice on one hammer, as when PutHammerBack meets one already flying home; the flag keeps
// the cursor from being shown a second time.
void THammer::Release() {
  LeaveCurrent();
  if (cursorHidden_) BonusHooks().ShowSystemCursor(true);
  cursorHidden_ = false;
}

void THammer::SetPaused(bool paused) {
  Sprite->Visible = !paused;
  // A returning hammer is no longer ActiveHammer and only has its sprite hidden. Repeats do
  // nothing: the first pause shows the cursor and clears the flag, so a second finds paused true,
  // the flag false, and returns.
  if (ActiveHammer != this || paused != cursorHidden_) return;
  BonusHooks().ShowSystemCursor(paused);
  cursorHidden_ = !paused;
}

bool THammer::CanStrike() const {
  if (!Net || !MyMouse) return false;
  int32_t col, row;
  Net->ScreenToCell(MyMouse->X, MyMouse->Y, col, row);
  return Net->CanStrikeAt(col, row);
}

void THammer::StepMe() {
  if (Dead) return;  // given back or put back: landed already
  if (!Returning) {
    Sprite->TexIndex = CanStrike() ? txCursorHammerActive : txCursorHammerPassive;
    if (MyMouse) {
      Sprite->CentreX = MyMouse->WorldX() - 3 * UnitsPerPixel;
      Sprite->CentreY = MyMouse->WorldY() - 10 * UnitsPerPixel;
    }
    if (MyMouse && MyMouse->Pressed(1)) {
      Play(TSample::No);
      // Released before the flight, so the cursor is back at once and another hammer can be taken
      // while this one travels.
      Release();
      Returning = 1;
      ReturnProgress = 1;
      ReturnSpeed = 1 / kReturnTicks;
      StartX = Sprite->CentreX;
      StartY = Sprite->CentreY;
    }
    return;
  }
  // Runs from 1 down to 0; the clamp makes the last position exactly the slot centre instead of a
  // point beyond it.
  ReturnProgress = std::max(ReturnProgress - ReturnSpeed * TimeFactor, 0.0f);
  const TFloatPoint home = BonusPanel ? BonusPanel->SlotCentres[BonusHammer] : TFloatPoint{StartX, StartY};
  // Progress 1 is the start and 0 is home: from 4 to a home of 2, progress 0.5 gives 2 + (4 - 2) *
  // 0.5 = 3.
  Sprite->CentreX = home.X + (StartX - home.X) * ReturnProgress;
  Sprite->CentreY = home.Y + (StartY - home.Y) * ReturnProgress;
  if (ReturnProgress <= 0) {
    if (BonusPanel) {
      // Counted back only on landing, so the label leaves this hammer out while it flies.
      BonusPanel->SetCount(BonusHammer, BonusPanel->GetCount(BonusHammer) + 1);
      BonusPanel->UpdateLabels();
    }
    Dead = true;
  }
}

}  // namespace selv
