/*
 * Builds the sprites of the art pieces for the current player's level and runs the idle, shake and
 * fly-off states. The constructor reads the colour list and level map, fills missing cache folders
 * and creates the pieces; PlacePiece then turns a glowing piece into a placed one and counts
 * PiecesLeft down. Once started, the shake hands over to the fly-off, whose end calls WinLevel and
 * returns to idle. A piece without cache files has null sprites but is still counted and moved.
 */
#include "game/uArtMaster.h"

#include <climits>
#include <cmath>
#include <memory>

#include "core/uErrorLog.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uLevelMap.h"
#include "game/uNetCell.h"
#include "render/uVisual.h"

namespace selv {


bool TArtHooks::SavedSliceInPlace(int32_t) { return false; }
void TArtHooks::WinLevel() {}
void TArtHooks::CameraShake(bool, float) {}

// ---- TSlice ----

TSlice::TSlice(TArtMaster& art, int32_t piece, bool toCollect) : Art(art) {
  if (!SliceCacheComplete(art.Country, piece)) return;  // logged when the cache was built
  const std::string dir = SliceDir(art.Country, piece);
  auto sprite = [&](const char* file, int32_t block) {
    TTexRect256* s = Make<TTexRect256>(*this, 0, 0, dir + "\\" + file, true, 64);
    s->StateBlock1 = block;
    s->UseWorldMatrix = true;
    return s;
  };
  if (toCollect) Glow1 = sprite("Glow.tga", sbBlend_D_TD);
  SliceSprite = sprite("Slice.tga", toCollect ? sbBlend_TpD_TD : sbBlend_T_TD);
  if (toCollect) Glow2 = sprite("Glow.tga", sbBlend_D_TD);
  int32_t x1 = 0, y1 = 0;
  ReadCoords(art.Country, piece, x1, y1);
  // With x1 = 10, a width of 5 covers pixels 10 to 14 and gives 12, the middle pixel. A width of 4
  // covers 10 to 13 and also gives 12, the edge between the halves. PlacePiece makes up the
  // difference for odd sizes.
  HomeX = x1 + SliceSprite->PictureWidth / 2;
  HomeY = y1 + SliceSprite->PictureHeight / 2;
  SetAlpha(1);
}

void TSlice::SetPosition(TTexRect256* sprite, float x, float y) {
  sprite->CentreX = x;
  sprite->CentreY = y;
}

void TSlice::StepMe() {
  // Glow1 answers for all three sprites: it exists only together with Glow2 and the slice.
  if (!Glow1 || !Glow1->Visible) return;
  // All pieces pulse together, about once every 209 ticks.
  const double s = std::sin(TotalTime * 0.03);
  // The sine runs from -1 to 1, so a1 runs from 0.5 to 1 times Alpha, and the second glow's alpha
  // from 0.2 to 0.7 times Alpha.
  const float a1 = static_cast<float>(((s + 1) * 0.25 + 0.5) * Alpha);
  Glow1->SetColor(ColorWithAlpha(0x0080FF, a1));
  Glow2->SetColor(ColorWithAlpha(0xFF90FF, static_cast<float>(((s + 1) * 0.25 + 0.2) * Alpha)));
  TColorValue c;
  c.r = 0.5f * a1, c.g = 0.5f * a1, c.b = 0.5f, c.a = 1;
  SliceSprite->SetColor(FloatsToColor(c));
}

void TSlice::PlacePiece() {
  Placed = true;
  const bool oddW = SliceSprite && (SliceSprite->PictureWidth & 1);
  const bool oddH = SliceSprite && (SliceSprite->PictureHeight & 1);
  // An odd-sized picture has its centre in the middle of a pixel, not on an edge. The half pixel
  // is added in X but taken off in Y, because world Y grows upwards.
  X = CalcPixelX(Art.OffsetX + HomeX) + (oddW ? HalfPixel : 0.0f);
  Y = CalcPixelY(Art.OffsetY + HomeY) - (oddH ? HalfPixel : 0.0f);
  if (SliceSprite) SetPosition(SliceSprite, X, Y);
  if (Glow1 && Glow1->Visible) {
    for (TTexRect256* g : {Glow1, Glow2}) {
      g->Dead = true;
      g->Visible = false;
    }
    // Cleared because StepMe and MoveTo go by Glow1 and must not reach the dead sprites.
    Glow1 = Glow2 = nullptr;
    SliceSprite->StateBlock1 = sbBlend_T_T;
  }
  Art.PiecesLeft -= 1;
}

void TSlice::MoveTo(float x, float y) {
  X = x;
  Y = y;
  if (SliceSprite) SetPosition(SliceSprite, x, y);
  if (Glow1 && Glow1->Visible) {
    SetPosition(Glow1, x, y);
    SetPosition(Glow2, x, y);
  }
}

void TSlice::SetAlpha(float a) {
  if (a == Alpha) return;
  Alpha = a;
  if (SliceSprite) SliceSprite->SetColor(ColorWithAlpha(0xFFFFFF, a));
}

// ---- TArtMaster ----

TArtMaster::TArtMaster(TArtHooks* hooks) : TCurrent<TArtMaster>(ArtMaster, this), Hooks(hooks ? hooks : &DefaultHooks) {
  Country = LevelCountry(CurPlayer().Level);
  Shadow = Make<TTexRect256>(*this, OffsetX + 1, OffsetY - 1, ArtFileName(Country, "Shad"), false, 256);
  Shadow->StateBlock1 = sbBlend_T_TD;
  Shadow->SetColor(0xFFFFFFFF);
  BuildPieces();
  SetStateInfo(asIdle, kOpenEndedPeriod, &TArtMaster::IdleEvent);
  SetStateInfo(asShake, 180, &TArtMaster::ShakeEvent);
  SetStateInfo(asFlyOff, 330, &TArtMaster::FlyOffEvent);
  SetState(asIdle);
}

TArtMaster::~TArtMaster() = default;

void TArtMaster::BuildPieces() {
  // Without a colour list the pieces have no pictures, but the level still counts them.
  ReadMaskColors(Country, MaskColors);
  // Only the art cells matter: the numbers of the map, no colours drawn.
  TLevelInfo info;
  auto grid = std::make_unique<TNetGrid>();
  // If no art cell is found, largest stays INT_MIN: the loops from 1 to PieceCount never run, and
  // PiecesLeft starts far below 0.
  int32_t smallest = INT_MAX, largest = INT_MIN;
  if (ReadLevelMap(CurPlayer().Level, info, *grid, false))
    for (int32_t row = 1; row <= info.Height; ++row)
      for (int32_t col = 1; col <= info.Width; ++col) {
        const TNetCell& c = grid->At(col, row);
        if (c.Kind != CellArt) continue;
        smallest = c.Value < smallest ? c.Value : smallest;
        largest = c.Value > largest ? c.Value : largest;
      }
  // A level without art cells shows only the shadow and is never won by collection.
  PieceCount = largest < kMaxArtPieces ? largest : kMaxArtPieces;
  // Starts from the largest index, not from the number of pieces to collect. With art values 4 to
  // 6 it is 6; creating pieces 1 to 3 places them at once, which leaves 3.
  PiecesLeft = largest;
  for (int32_t i = 1; i <= PieceCount; ++i) {
    if (!MaskColors.Listed[i]) {
      LogAndTell("TArtMaster.BuildPieces: piece " + IntToText(i) + " is not in '" + ArtColorsFile(Country) + "'");
    } else if (!SliceCacheComplete(Country, i)) {
      // The result is ignored: false may just mean that the body exists, and BuildSlice logs a
      // body it cannot load.
      BuildArtBody(Country);
      BuildSlice(Country, i, MaskColors.Color[i]);
    }
    CreatePiece(i, smallest);
  }
}

void TArtMaster::CreatePiece(int32_t piece, int32_t smallest) {
  const bool placed = piece < smallest || Hooks->SavedSliceInPlace(piece);
  TSlice* s = Make<TSlice>(*this, *this, piece, !placed);
  if (placed) s->PlacePiece();
  Pieces[piece] = s;
}

void TArtMaster::HidePieces() {
  for (int32_t i = 1; i <= PieceCount; ++i)
    if (TSlice* s = Pieces[i]; s && !s->Placed)
      for (TTexRect256* t : {s->Glow1, s->SliceSprite, s->Glow2})
        if (t) t->Visible = false;
}

void TArtMaster::ShowPieces() {
  for (int32_t i = 1; i <= PieceCount; ++i)
    if (TSlice* s = Pieces[i]; s && !s->Placed)
      for (TTexRect256* t : {s->Glow1, s->SliceSprite, s->Glow2})
        if (t) t->Visible = true;
}

void TArtMaster::ShowCompleteAt(float x, float y) {
  // The offsets go first, as PlacePiece works out each position from them.
  OffsetX = WorldToPixelX(x) - 371;
  OffsetY = WorldToPixelY(y) - 141;
  Shadow->CentreX = x + 10 * UnitsPerPixel;
  Shadow->CentreY = y - 105 * UnitsPerPixel;
  Shadow->UseWorldMatrix = true;
  for (int32_t i = 1; i <= PieceCount; ++i)
    if (Pieces[i]) Pieces[i]->PlacePiece();
}

void TArtMaster::IdleEvent(TStateEvent) {}

void TArtMaster::ShakeEvent(TStateEvent e) {
  switch (e) {
    case seStart: Hooks->CameraShake(true, 0); break;
    case seTick:
      // The shake grows as the state runs out; placed pieces wander up to a pixel a tick.
      Hooks->CameraShake(true, 1 - Progress);
      for (int32_t i = 1; i <= PieceCount; ++i)
        if (TSlice* s = Pieces[i]; s && s->Placed) {
          // Each step starts from the last position, so the wandering adds up and the fly-off
          // begins wherever a piece has drifted to.
          const float r1 = static_cast<float>(RandomFloat()), r2 = static_cast<float>(RandomFloat());
          s->MoveTo(s->X + (r1 - 0.5f) * 2 * UnitsPerPixel, s->Y + (r2 - 0.5f) * 2 * UnitsPerPixel);
        }
      break;
    case seEnd:
      Hooks->CameraShake(false, 0);
      SetState(asFlyOff);
      break;
  }
}

void TArtMaster::FlyOffEvent(TStateEvent e) {
  switch (e) {
    case seStart: {
      // Away from the picture's centre, somewhat upwards. A piece on the centre itself stays put
      // sideways (the segment has no direction).
      const TFloatPoint c{PixelX(148), PixelY(180)};
      for (int32_t i = 1; i <= PieceCount; ++i)
        if (TSlice* s = Pieces[i]) {
          TFloatPoint b{s->X, s->Y};
          // With b pulled to 0.01 from c, the difference is a velocity of the same size for near
          // and far pieces.
          SetSegmentLength(c, b, 0.01f);
          s->VelX = b.X - c.X;
          s->VelY = b.Y - c.Y + static_cast<float>(RandomFloat()) * 0.005f;
        }
      break;
    }
    case seTick:
      for (int32_t i = 1; i <= PieceCount; ++i)
        if (TSlice* s = Pieces[i]; s && s->Placed) {
          s->MoveTo(s->X + s->VelX * TimeFactor, s->Y + s->VelY * TimeFactor);
          // The strongest upward start is 0.01 + 0.005 = 0.015; at a time factor of 1 it is used
          // up after 50 ticks, and the piece then falls.
          s->VelY -= 0.0003f * TimeFactorSq;
        }
      break;
    case seEnd:
      // SetState still runs on this object after the hook returns, so WinLevel must not free the
      // art master itself.
      Hooks->WinLevel();
      SetState(asIdle);
      break;
  }
}

}  // namespace selv
