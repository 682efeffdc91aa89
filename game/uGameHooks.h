#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/uArtMaster.h"
#include "game/uGameLinks.h"
#include "game/uGameVis.h"
#include "game/uNet.h"
#include "game/uW_Game.h"
#include "render/uPartMaster.h"

// What the game screen plugs into its board and picture: the board's hooks, the artefact
// picture's pieces and links, and the particle masters that take the board's one-shot bursts.
namespace selv {

class TCollectFlights;

// A particle master that also takes the one-shot bursts of the board's rules and animations.
class TGameBursts : public TGamePartMaster, public TBurstTarget {
 public:
  void OneShot(const std::string& file, float x, float y) override { AddMovingBurst(file, x, y); }
};

// The artefact picture as the screen sees it: the art master of the level's country, its pieces
// shown, moved and hidden for the board, and its links back to the screen.
class TGameArt : public TArtPieces, public TArtHooks {
 public:
  explicit TGameArt(TW_Game& game);
  TArtMaster* Picture = nullptr;

  int32_t PieceCount() const override;
  int32_t PiecesLeft() const override;
  bool Placed(int32_t piece) const override;
  void HidePieces() override;
  void ShowPieces() override;
  // Shown at full alpha: the board fades a start flight's piece in from 0, and a flight cut short
  // must not leave it there.
  void RevealSlice(int32_t piece) override;
  void HideSlice(int32_t piece) override;
  void MoveSlice(int32_t piece, float x, float y, float alpha) override;

  bool SavedSliceInPlace(int32_t piece) override;
  void WinLevel() override;
  void CameraShake(bool on, float amplitude) override;

 private:
  TSlice* Piece(int32_t piece) const;
  void ShowSlice(int32_t piece, bool shown);
  TW_Game& game_;
};

// The board's hooks into the screen: sound, score, bursts, flights, sprites, slices, frames,
// hints, tools and the level's end, and the bonuses' questions.
class TGameNetHooks : public TNetSound,
                      public TNetScoring,
                      public TNetEffects,
                      public TNetAnimations,
                      public TNetFlights,
                      public TNetSprites,
                      public TNetSlices,
                      public TNetFrames,
                      public TNetHints,
                      public TNetTools,
                      public TNetLevel,
                      public IBonusHooks {
 public:
  explicit TGameNetHooks(TW_Game& game);
  ~TGameNetHooks() override;
  TNetHooks All();

  void PlaySample(TSample sample) override;
  void AddMatchScore(int32_t col, int32_t row, int32_t runLength, int32_t chain) override;
  void AddSeconds(int32_t seconds) override;

  void CreateBoardParticles() override;
  void ChipBurst(int32_t col, int32_t row) override;
  void ChipExplosion(int32_t col, int32_t row, int32_t colour) override;
  void LockShards(int32_t col, int32_t row, float, float, float, float) override;
  void SweepBurst(int32_t col, int32_t row) override;

  TFly* AddFallChip(int32_t col, int32_t fromRow, int32_t toRow, bool fromAbove) override;
  TFly* AddFlyChip(int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow) override;
  TFly* AddInvalidChip(int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow) override;
  TFly* AddDragChip(int32_t col, int32_t row) override;
  void DragDropped(TFly* drag) override;
  TFly* AddStartChip(int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration) override;
  void AddGlare(int32_t col, int32_t row, bool isHint) override;
  void FinishPaintChips() override;

  void CreateVisNet(int32_t originX, int32_t originY) override;
  void ClearSprites() override;
  void AddChipSprite(int32_t, int32_t, int32_t colour, int32_t locks, float x, float y, float alpha) override;
  void AddBonusSprite(int32_t, int32_t, int32_t kind, float x, float y, float alpha) override;

  void MoveSlice(int32_t, int32_t, int32_t piece, float x, float y, float alpha) override;
  void HideSlice(int32_t, int32_t, int32_t piece) override;

  void ShowHover(int32_t col, int32_t row) override;
  void HideHover() override;
  void ShowSelection(int32_t col, int32_t row) override;
  void HideSelection() override;

  void ShowErrorHint(int32_t col1, int32_t row1, int32_t col2, int32_t row2) override;
  bool HintOnScreen() override;
  bool MouseOverHint() override;

  bool AllArtCollected() override;
  void WinLevel() override;

  TBurstTarget* BoardBursts() const { return boardBursts_; }

  // The flights', the tools' and the multipliers' questions.
  TGamePartMaster* GameParticles() override;
  TGamePartMaster* BoardParticles() override { return boardBursts_; }
  void AddScore(int32_t points) override;
  void LastArtLanded() override;
  void ArmDropSliceHint() override;
  void ShowVisBonusHint(int32_t kind) override;
  void ShowBonusXXHint(int32_t slot) override;
  void AddSapChip(int32_t col, int32_t row) override;
  void AddPaintChip(int32_t col, int32_t row, int32_t colour) override;
  void AddBlinkChip(int32_t col, int32_t row) override;
  bool BlinkRunning() override;
  void WantHoverCursor() override;
  void ShowSystemCursor(bool show) override;

 private:
  TNet* Board() const { return game_.Board; }
  void Burst(const char* file, int32_t col, int32_t row);
  TW_Game& game_;
  std::unique_ptr<TCollectFlights> flights_;
  TGameBursts* boardBursts_ = nullptr;
};

// What the game objects ask of the screen around them.
class TGameScreenLinks final : public IScreenLinks {
 public:
  explicit TGameScreenLinks(TW_Game& game) : game_(game) {}
  bool PassageRunning() override;
  void RevealSlice(int32_t piece) override;
  void MoveSlice(int32_t piece, float x, float y) override;
  bool HintBubble() override;
  bool Paused() override;
  int32_t Multiplier() override;
  void EmitCoins() override;
  bool AllArtCollected() override;
  void LoseLevel() override;
  // The hint scheduler comes last of the screen's parts.
  void ShowLowTimeHint() override;

 private:
  TW_Game& game_;
};

}  // namespace selv
