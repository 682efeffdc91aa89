#pragma once
#include <array>
#include <cstdint>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uStater.h"
#include "game/uArtCache.h"
#include "render/uVisualTiles.h"

// The artefact picture of the current level's country: a shadow, the pieces of earlier levels in
// place and the pieces of this level glowing until they are collected; then a shake and a
// fly-off of the whole picture that ends in the won level.
namespace selv {

class TArtMaster;

// What the picture asks of the screen that shows it. The do-nothing default is a screen without a
// running level (the gallery).
class TArtHooks {
 public:
  virtual ~TArtHooks() = default;
  // The saved running level had piece i in place or in the air.
  virtual bool SavedSliceInPlace(int32_t piece);
  // The fly-off has ended.
  virtual void WinLevel();
  // The root's camera shake.
  virtual void CameraShake(bool on, float amplitude);
};

// One piece: up to three centred tiled pictures drawn through their world matrix at (X, Y), in the
// order glow, slice, glow. Pieces without cache files have no pictures and draw nothing.
class TSlice : public TMaster {
 public:
  float Alpha = 0;
  float X = 0, Y = 0;              // centre, world units
  int32_t HomeX = 0, HomeY = 0;    // centre inside the picture, pixels
  TTexRect256* SliceSprite = nullptr;
  TTexRect256* Glow1 = nullptr;    // pieces to collect only
  TTexRect256* Glow2 = nullptr;
  float VelX = 0, VelY = 0;        // fly-off, world units per tick
  bool Placed = false;

  // Placed pieces show the slice alone; pieces to collect glow under and over it.
  TSlice(TArtMaster& art, int32_t piece, bool toCollect);

  void StepMe() override;  // the glow pulse
  // Into its place in the picture; the glows go.
  void PlacePiece();
  void MoveTo(float x, float y);
  void SetAlpha(float a);

 private:
  TArtMaster& Art;
  void SetPosition(TTexRect256* sprite, float x, float y);
};

enum TArtState : int32_t { asIdle = 1, asShake = 2, asFlyOff = 3 };

// The last art master created (none after it is freed).
extern TArtMaster*& ArtMaster;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TArtMaster : public TStater, public TCurrent<TArtMaster> {
 public:
  TMaskColors MaskColors;
  int32_t OffsetX = 20, OffsetY = 52;  // top-left pixel of the picture on screen
  int32_t Country = 0;
  TTexRect256* Shadow = nullptr;
  int32_t PieceCount = 0;  // the level's largest piece index
  std::array<TSlice*, kMaxArtPieces + 1> Pieces{};
  int32_t PiecesLeft = 0;  // the level is won when it reaches 0

  // For the current player's level; hooks none: no running level. The hooks must outlive it.
  explicit TArtMaster(TArtHooks* hooks = nullptr);
  ~TArtMaster() override;

  void HidePieces();
  void ShowPieces();
  // The whole picture in place with its shadow at a world position (the gallery).
  void ShowCompleteAt(float x, float y);

 private:
  TArtHooks DefaultHooks;
  TArtHooks* Hooks;
  void BuildPieces();
  void CreatePiece(int32_t piece, int32_t smallest);
  void IdleEvent(TStateEvent e);
  void ShakeEvent(TStateEvent e);
  void FlyOffEvent(TStateEvent e);
};

}  // namespace selv
