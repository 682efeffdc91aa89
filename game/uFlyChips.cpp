/*
 * Animates what stands in or over a cell while the board swaps, drops, drags or recolours its
 * content. A carrier fixes both ends of its flight when it is made; each StepMe then turns the
 * board's Progress, which runs from 1 down to 0, or for a start flight its own countdown, into a
 * point between them. The drag follows the mouse until it is let go, the sap and paint effects
 * last as long as their board state, and the glints run on a Phase that falls with TimeFactor. A
 * cell points at its carrier through Fly, so a carrier that ends must clear that pointer too.
 */
#include "game/uFlyChips.h"

#include <algorithm>
#include <cmath>

#include "core/uInput.h"
#include "core/uRandom.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uGameVis.h"
#include "game/uNet.h"
#include "render/uTex.h"

namespace selv {


namespace {

constexpr double kHalfPi = 1.5707963267948966;
void Play(TSample sample) {
  if (SoundDepot) SoundDepot->PlaySample(sample);
}

void Centre(const TNet& net, int32_t col, int32_t row, float& x, float& y) { net.CellCenter(col, row, x, y); }

// The mouse inside the 40 x 40 box of a cell while drag swapping is on.
bool MouseStart(const TNet& net, int32_t col, int32_t row) {
  if (!MyMouse || GameDat.DragNDrop == 0) return false;
  // Cells count from 1: column 1 begins at OriginX, column 3 begins 80 px to its right.
  const int32_t x = net.OriginX() + (col - 1) * TNet::kCellPixels;
  const int32_t y = net.OriginY() + (row - 1) * TNet::kCellPixels;
  return MyMouse->InBox(x, y, TNet::kCellPixels, TNet::kCellPixels);
}

// The pointer is cleared only if it still names this flight; a cell that has meanwhile been given
// another carrier keeps it.
void EndCarrier(TNet& net, TFly& fly) {
  fly.Dead = true;
  if (net.IsCell(fly.Col, fly.Row) && net.Grid.At(fly.Col, fly.Row).Fly == &fly) net.Grid.At(fly.Col, fly.Row).Fly = nullptr;
}

// t is not clamped, so the callers keep it within 0..1.
void Lerp(TFly& f, float sx, float sy, float ex, float ey, double t) {
  f.X = static_cast<float>(sx + (ex - sx) * t);
  f.Y = static_cast<float>(sy + (ey - sy) * t);
}

// Lays out only the rectangle and blend state; texture and UV are left to the caller.
TTexRect* CellSprite(TMaster* owner, const TNet& net, int32_t col, int32_t row, int32_t size, int32_t block) {
  auto* s = Make<TTexRect>(*owner);
  s->StateBlock1 = block;
  const int32_t x = net.OriginX() + (col - 1) * TNet::kCellPixels;
  const int32_t y = net.OriginY() + (row - 1) * TNet::kCellPixels;
  s->SetRect(x, y, x + size, y + size);
  return s;
}

}  // namespace

// The last three quarters of Progress are stretched over a quarter sine. At p = 0.8 b is 1 and the
// result is 0; at p = 0.375 b is 0.5, the angle is 135 degrees and the result is about 0.29; at p
// = 0 it is 1.
float FallFraction(float p) {
  const double b = p > 0.75f ? 1.0 : p / 0.75;
  return static_cast<float>(1 - std::sin(kHalfPi + (1 - b) * kHalfPi));
}

// The 30 is fixed here, so a flight made with another duration starts at another point of the
// curve. Countdown 15 gives 157.5 degrees, about 0.62 of the way.
float StartFraction(float countdown) {
  const double a = (1 - 0.5 * countdown / 30) * kHalfPi + kHalfPi;
  return static_cast<float>(1 - std::sin(a));
}

int32_t GlintFrame(float phase) {
  if (phase > 0.83f) return 1;
  if (phase > 0.67f) return 2;
  if (phase > 0.5f) return 3;
  if (phase > 0.33f) return 4;
  if (phase > 0.17f) return 5;
  return 6;
}

// Each sheet holds six frames of six colours, stored frame by frame. Value 9 at phase 0.6 is frame
// 3 and reads entry 2 * 6 + 2 = 14 of txGlares2.
bool GlintUV(int32_t value, float phase, int32_t& texture, int32_t& uvIndex) {
  if (value < 1 || value > 12) return false;
  const int32_t f = GlintFrame(phase);
  if (value <= 6) {
    texture = txGlares1;
    uvIndex = (f - 1) * 6 + (value - 1);
  } else {
    texture = txGlares2;
    uvIndex = (f - 1) * 6 + (value - 7);
  }
  return true;
}

// It can hide the sprite but never shows it, so callers set Visible first and call this
// afterwards.
void SetGlintSprite(TTexRect& sprite, int32_t value, float phase) {
  int32_t tex = 0, uv = 0;
  if (!GlintUV(value, phase, tex, uv)) {
    sprite.Visible = false;
    return;
  }
  sprite.TexIndex = tex;
  sprite.SetUVRect(tex == txGlares1 ? GlareUV[uv] : Glare2UV[uv]);
  sprite.UploadVertices();
}

// ---- carriers ----

TCarrier::TCarrier(TNet& net, TFlyKind kind, int32_t col, int32_t row, int32_t fromCol, int32_t fromRow,
                   int32_t toCol, int32_t toRow)
    : net_(net) {
  // The animated cell is passed apart from the two ends because it is the destination for swaps
  // and falls but the origin for a refused swap.
  Kind = kind;
  Serial = static_cast<uint32_t>(++net.FlyCounter);
  Col = col;
  Row = row;
  Centre(net, fromCol, fromRow, StartX, StartY);
  Centre(net, toCol, toRow, EndX, EndY);
}

void TCarrier::FromMouse(int32_t col, int32_t row, float& x, float& y) const {
  if (!MouseStart(net_, col, row)) return;
  x = MyMouse->WorldX();
  y = MyMouse->WorldY();
}

// Once this returns true the object is dead and unhooked from its cell, so the callers skip their
// move.
bool TCarrier::EndedByIdleBoard() {
  if (net_.AState != NetIdle) return false;
  EndCarrier(net_, *this);
  return true;
}

void TCarrier::MoveAlong(float sx, float sy, double t) { Lerp(*this, sx, sy, EndX, EndY, t); }

TFlyChip::TFlyChip(TNet& net, int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow)
    : TCarrier(net, FlySwap, toCol, toRow, fromCol, fromRow, toCol, toRow) {
  // A chip dropped by hand on its destination starts from the mouse, not from the centre of the
  // cell it came from.
  FromMouse(toCol, toRow, StartX, StartY);
  X = StartX;
  Y = StartY;
}

void TFlyChip::StepMe() {
  if (!EndedByIdleBoard()) MoveAlong(StartX, StartY, 1.0 - net_.Progress);
}

TFallChip::TFallChip(TNet& net, int32_t col, int32_t fromRow, int32_t toRow, bool fromAbove)
    : TCarrier(net, FlyFall, col, toRow, col, fromRow, col, toRow) {
  FromAbove = fromAbove;
  X = StartX;
  Y = StartY;
}

void TFallChip::StepMe() {
  if (!EndedByIdleBoard()) MoveAlong(StartX, StartY, FallFraction(net_.Progress));
}

TStartChip::TStartChip(TNet& net, int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration)
    : TCarrier(net, FlyStart, col, toRow, col, fromRow, col, toRow) {
  Delay = delay;
  Countdown = duration;
  // Placed at once, so a chip that waits out its delay already stands about 29 % along its way
  // when the duration is 30.
  MoveAlong(StartX, StartY, StartFraction(Countdown));
}

TStartChip::~TStartChip() { RevealSlice(); }

void TStartChip::RevealSlice() {
  if (!net_.IsCell(Col, Row)) return;
  // The slice number comes from the grid, not from the flight, so the destination cell must
  // already hold its piece when this runs.
  const TNetCell& c = net_.Grid.At(Col, Row);
  if (c.Kind == CellArt) ScreenLinks().RevealSlice(c.Value);
}

void TStartChip::StepMe() {
  // While the passage runs, a pending delay is held. Otherwise it is cut to zero as soon as no
  // more than one further step remains: with TimeFactor 1 a delay of 3 goes to 2, then 1, which
  // becomes 0 and plays the sound in that second step. A flight made with no delay skips this
  // block.
  if (!ScreenLinks().PassageRunning() && Delay > 0) {
    Delay = std::max(Delay - TimeFactor, 0.0f);
    if (Delay - TimeFactor <= 0) {
      Delay = 0;
      RevealSlice();
      Play(TSample::StartLevel_FallDown);
    }
  }
  // The exact comparison works because the delay is set or clamped to 0, and the flight begins in
  // the same step in which the delay ends.
  if (Delay == 0) Countdown = std::max(Countdown - TimeFactor, 0.0f);
  MoveAlong(StartX, StartY, StartFraction(Countdown));
}

TInvalidChip::TInvalidChip(TNet& net, int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow)
    : TCarrier(net, FlyInvalid, fromCol, fromRow, fromCol, fromRow, toCol, toRow) {
  FromX = StartX;
  FromY = StartY;
  // Only the way out may begin at the mouse. StartX and StartY stay at the cell's centre, where
  // the way back ends.
  FromMouse(toCol, toRow, FromX, FromY);
  X = FromX;
  Y = FromY;
}

void TInvalidChip::StepMe() {
  if (EndedByIdleBoard()) return;
  const float p = net_.Progress;
  // The first half of Progress goes out and the second comes back: p = 0.75 is halfway out, 0.5 is
  // at the far cell, 0.25 is halfway home.
  if (p >= 0.5f)
    MoveAlong(FromX, FromY, 1.0 - (p - 0.5) * 2);
  else
    MoveAlong(StartX, StartY, p * 2.0);
}

TDragNDropChip::TDragNDropChip(TNet& net, int32_t col, int32_t row) : net_(net) {
  Kind = FlyDrag;
  Serial = static_cast<uint32_t>(++net.FlyCounter);
  Col = col;
  Row = row;
  const TNetCell& c = net.Grid.At(col, row);
  CellKind = c.Kind;
  CellValue = c.Value;
  Centre(net, col, row, HomeX, HomeY);
  X = HomeX;
  Y = HomeY;
  // A bonus of no named kind has no picture, so it carries no sprite either.
  if (CellKind == CellChip || (CellKind == CellBonus && CellValue >= 1 && CellValue <= kBonusKinds)) {
    Sprite = CellSprite(this, net, col, row, TNet::kCellPixels, sbBlend_T_T);
    if (CellKind == CellChip) {
      Sprite->TexIndex = txChips;
      Sprite->SetUVRect(CellValue >= 1 && CellValue <= 36 ? ChipUV[CellValue] : TUVRect{});
    } else {
      Sprite->TexIndex = txBonuses;
      // BonusUV is indexed from 0, while ChipUV above takes the value as it is.
      Sprite->SetUVRect(BonusUV[CellValue - 1]);
    }
    Sprite->UploadVertices();
  }
}

// Fixes the point the flight home starts from, so it must run before the first step in
// NetDragReturn; until then DropX and DropY are 0. Without a mouse the last position serves.
void TDragNDropChip::Drop() {
  if (MyMouse) {
    DropX = MyMouse->WorldX();
    DropY = MyMouse->WorldY();
  } else {
    DropX = X;
    DropY = Y;
  }
  Centre(net_, Col, Row, HomeX, HomeY);
}

void TDragNDropChip::Place() {
  if (Sprite) {
    // X and Y are the centre of the 40 px cell, so the sprite is shifted by half a cell on both
    // axes.
    Sprite->MoveToWorld(X - Units20Px.X, Y + Units20Px.Y);
    Sprite->UploadVertices();
  } else if (CellKind == CellArt) {
    ScreenLinks().MoveSlice(CellValue, X, Y);
  }
}

void TDragNDropChip::StepMe() {
  // A dead drag must not call Place again, since for an art piece that would move the slice
  // itself.
  if (Dead) return;
  if (net_.AState == NetDragReturn) {
    Lerp(*this, DropX, DropY, HomeX, HomeY, 1.0 - net_.Progress);
  } else if (MyMouse) {
    X = MyMouse->WorldX();
    Y = MyMouse->WorldY();
  }
  Place();
}

// ---- effects without a carried cell ----

TSapChip::TSapChip(TNet& net, int32_t col, int32_t row) : net_(net) {
  Serial = static_cast<uint32_t>(++net.FlyCounter);
  Col = col;
  Row = row;
  Colour = net.Grid.At(col, row).Value;
  Centre(net, col, row, X, Y);
}

void TSapChip::StepMe() {
  if (net_.AState != NetSap) {
    Dead = true;
    return;
  }
  // The chip is drawn anew each step, as no sprite is kept. Colour 5 shows as 17 in the first half
  // of Progress and as 29 in the second.
  if (VisNet) VisNet->AddChip(Colour + (net_.Progress >= 0.5f ? 12 : 24), 0, X, Y, 3, 1);
}

TPaintChip::TPaintChip(TNet& net, int32_t col, int32_t row, int32_t newColour) : net_(net) {
  Serial = static_cast<uint32_t>(++net.FlyCounter);
  Col = col;
  Row = row;
  // The old colour is copied now because the fade needs it even after the cell is repainted.
  OldColour = net.Grid.At(col, row).Value;
  NewColour = newColour;
  Centre(net, col, row, X, Y);
  OldChip = CellSprite(this, net, col, row, TNet::kCellPixels, sbBlend_T_TD);
  NewChip = CellSprite(this, net, col, row, TNet::kCellPixels, sbBlend_T_TD);
  OldChip->TexIndex = NewChip->TexIndex = txChips;
  OldChip->SetUVRect(OldColour >= 1 && OldColour <= 36 ? ChipUV[OldColour] : TUVRect{});
  NewChip->SetUVRect(NewColour >= 1 && NewColour <= 36 ? ChipUV[NewColour] : TUVRect{});
  OldChip->Color = 0;
  NewChip->Color = 0;
  OldChip->SetColor(ColorWithAlpha(0xFFFFFF, 1));
  NewChip->SetColor(ColorWithAlpha(0xFFFFFF, 0));
}

void TPaintChip::StepMe() {
  if (net_.AState != NetPaint) {
    Dead = true;
    return;
  }
  // The two alphas add up to 1: at Progress 0.25 the old chip has 0.25 and the new one 0.75.
  OldChip->SetColor(ColorWithAlpha(0xFFFFFF, net_.Progress));
  NewChip->SetColor(ColorWithAlpha(0xFFFFFF, 1 - net_.Progress));
}

TBlinkChip::TBlinkChip(TNet& net, int32_t col, int32_t row) {
  Serial = static_cast<uint32_t>(++net.FlyCounter);
  Col = col;
  Row = row;
  CellKind = net.Grid.At(col, row).Kind;
  CellValue = net.Grid.At(col, row).Value;
  Sprite = CellSprite(this, net, col, row, 38, sbAdditiveBlend);
  Sprite->Visible = false;
  BlinkRunning = 1;
}

// The flag also drops when the preview is freed early (with the board, at a pause and leave).
TBlinkChip::~TBlinkChip() { BlinkRunning = 0; }

void TBlinkChip::StepMe() {
  // The clamp makes the test for exactly 0 below reliable. From 1 at speed 0.06 a preview lasts 17
  // steps at TimeFactor 1.
  Phase = std::max(0.0f, Phase - Speed * TimeFactor);
  Sprite->Visible = Phase <= 1;
  SetGlintSprite(*Sprite, CellValue, Phase);
  if (Phase == 0) {
    Dead = true;
    BlinkRunning = 0;
  }
}

// ---- glares ----

TGlare::TGlare(TNet& net, int32_t col, int32_t row, bool isHint) : net_(net) {
  IsHint = isHint;
  if (isHint) {
    Phase = 1;
    Play(TSample::HelpAppear);
  } else {
    // A phase above 1 is a hidden wait: 1.5 at speed 0.05 means 10 ticks unseen, then 20 ticks of
    // glint.
    Phase = static_cast<float>(1 + RandomFloat());
  }
  Speed = 0.05f;
  Sprite = Make<TTexRect>(*this);
  Sprite->StateBlock1 = sbAdditiveBlend;
  // SetCell lays out the sprite, so the sprite must exist by now.
  SetCell(col, row);
  Sprite->Visible = false;
}

void TGlare::SetCell(int32_t col, int32_t row) {
  Col = col;
  Row = row;
  // Off the board the old kind and value stay; the next StepMe then ends the glare.
  if (net_.IsCell(col, row)) {
    CellKind = net_.Grid.At(col, row).Kind;
    CellValue = net_.Grid.At(col, row).Value;
  }
  const int32_t x = net_.OriginX() + (col - 1) * TNet::kCellPixels;
  const int32_t y = net_.OriginY() + (row - 1) * TNet::kCellPixels;
  Sprite->SetRect(x, y, x + 38, y + 38);
  Sprite->UploadVertices();
}

void TGlare::StepMe() {
  Phase = std::max(0.0f, Phase - Speed * TimeFactor);
  const bool paused = ScreenLinks().Paused();
  Sprite->Visible = IsHint ? !paused : !paused && Phase <= 1;
  SetGlintSprite(*Sprite, CellValue, Phase);
  // The glint belongs to the content, not the place: a new kind or value in the cell ends it, hint
  // or not.
  const bool changed = !net_.IsCell(Col, Row) || net_.Grid.At(Col, Row).Kind != CellKind ||
                       net_.Grid.At(Col, Row).Value != CellValue;
  if (changed) {
    Dead = true;
    return;
  }
  if (IsHint) {
    if (net_.AState != NetIdle) {
      Dead = true;
      return;
    }
    // Old and no bubble open: it goes at once, mid-pass; otherwise each pass starts again.
    if (Age > 240 && !ScreenLinks().HintBubble())
      Dead = true;
    else if (Phase == 0)
      Phase = 1;
  } else if (Phase == 0) {
    Dead = true;
  }
}

}  // namespace selv
