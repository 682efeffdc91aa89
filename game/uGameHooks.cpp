/*
 * Connects the board, the artefact picture and the game objects to the parts of the game screen,
 * so that they reach it through interfaces. TGameNetHooks::All hands the board its set of hooks;
 * calls through them then go on to the score, timer, frames, hints or picture, or create flying
 * chips and particles on the board. TGameArt owns the rules for touching a picture piece, and both
 * TGameNetHooks and TGameScreenLinks move pieces through it. The flag AllArtCollected lives in the
 * screen object and is shared by both link classes. Many calls quietly do nothing while the part
 * they need does not exist yet.
 */
#include "game/uGameHooks.h"

#include "core/uSound.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uFallen.h"
#include "game/uFlyChips.h"
#include "game/uGameDat.h"
#include "game/uInteractiveHelp.h"
#include "game/uScores.h"
#include "platform/win/Cursor.h"
#include "render/uVisualRects.h"
#include "ui/uCursorWish.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

namespace selv {

// ---- the artefact picture ----

TGameArt::TGameArt(TW_Game& game) : game_(game) { Picture = Make<TArtMaster>(*this, this); }

int32_t TGameArt::PieceCount() const { return Picture->PieceCount; }
int32_t TGameArt::PiecesLeft() const { return Picture->PiecesLeft; }
// An unknown piece number counts as not placed.
bool TGameArt::Placed(int32_t piece) const {
  const TSlice* s = Piece(piece);
  return s && s->Placed;
}
void TGameArt::HidePieces() { Picture->HidePieces(); }
void TGameArt::ShowPieces() { Picture->ShowPieces(); }
void TGameArt::RevealSlice(int32_t piece) {
  ShowSlice(piece, true);
  if (TSlice* s = Piece(piece); s && !s->Placed) s->SetAlpha(1);
}
void TGameArt::HideSlice(int32_t piece) { ShowSlice(piece, false); }
// A negative alpha means that the current alpha is kept. A placed piece ignores the call, so a
// late flight cannot pull it out of the picture.
void TGameArt::MoveSlice(int32_t piece, float x, float y, float alpha) {
  TSlice* s = Piece(piece);
  if (!s || s->Placed) return;
  s->MoveTo(x, y);
  if (alpha >= 0) s->SetAlpha(alpha);
}

bool TGameArt::SavedSliceInPlace(int32_t piece) {
  const TPlayerRec& p = CurPlayer();
  // Answers from the current player's record, and only while that record holds a saved level;
  // otherwise the slice states are not consulted. The range is tested before the index is used.
  return p.SavedGame && piece >= 1 && piece <= kMaxArtPieces && p.SliceStates[piece] != 0;
}
void TGameArt::WinLevel() { game_.WinLevel(); }
void TGameArt::CameraShake(bool on, float amplitude) {
  if (!TheRoot) return;
  TheRoot->ShakeCamera = on;
  TheRoot->ShakeAmplitude = amplitude;
}

// Piece numbers start at 1. Anything outside the picture's count or the array limit gives null,
// which the callers have to test.
TSlice* TGameArt::Piece(int32_t piece) const {
  return piece >= 1 && piece <= Picture->PieceCount && piece <= kMaxArtPieces ? Picture->Pieces[piece] : nullptr;
}
// Switches the sprite and both glows together, as any of the three may be absent. Placed pieces
// keep their visibility.
void TGameArt::ShowSlice(int32_t piece, bool shown) {
  if (TSlice* s = Piece(piece); s && !s->Placed)
    for (TTexRect256* t : {s->Glow1, s->SliceSprite, s->Glow2})
      if (t) t->Visible = shown;
}

// ---- the board's hooks ----

TGameNetHooks::TGameNetHooks(TW_Game& game) : game_(game) {}
// Defined here because the header only declares TCollectFlights, and unique_ptr needs the complete
// type to delete it.
TGameNetHooks::~TGameNetHooks() = default;

// Needs game_.Board to be set, since the first call builds the flights on it; later calls reuse
// them. The result holds plain pointers to this object and its flights, so it must not be used
// after this object is gone.
TNetHooks TGameNetHooks::All() {
  TNetHooks h;
  h.Sound = this;
  h.Scoring = this;
  h.Effects = this;
  h.Animations = this;
  if (!flights_) flights_ = std::make_unique<TCollectFlights>(*game_.Board);
  h.Flights = flights_.get();
  h.Sprites = this;
  h.Slices = this;
  h.Frames = this;
  h.Hints = this;
  // Without tools at the time of the call, the field keeps the default of TNetHooks.
  if (game_.Tools) h.Tools = game_.Tools;
  h.Level = this;
  return h;
}

void TGameNetHooks::PlaySample(TSample sample) {
  if (SoundDepot) SoundDepot->PlaySample(sample);
}
void TGameNetHooks::AddMatchScore(int32_t col, int32_t row, int32_t runLength, int32_t chain) {
  if (game_.Score) game_.Score->AddMatchScore(col, row, runLength, chain);
}
void TGameNetHooks::AddSeconds(int32_t seconds) {
  if (game_.Timer) game_.Timer->AddSeconds(seconds);
}

void TGameNetHooks::CreateBoardParticles() {
  // Created once; repeated calls keep the existing master.
  if (!boardBursts_) boardBursts_ = Make<TGameBursts>(*Board());
}
void TGameNetHooks::ChipBurst(int32_t col, int32_t row) { Burst("@LittleExplosion_In.prt", col, row); }
void TGameNetHooks::ChipExplosion(int32_t col, int32_t row, int32_t colour) {
  float x, y;
  Board()->CellCenter(col, row, x, y);
  // The qualifier selects the free function; the plain name would find this member.
  selv::ChipExplosion(boardBursts_, colour, x, y);
}
// The four floats are not used: the burst is placed by the cell alone.
void TGameNetHooks::LockShards(int32_t col, int32_t row, float, float, float, float) {
  Burst("@LitExpl.prt", col, row);
}
void TGameNetHooks::SweepBurst(int32_t col, int32_t row) { Burst("@LitExpl2.prt", col, row); }

TFly* TGameNetHooks::AddFallChip(int32_t col, int32_t fromRow, int32_t toRow, bool fromAbove) {
  // The board is given twice, first to Make and then to the chip's own constructor. The other chip
  // makers below do the same.
  return Make<TFallChip>(*Board(), *Board(), col, fromRow, toRow, fromAbove);
}
TFly* TGameNetHooks::AddFlyChip(int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow) {
  return Make<TFlyChip>(*Board(), *Board(), fromCol, fromRow, toCol, toRow);
}
TFly* TGameNetHooks::AddInvalidChip(int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow) {
  return Make<TInvalidChip>(*Board(), *Board(), fromCol, fromRow, toCol, toRow);
}
TFly* TGameNetHooks::AddDragChip(int32_t col, int32_t row) {
  return Make<TDragNDropChip>(*Board(), *Board(), col, row);
}
void TGameNetHooks::DragDropped(TFly* drag) {
  // A null pointer or another kind of flight fails the cast and is ignored.
  if (auto* d = dynamic_cast<TDragNDropChip*>(drag)) d->Drop();
}
TFly* TGameNetHooks::AddStartChip(int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration) {
  return Make<TStartChip>(*Board(), *Board(), col, fromRow, toRow, delay, duration);
}
void TGameNetHooks::AddGlare(int32_t col, int32_t row, bool isHint) {
  Make<TGlare>(*Board(), *Board(), col, row, isHint);
}
// Ends running paint animations at once by writing their final colours to the board.
void TGameNetHooks::FinishPaintChips() {
  for (TBasic* c = Board()->FirstChild; c; c = c->Next)
    if (auto* p = dynamic_cast<TPaintChip*>(c); p && !p->Dead) {
      Board()->PutChip(p->Col, p->Row, p->NewColour);
      // Marked, not deleted, because the loop still reads c->Next. The mark also keeps a second
      // call from painting the same cell again.
      p->Dead = true;
    }
}

void TGameNetHooks::CreateVisNet(int32_t originX, int32_t originY) {
  VisNet = Make<TVisNet>(*Board(), originX, originY);
  // The frames get the new sprite layer as well, provided they exist by now.
  if (game_.Frames) game_.Frames->SetVisNet(VisNet);
}
void TGameNetHooks::ClearSprites() {
  if (!VisNet) return;
  VisNet->ClearChips();
  VisNet->ClearBonuses();
  VisNet->ClearLocks();
}
// The cell is ignored, as the position arrives ready in x and y. Before CreateVisNet the sprite is
// dropped.
void TGameNetHooks::AddChipSprite(int32_t, int32_t, int32_t colour, int32_t locks, float x, float y, float alpha) {
  if (VisNet) VisNet->AddChip(colour, locks, x, y, 0, alpha);
}
void TGameNetHooks::AddBonusSprite(int32_t, int32_t, int32_t kind, float x, float y, float alpha) {
  if (VisNet) VisNet->AddBonus(x, y, kind, alpha);
}

void TGameNetHooks::MoveSlice(int32_t, int32_t, int32_t piece, float x, float y, float alpha) {
  if (game_.Art) game_.Art->MoveSlice(piece, x, y, alpha);
}
void TGameNetHooks::HideSlice(int32_t, int32_t, int32_t piece) {
  if (game_.Art) game_.Art->HideSlice(piece);
}

void TGameNetHooks::ShowHover(int32_t col, int32_t row) {
  if (game_.Frames) game_.Frames->ShowHover(col, row);
}
void TGameNetHooks::HideHover() {
  if (game_.Frames) game_.Frames->HideHover();
}
void TGameNetHooks::ShowSelection(int32_t col, int32_t row) {
  if (game_.Frames) game_.Frames->ShowSelection(col, row);
}
void TGameNetHooks::HideSelection() {
  if (game_.Frames) game_.Frames->HideSelection();
}

void TGameNetHooks::ShowErrorHint(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  if (game_.Hints) game_.Hints->ShowErrorHint(col1, row1, col2, row2);
}
bool TGameNetHooks::HintOnScreen() { return CurrentHint != nullptr; }
bool TGameNetHooks::MouseOverHint() {
  // The conditional binds more loosely than the &&, so without a hint scheduler the answer comes
  // from the hint on screen, and is false when there is none.
  return game_.Hints ? game_.Hints->MouseOverHint() : CurrentHint && CurrentHint->MouseOver();
}

bool TGameNetHooks::AllArtCollected() { return game_.AllArtCollected != 0; }
void TGameNetHooks::WinLevel() { game_.WinLevel(); }

// Gives null when the screen's particle object is missing or of another type.
TGamePartMaster* TGameNetHooks::GameParticles() { return dynamic_cast<TGamePartMaster*>(game_.Particles); }
void TGameNetHooks::AddScore(int32_t points) {
  if (game_.Score) game_.Score->AddScore(points);
}
// Only raises the flag; the level is not ended here.
void TGameNetHooks::LastArtLanded() { game_.AllArtCollected = 1; }
void TGameNetHooks::ArmDropSliceHint() {
  if (game_.Hints) game_.Hints->ArmDropSliceHint();
}
void TGameNetHooks::ShowVisBonusHint(int32_t kind) {
  if (game_.Hints) game_.Hints->ShowVisBonusHint(kind);
}
void TGameNetHooks::ShowBonusXXHint(int32_t slot) {
  if (game_.Hints) game_.Hints->ShowBonusXXHint(slot);
}
void TGameNetHooks::AddSapChip(int32_t col, int32_t row) { Make<TSapChip>(*Board(), *Board(), col, row); }
void TGameNetHooks::AddPaintChip(int32_t col, int32_t row, int32_t colour) {
  Make<TPaintChip>(*Board(), *Board(), col, row, colour);
}
void TGameNetHooks::AddBlinkChip(int32_t col, int32_t row) { Make<TBlinkChip>(*Board(), *Board(), col, row); }
// Qualified to read the variable, since the plain name means this function.
bool TGameNetHooks::BlinkRunning() { return selv::BlinkRunning != 0; }
void TGameNetHooks::WantHoverCursor() { RequestCursor(ckHover); }
void TGameNetHooks::ShowSystemCursor(bool show) {
  (TW_Game::Cursors ? *TW_Game::Cursors : plat::SystemCursors()).Show(show);
}

void TGameNetHooks::Burst(const char* file, int32_t col, int32_t row) {
  // Bursts asked for before CreateBoardParticles are lost, not queued.
  if (!boardBursts_) return;
  float x, y;
  Board()->CellCenter(col, row, x, y);
  boardBursts_->OneShot(file, x, y);
}

bool TGameScreenLinks::PassageRunning() { return PassageEffect != nullptr; }
// Art is used here without a test, so the picture must exist before game objects use these links;
// the same goes for Multipliers below.
void TGameScreenLinks::RevealSlice(int32_t piece) { game_.Art->RevealSlice(piece); }
// The -1 leaves the piece's alpha as it is.
void TGameScreenLinks::MoveSlice(int32_t piece, float x, float y) { game_.Art->MoveSlice(piece, x, y, -1); }
bool TGameScreenLinks::HintBubble() { return CurrentHint != nullptr; }
bool TGameScreenLinks::Paused() { return game_.State == GameStatePause; }
int32_t TGameScreenLinks::Multiplier() { return game_.Multipliers->Multiplier(); }
void TGameScreenLinks::EmitCoins() { game_.Multipliers->EmitCoins(); }
bool TGameScreenLinks::AllArtCollected() { return game_.AllArtCollected != 0; }
void TGameScreenLinks::LoseLevel() { game_.LoseLevel(); }
void TGameScreenLinks::ShowLowTimeHint() {
  // Tested because the scheduler is created last, so the call can come before it exists.
  if (game_.Hints) game_.Hints->ShowLowTimeHint();
}

}  // namespace selv
