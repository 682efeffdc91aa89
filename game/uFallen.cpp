/*
 * Flies collected items from their cell to the place where they count and applies their effect on
 * arrival. TCollectFlights makes each flight a child of the board; its state handler then builds a
 * path at seStart, moves the picture and the particle trail at seTick and does the effect at
 * seEnd. The money bag has no path: it falls under gravity and spills coins in a second state.
 * Progress runs from 1 down to 0, and setting it to 0 ends a state early. StoreFlightsInAir
 * credits flights still under way to a player record.
 */
#include "game/uFallen.h"

#include "core/uOptions.h"
#include "core/uRandom.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uArtMaster.h"
#include "game/uGameLinks.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uGameDat.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "render/uVisual.h"

namespace selv {

namespace {

float Px(float n) { return n * UnitsPerPixel; }

void Play(TSample s) {
  if (SoundDepot) SoundDepot->PlaySample(s);
}

// A bonus-sheet icon of 40 x 40 px centred on its own origin, placed by its world matrix.
TTexRect* CentredIcon(TMaster& owner, int32_t texture, const TUVRect& uv, int32_t pixels) {
  TTexRect* t = Make<TTexRect>(owner);
  t->TexIndex = texture;
  t->SetRect(0, 0, pixels, pixels);
  t->CentreOnOrigin();
  t->SetUVRect(uv);
  t->UploadVertices();
  t->UseWorldMatrix = true;
  t->StateBlock1 = sbBlend_T_T;
  return t;
}

// Bonus kinds count from 1 and cells from 0, so callers pass kind - 1. An index outside 0..35 gets
// a static empty rectangle, so the returned reference stays valid.
const TUVRect& BonusCell(int32_t index) {
  static const TUVRect none{};
  return index >= 0 && index < 36 ? BonusUV[index] : none;
}

// The art master's piece of that number, none when the picture has no such piece.
TSlice* PieceOf(int32_t slice) {
  if (!ArtMaster || slice < 1 || slice > ArtMaster->PieceCount || slice > kMaxArtPieces) return nullptr;
  return ArtMaster->Pieces[slice];
}

}  // namespace

// ---- TFallenFlight ----

TFallenFlight::TFallenFlight(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t value)
    : Col(col), Row(row), Kind(kind), Value(value), Board(board) {}

TFloatPoint TFallenFlight::Start() const {
  TFloatPoint s;
  Board.CellCenter(Col, Row, s.X, s.Y);
  return s;
}

// The path dips 50 px below the cell, passes a halfway point shifted by up to 100 px each way and
// a point within about 25 px of t, and ends on t unshifted, so flights differ on the way but not
// in their target. From (0, 0) to (0.4, 0.2) the halfway point is (0.2, 0.1) before its shift.
void TFallenFlight::BuildArtPath(const TFloatPoint& t, int32_t samplesPerSegment) {
  const TFloatPoint s = Start();
  const TFloatPoint low{s.X, s.Y - Px(50)};
  TFloatPoint mid{s.X + (t.X - s.X) * 0.5f, s.Y + (t.Y - s.Y) * 0.5f};
  mid.X += Px(static_cast<float>(Random(200) - 100));
  mid.Y += Px(static_cast<float>(Random(200) - 100));
  TFloatPoint near = t;
  near.X += Px(static_cast<float>(Random(50) - 25));
  near.Y += Px(static_cast<float>(Random(50) - 25));
  Path.SamplesPerSegment = samplesPerSegment;
  Path.SetControlPoints({s, low, low, mid, near, t});
  BuildPath(Path);
}

void TFallenFlight::StartTrail(TGamePartMaster* master, const char* file) {
  if (!master) return;
  const TFloatPoint s = Start();
  // The emitter is created in screen pixels, while MoveEmitter is given world units: the two must
  // not share coordinates.
  Trail = master->AddPointEmitter(file, WorldToPixelX(s.X), WorldToPixelY(s.Y));
  Trail->SetInterpolate(true);
}

void TFallenFlight::MoveTrail(const TFloatPoint& p) {
  if (Trail) Trail->MoveEmitter(p.X, p.Y);
}

void TFallenFlight::StopTrail() {
  if (Trail) Trail->Emitting = false;
  Trail = nullptr;  // it frees itself once its particles have died
}

// ---- TFallenArt ----

TFallenArt::TFallenArt(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t slice)
    : TFallenFlight(board, col, row, kind, slice) {
  SetStateInfo(1, 180, &TFallenArt::FlyState);
  SetState(1);
  Play(TSample::FallenArtefact);
}

// The piece is looked up again on every event instead of being kept. When the picture lacks it,
// nothing is moved or placed, but the flight still runs its 180 ticks and the landing hooks are
// still called.
void TFallenArt::FlyState(TStateEvent e) {
  TSlice* piece = PieceOf(Value);
  switch (e) {
    case seStart: {
      // A piece the picture lacks flies back to its own cell.
      TFloatPoint t = Start();
      if (piece)
        t = {PixelXAny(ArtMaster->OffsetX + piece->HomeX), PixelYAny(ArtMaster->OffsetY + piece->HomeY)};
      BuildArtPath(t, 40);
      StartTrail(BonusHooks().GameParticles(), "@Fire.prt");
      break;
    }
    case seTick: {
      const TFloatPoint p = PointOfProgress();
      if (piece) piece->MoveTo(p.X, p.Y);
      MoveTrail(p);
      break;
    }
    case seEnd:
      Dead = true;
      // A piece already placed is left alone. The placing comes before the PiecesLeft test below,
      // so LastArtLanded goes by the state after this landing.
      if (piece && !piece->Placed) piece->PlacePiece();
      StopTrail();
      BonusHooks().ArmDropSliceHint();
      if (ArtMaster && ArtMaster->PiecesLeft == 0) BonusHooks().LastArtLanded();
      break;
  }
}

// ---- TFallenVisBonus ----

TFallenVisBonus::TFallenVisBonus(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind)
    : TFallenFlight(board, col, row, kind, bonusKind) {
  SetStateInfo(1, 120, &TFallenVisBonus::FlyState);
  SetState(1);
  Play(TSample::FallenVisBonus);
}

void TFallenVisBonus::FlyState(TStateEvent e) {
  switch (e) {
    case seStart: {
      Icon = Make<TTexRect>(*this);
      Icon->TexIndex = txBonuses;
      Icon->SetUVRect(BonusCell(Value - 1));
      Icon->StateBlock1 = sbBlend_T_T;
      const TFloatPoint s = Start();
      TFloatPoint t = s;
      // Only the four tools have a slot to fly to; for another kind, or without a panel, the
      // target stays the start and the path returns to the cell.
      if (BonusPanel && Value >= BonusHammer && Value <= BonusMagicLamp) t = BonusPanel->SlotCentres[Value];
      TFloatPoint mid{s.X + (t.X - s.X) * 0.5f, s.Y + (t.Y - s.Y) * 0.5f};
      mid.X += Px(static_cast<float>(Random(50) - 25));
      mid.Y += Px(static_cast<float>(-Random(25)));
      Path.SamplesPerSegment = 50;
      Path.SetControlPoints({s, {s.X, s.Y - Px(50)}, mid, t});
      BuildPath(Path);
      StartTrail(BonusHooks().BoardParticles(), "@Fire4.prt");
      // Falls through so that the icon has its rectangle and vertices from the first event on; the
      // tick code then uses the start point instead of the path.
      [[fallthrough]];
    }
    case seTick: {
      const TFloatPoint p = e == seStart ? Start() : PointOfProgress();
      const int32_t px = WorldToPixelX(p.X), py = WorldToPixelY(p.Y);
      Icon->SetRect(px - 20, py - 20, px + 20, py + 20);
      Icon->UploadVertices();
      MoveTrail(p);
      break;
    }
    case seEnd:
      Dead = true;
      if (BonusPanel) BonusPanel->ChangeCount(Value, +1);
      StopTrail();
      BonusHooks().ShowVisBonusHint(Value);
      break;
  }
}

// ---- TFallenBonusXX ----

TFallenBonusXX::TFallenBonusXX(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind)
    : TFallenFlight(board, col, row, kind, bonusKind) {
  Icon = Make<TTexRect>(*this);
  Icon->TexIndex = txBonuses;
  Icon->SetUVRect(BonusCell(Value - 1));
  Icon->StateBlock1 = sbBlend_T_T;
  Icon->StateBlock2 = sbLinearFilter;
  SetStateInfo(1, 180, &TFallenBonusXX::FlyState);
  SetState(1);
  Play(TSample::FallenBonusXX);
}

// Pending is compared with this because a later flight may have reserved the same slot, and that
// mark has to stay. After a landing the mark is already cleared and nothing happens here.
TFallenBonusXX::~TFallenBonusXX() {
  // A flight freed in the air gives its reservation up.
  if (BonusXXMaster && Slot >= 1 && Slot <= 2 && BonusXXMaster->Slots[Slot].Pending == this)
    BonusXXMaster->Slots[Slot].Pending = nullptr;
}

void TFallenBonusXX::FlyState(TStateEvent e) {
  switch (e) {
    case seStart: {
      TFloatPoint t = Start();
      if (BonusXXMaster) {
        // The slot is chosen at take-off and marked with Pending, so ChooseSlot no longer counts
        // it as free when another bonus starts before this one lands.
        Slot = BonusXXMaster->ChooseSlot();
        TMultiplierSlot& s = BonusXXMaster->Slots[Slot];
        s.Pending = this;
        t = {s.CentreX, s.CentreY};
      }
      BuildArtPath(t, 40);
      StartTrail(BonusHooks().BoardParticles(), "@Fire2.prt");
      [[fallthrough]];
    }
    case seTick: {
      const TFloatPoint p = e == seStart ? Start() : PointOfProgress();
      // 40 px wide at the start, 20 px on arrival.
      const float h = Px((0.5f * Progress + 0.5f) * 20);
      // Halfway, Progress 0.5 makes h 15 px and the icon 30 px wide.
      Icon->SetRectWorld({p.X - h, p.Y - h, p.X + h, p.Y + h});
      Icon->UploadVertices();
      MoveTrail(p);
      break;
    }
    case seEnd:
      StopTrail();
      if (BonusXXMaster && Slot != 0) {
        // Sets 3600 ticks; a slot still running loses its old factor and time, as nothing is added
        // up.
        BonusXXMaster->SetSlot(Slot, Value, 60);
        BonusXXMaster->Slots[Slot].Pending = nullptr;
      }
      Dead = true;
      BonusHooks().ShowBonusXXHint(Slot);
      break;
  }
}

// ---- TFallenBonusAngryChip ----

TFallenBonusAngryChip::TFallenBonusAngryChip(TNet& board, int32_t col, int32_t row)
    : TFallenFlight(board, col, row, CellBonus, BonusAngryChip) {
  const TFloatPoint s = Start();
  X = s.X;
  Y = s.Y;
  SetStateInfo(1, 240, &TFallenBonusAngryChip::FlyState);
  SetState(1);
  Play(TSample::FallenAngryChip);
}

void TFallenBonusAngryChip::FlyState(TStateEvent e) {
  switch (e) {
    case seStart:
      Icon = CentredIcon(*this, txBonuses, BonusCell(BonusAngryChip - 1), 40);
      Icon->StateBlock2 = sbLinearFilter;
      Icon->Rotated = true;
      Icon->CentreX = X;
      Icon->CentreY = Y;
      BuildArtPath({PixelXAny(148), PixelYAny(180)}, 10);
      StartTrail(BonusHooks().GameParticles(), "@Fire3.prt");
      break;
    case seTick: {
      const TFloatPoint p = PointOfProgress();
      X = p.X;
      Y = p.Y;
      Icon->CentreX = X;
      Icon->CentreY = Y;
      Icon->Angle += 0.1f * TimeFactor;
      MoveTrail(p);
      break;
    }
    case seEnd:
      StopTrail();
      Dead = true;
      if (ArtMaster) ArtMaster->SetState(asShake);
      break;
  }
}

// ---- TFallenBonusMoney ----

TFallenBonusMoney::TFallenBonusMoney(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind)
    : Col(col), Row(row), Kind(kind), Value(bonusKind), Board(board) {
  Bag = CentredIcon(*this, txBonuses, BonusCell(bonusKind - 1), 40);
  SetStateInfo(1, 3600, &TFallenBonusMoney::FallState);
  SetStateInfo(2, 3600, &TFallenBonusMoney::CoinsState);
  SetState(1);
  Play(TSample::FallenMoney);
}

// The bag drops out at the lower edge, comes in again at the top above the score with its speed
// kept, and ends the state on reaching pixel row 395.
void TFallenBonusMoney::FallState(TStateEvent e) {
  switch (e) {
    case seStart:
      Board.CellCenter(Col, Row, X, Y);
      VY = 0;
      Bag->CentreX = X;
      Bag->CentreY = Y;
      if (TGamePartMaster* m = BonusHooks().BoardParticles()) {
        Trail = m->AddPointEmitter("@Fire.prt", WorldToPixelX(X), WorldToPixelY(Y));
        Trail->SetInterpolate(true);
      }
      break;
    case seTick:
      // The speed is added once a frame; only the gravity follows the time factor.
      VY -= kGravity * TimeFactor;
      Y += VY;
      if (Y < -1.1f) {
        Y = 1.1f;
        X = PixelX(143);
        Wrapped = 1;
      }
      if (Trail) Trail->MoveEmitter(X, Y);
      // Without the Wrapped test a bag would already end its first fall on passing row 395,
      // wherever its column is.
      if (Wrapped && Y <= PixelY(395)) {
        Progress = 0;  // on the score: the fall ends at the next step
      } else {
        Bag->CentreX = X;
        Bag->CentreY = Y;
      }
      break;
    case seEnd:
      Bag->Visible = false;
      SetState(2);
      if (Trail) Trail->Emitting = false;
      Trail = nullptr;
      if (TGamePartMaster* m = BonusHooks().BoardParticles()) m->AddMovingBurst("@MoneyExpl.prt", X, Y - Px(15));
      BonusHooks().AddScore(Options.CONST_BonusMoneyScores);
      break;
  }
}

// A coin's sideways speed never changes and is never 0, so it travels towards one side until it is
// hidden past 1.35; the state ends once no coin is left inside.
void TFallenBonusMoney::CoinsState(TStateEvent e) {
  switch (e) {
    case seStart: {
      const float bx = PixelX(143), by = PixelY(395);
      for (TMoneyCoin& c : Coins) {
        c.Sprite = CentredIcon(*this, txHearts, HeartUV[3], 20);
        c.Sprite->StateBlock2 = sbLinearFilter;
        c.Sprite->Rotated = true;
        // Four draws a coin, in this order: x, speed, sign, vertical speed.
        c.X = bx + static_cast<float>(RandomFloat() - 0.5) * Px(50);
        c.Y = by;
        // speed lies between 0.35 and 1, which makes VX 0.007 to 0.02 to either side.
        const double speed = RandomFloat() * 0.65 + 0.35;
        const double sign = RandomFloat() < 0.5 ? -1 : 1;
        c.VX = static_cast<float>(0.01 * sign * speed * 2);
        c.VY = static_cast<float>(RandomFloat() * 0.013);
        c.Sprite->CentreX = c.X;
        c.Sprite->CentreY = c.Y;
      }
      break;
    }
    case seTick: {
      const float g = -kGravity * TimeFactor;
      const float floor = PixelY(590);
      bool any = false;
      for (TMoneyCoin& c : Coins) {
        if (c.X <= -1.35f || c.X >= 1.35f) {
          c.Sprite->Visible = false;
          continue;
        }
        any = true;
        c.VY += g;
        c.X += c.VX;
        // Tests the next position before moving, so a coin is put on the floor and not below it.
        // Each bounce keeps 80% of the speed: a fall at -0.05 goes up again at 0.04.
        if (c.Y + c.VY < floor) {
          c.VY = -c.VY * 0.8f;
          c.Y = floor;
        } else {
          c.Y += c.VY;
        }
        c.Sprite->CentreX = c.X;
        c.Sprite->CentreY = c.Y;
        // Derived from X instead of summed up, so the coin turns only as it travels: 0.1 further
        // right changes the angle by -1.2.
        c.Sprite->Angle = -c.X * 12;
      }
      if (!any) Progress = 0;
      break;
    }
    case seEnd:
      Dead = true;
      break;
  }
}

// ---- the board's hooks ----

void TCollectFlights::AddFallenArt(int32_t col, int32_t row, TCellKind kind, int32_t value) {
  // The first Board is the owner and the second the constructor's argument. StoreFlightsInAir
  // finds the flights only because they are the board's children.
  Make<TFallenArt>(Board, Board, col, row, kind, value);
}
void TCollectFlights::AddFallenVisBonus(int32_t col, int32_t row, TCellKind kind, int32_t value) {
  Make<TFallenVisBonus>(Board, Board, col, row, kind, value);
}
void TCollectFlights::AddFallenBonusMoney(int32_t col, int32_t row, TCellKind kind, int32_t value) {
  Make<TFallenBonusMoney>(Board, Board, col, row, kind, value);
}
void TCollectFlights::AddFallenBonusXX(int32_t col, int32_t row, TCellKind kind, int32_t value) {
  Make<TFallenBonusXX>(Board, Board, col, row, kind, value);
}
void TCollectFlights::AddFallenBonusAngryChip(int32_t col, int32_t row) {
  Make<TFallenBonusAngryChip>(Board, Board, col, row);
}

// Adds to the bonus counts, so one save may call it only once: two hammers in the air raise
// Bonuses[1] by 2. It overwrites SavedXX, so the slots' own state has to be written to the record
// before.
void StoreFlightsInAir(const TNet& board, TPlayerRec& rec) {
  for (TBasic* c = board.FirstChild; c; c = c->Next) {
    // A dead flight has already had its effect; crediting it here would count it twice.
    if (c->Dead) continue;
    if (auto* v = dynamic_cast<TFallenVisBonus*>(c); v && v->Value >= 1 && v->Value <= 12) {
      rec.Bonuses[v->Value] += 1;
    } else if (auto* a = dynamic_cast<TFallenArt*>(c); a && a->Value >= 1 && a->Value <= kMaxArtPieces) {
      rec.SliceStates[a->Value] = 1;
    } else if (auto* x = dynamic_cast<TFallenBonusXX*>(c); x && x->Slot >= 1 && x->Slot <= 2) {
      rec.SavedXX[x->Slot].Kind = x->Value == BonusX2 ? 2 : 3;
      // The full 60 s in ticks, since the time starts on landing; TBonusXXMaster's constructor
      // turns 3600 back into 60 s.
      rec.SavedXX[x->Slot].Time = 3600.0f;
    }
  }
}

}  // namespace selv
