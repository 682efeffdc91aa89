#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uUtils.h"
#include "game/uNetCell.h"
#include "render/uVisual.h"

// The look of the board: the sprite batcher of chips, bonuses and locks with the board's pixel
// geometry, the background tiles under the cells, the hover and selection frames, and the
// coloured chip bursts.
namespace selv {

// One entry of a sprite list: a sheet cell drawn 40 x 40 pixels about a world position.
struct TVisSprite {
  int32_t SpriteIndex = 0;
  float X = 0, Y = 0;  // world units, the sprite's centre
  uint32_t Color = 0;  // ARGB; unused for locks
};

struct TPixelPoint {
  int32_t X = 0, Y = 0;
};

constexpr int32_t kVisListSize = 1024;
constexpr int32_t kVisRowMin = -32;  // rows above the board where new chips begin their fall
constexpr int32_t kVisRowMax = 32;

// Chips, bonuses and lock overlays of a board in one vertex buffer and three draw calls. The
// lists are refilled by the owner; the quads are rebuilt and uploaded on the first draw after a
// change.
class TVisNet : public TVisual {
 public:
  std::vector<TVisSprite> Chips, Bonuses, Locks;
  int32_t OriginX = 0, OriginY = 0;  // top-left pixel of cell (1, 1)
  bool Dirty = true;
  TFloatPoint CellCenters[kGridSize][kVisRowMax - kVisRowMin + 1];  // world units
  TPixelPoint CellCorners[kGridSize][kVisRowMax - kVisRowMin + 1];    // pixels

  TVisNet(int32_t originX, int32_t originY);
  ~TVisNet() override;

  int32_t ChipCount() const { return static_cast<int32_t>(Chips.size()); }
  int32_t BonusCount() const { return static_cast<int32_t>(Bonuses.size()); }
  int32_t LockCount() const { return static_cast<int32_t>(Locks.size()); }

  void ClearChips();
  void ClearBonuses();
  void ClearLocks();
  // variant 0, 1 or 2 picks the sheet row pair of the colour (sprite + 12 x variant); locks > 0
  // also adds the lock overlay. Entries past a full list are dropped (reported once).
  void AddChip(int32_t spriteIndex, int32_t locks, float x, float y, uint8_t variant, float alpha);
  void AddBonus(float x, float y, int32_t kind, float alpha);
  void AddLock(float x, float y, int32_t layers);

  // Not clipped to the board: -1 left of or above it, numbers past the last column or row beyond it.
  void ScreenToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const;
  void CellCorner(int32_t col, int32_t row, int32_t& x, int32_t& y) const;
  void CellCenter(int32_t col, int32_t row, float& x, float& y) const;
  // The tables, for columns 1..32 and rows -32..32.
  const TFloatPoint& CenterOf(int32_t col, int32_t row) const { return CellCenters[col - 1][row - kVisRowMin]; }
  const TPixelPoint& CornerOf(int32_t col, int32_t row) const { return CellCorners[col - 1][row - kVisRowMin]; }

  void PrepareDraw() override;
  void UpdateVertices() override;
  void DrawPrimitives() override;

  // Uploads since creation (one per drawn frame with changes).
  int32_t Uploads = 0;

 private:
  bool Append(std::vector<TVisSprite>& list, const TVisSprite& s);
  void FillPositionTables();
  bool reportedFull_ = false;
};

// The board's sprite batcher of the game screen (non-owning).
extern TVisNet*& VisNet;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// A background tile: a Fields sheet cell under or around a board position.
struct TBackTile {
  int32_t Code = 0;  // 1..19
  int32_t Col = 0, Row = 0;  // 0..W + 1, 0..H + 1
};

// The tiles of a board, in drawing order. A position is inside when it is a board cell holding
// a chip, a wall, an art piece, a bonus or a hole (a hole is only momentarily empty).
std::vector<TBackTile> BuildBorderTiles(const TNetGrid& grid, int32_t w, int32_t h);

class TChipBack;
extern TChipBack*& ChipBack;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// The tiles under and around the board in one batch that fades as a whole.
class TChipBack : public TVisual, public TCurrent<TChipBack> {
 public:
  std::vector<TBackTile> Tiles;
  uint32_t Color = 0;
  int32_t OriginX = 0, OriginY = 0;

  TChipBack();
  ~TChipBack() override;
  // Builds the tiles once the level's board exists.
  void CreateTiles(const TNetGrid& grid, int32_t w, int32_t h, int32_t originX, int32_t originY);
  // Rewrites every tile's colour and uploads; opaque colours draw without blending.
  void SetBackColor(uint32_t argb);
  void UpdateVertices() override;
  void PrepareDraw() override;
  void DrawPrimitives() override;
  int32_t TileCount() const { return static_cast<int32_t>(Tiles.size()); }
};

class TTexRect;

class TActiveRects;
extern TActiveRects*& ActiveRects;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// The frames under the hovered and the selected cell (the hover frame is drawn on top).
class TActiveRects : public TMaster, public TCurrent<TActiveRects> {
 public:
  TTexRect* SelectionFrame = nullptr;
  TTexRect* HoverFrame = nullptr;

  explicit TActiveRects(const TVisNet* vis);
  ~TActiveRects() override;
  void ShowHover(int32_t col, int32_t row);
  void ShowSelection(int32_t col, int32_t row);
  void HideHover();
  void HideSelection();
  void SetVisNet(const TVisNet* vis) { vis_ = vis; }

 private:
  void Place(TTexRect* frame, int32_t col, int32_t row, int32_t uv);
  const TVisNet* vis_ = nullptr;
};

// Where one-shot particle bursts go (a particle master).
class TBurstTarget {
 public:
  virtual ~TBurstTarget() = default;
  // A one-shot emitter from Dir + "\Particles\" + file at a world position.
  virtual void OneShot(const std::string& file, float x, float y) = 0;
};

// The burst file of a chip colour; empty for colours without a burst.
std::string ChipExplosionFile(int32_t colour);
// The coloured burst of a destroyed chip; nothing for colours without one or without a target.
void ChipExplosion(TBurstTarget* master, int32_t colour, float x, float y);

}  // namespace selv
