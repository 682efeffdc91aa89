/*
 * Turns board cells into textured quads 40 pixels wide. The owner fills TVisNet's three lists
 * through its Add methods, which set Dirty, and the next DrawPrimitives rebuilds the vertices,
 * uploads them and draws chips, bonuses and locks in that order. The background is a separate
 * batch: BuildBorderTiles derives it from the grid once per CreateTiles, and later colour changes
 * touch only the vertex colours. The hover and selection frames read their places from TVisNet's
 * centre table. Columns and rows count from 1 at the origin.
 */
#include "game/uGameVis.h"

#include "core/uErrorLog.h"
#include "core/uV.h"
#include "render/uTex.h"
#include "render/uVisualRects.h"

namespace selv {


namespace {

constexpr int32_t kCell = 40;
// Two triangles for each entry of three full lists: 3 * 1024 * 2 = 6144. The buffer is made once
// at this size, so Append must keep to the same limit.
constexpr int32_t kMaxTriangles = 3 * kVisListSize * 2;

// An index off the sheet gives an empty rectangle instead of a read past the table. ChipUV is
// entered with the sprite number itself, from 1, while BonusUV counts from 0.
TUVRect ChipUVOf(int32_t s) { return s >= 1 && s <= 36 ? ChipUV[s] : TUVRect{}; }
TUVRect BonusUVOf(int32_t i) { return i >= 0 && i < 36 ? BonusUV[i] : TUVRect{}; }

}  // namespace

// ---- TVisNet ----

TVisNet::TVisNet(int32_t originX, int32_t originY) : OriginX(originX), OriginY(originY) {
  // Needs the origin, which the initialiser list has already set. The tables are filled only here,
  // so a later change of OriginX or OriginY would not reach them.
  FillPositionTables();
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetPrimitiveCount(kMaxTriangles);
  CreateVertexBuffer();
  StateBlock1 = sbBlend_T_T;
  Chips.reserve(kVisListSize);
  Bonuses.reserve(kVisListSize);
  Locks.reserve(kVisListSize);
  Dirty = true;
}

TVisNet::~TVisNet() {
  // Another batcher may have taken the global by now; its entry must survive this destructor.
  if (VisNet == this) VisNet = nullptr;
}

void TVisNet::FillPositionTables() {
  for (int32_t r = kVisRowMin; r <= kVisRowMax; ++r)
    for (int32_t c = 1; c <= kGridSize; ++c) {
      // Rows begin at -32, so the second index is shifted: row -32 is stored at 0, row 1 at 33 and
      // row 32 at 64.
      TPixelPoint& p = CellCorners[c - 1][r - kVisRowMin];
      CellCorner(c, r, p.X, p.Y);
    }
  for (int32_t r = kVisRowMin; r <= kVisRowMax; ++r)
    for (int32_t c = 1; c <= kGridSize; ++c) {
      TFloatPoint& p = CellCenters[c - 1][r - kVisRowMin];
      CellCenter(c, r, p.X, p.Y);
    }
}

void TVisNet::ClearChips() {
  Chips.clear();
  Dirty = true;
}
void TVisNet::ClearBonuses() {
  Bonuses.clear();
  Dirty = true;
}
void TVisNet::ClearLocks() {
  Locks.clear();
  Dirty = true;
}

bool TVisNet::Append(std::vector<TVisSprite>& list, const TVisSprite& s) {
  // One entry more could need quads beyond what the vertex buffer was sized for. The flag is not
  // reset when a list is cleared, so a batcher logs this once in its life.
  if (static_cast<int32_t>(list.size()) >= kVisListSize) {
    if (!reportedFull_) LogLine("TVisNet: Sprite list full");
    reportedFull_ = true;
    return false;
  }
  list.push_back(s);
  Dirty = true;
  return true;
}

void TVisNet::AddChip(int32_t spriteIndex, int32_t locks, float x, float y, uint8_t variant, float alpha) {
  // Sprite 5 in variant 2 becomes 5 + 24 = 29; a variant above 2 falls back to the plain sprite.
  const int32_t s = variant <= 2 ? spriteIndex + 12 * variant : spriteIndex;
  Append(Chips, {s, x, y, ColorWithAlpha(0xFFFFFF, alpha)});
  if (locks > 0) AddLock(x, y, locks);
}

void TVisNet::AddBonus(float x, float y, int32_t kind, float alpha) {
  Append(Bonuses, {kind, x, y, ColorWithAlpha(0xFFFFFF, alpha)});
}

void TVisNet::AddLock(float x, float y, int32_t layers) { Append(Locks, {layers, x, y, 0xFFFFFFFF}); }

void TVisNet::ScreenToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const {
  // The test for the near side is needed because integer division rounds towards zero: with an
  // origin of 100, x = 70 would give -30 / 40 + 1 = 1, a real column. On the board, x = 139 gives
  // column 1 and x = 140 column 2.
  col = x < OriginX ? -1 : (x - OriginX) / kCell + 1;
  row = y < OriginY ? -1 : (y - OriginY) / kCell + 1;
}

void TVisNet::CellCorner(int32_t col, int32_t row, int32_t& x, int32_t& y) const {
  x = OriginX + (col - 1) * kCell;
  y = OriginY + (row - 1) * kCell;
}

void TVisNet::CellCenter(int32_t col, int32_t row, float& x, float& y) const {
  int32_t cx, cy;
  CellCorner(col, row, cx, cy);
  x = CalcPixelX(cx + kCell / 2);
  y = CalcPixelY(cy + kCell / 2);
}

void TVisNet::PrepareDraw() {
  TVisual::PrepareDraw();
  // The vertices are already in world units, so a matrix left set by another visual would displace
  // the whole board.
  const TMatrix identity = MatrixIdentity();
  CheckResult(DevSetTransform(kTransformWorld, identity));
}

void TVisNet::UpdateVertices() {
  const float hx = Units20Px.X, hy = Units20Px.Y;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  // Each call writes six vertices and moves v on. The order of the three loops below therefore
  // fixes the start offsets that DrawPrimitives uses; change both together.
  auto quad = [&](const TVisSprite& s, const TUVRect& uv, uint32_t color) {
    WriteQuad6(v, s.X - hx, s.Y + hy, s.X + hx, s.Y - hy, uv, color);
    v += 6;
  };
  for (const TVisSprite& s : Chips) quad(s, ChipUVOf(s.SpriteIndex), s.Color);
  // Bonus kinds count from 1 and the table from 0, so kind 1 reads entry 0.
  for (const TVisSprite& s : Bonuses) quad(s, BonusUVOf(s.SpriteIndex - 1), s.Color);
  // Locks share the bonus sheet: one layer reads entry 24, two layers entry 25.
  for (const TVisSprite& s : Locks) quad(s, BonusUVOf(23 + s.SpriteIndex), 0xFFFFFFFF);
}

void TVisNet::DrawPrimitives() {
  const int32_t nc = ChipCount(), nb = BonusCount(), nl = LockCount();
  if (Dirty) {
    UpdateVertices();
    // Only the quads in use go up; the rest of the buffer is never drawn.
    UploadPrimitives(2 * (nc + nb + nl));
    ++Uploads;
    Dirty = false;
  }
  if (!VertexBuffer) return;
  DevApplyBlock(sbBlend_T_TD);
  if (nc > 0) {
    CheckResult(DevSetTexture(0, TexOfIndex(txChips)));
    CheckResult(DevDrawPrimitive(ptTriangleList, 0, 2 * nc));
  }
  if (nb > 0) {
    CheckResult(DevSetTexture(0, TexOfIndex(txBonuses)));
    // The start vertex is six for each quad before it: after 10 chips the bonuses begin at vertex
    // 60, and after 4 bonuses more the locks begin at 84.
    CheckResult(DevDrawPrimitive(ptTriangleList, 6 * nc, 2 * nb));
  }
  if (nl > 0) {
    // Locks come last, so their change of state block does not reach the chip and bonus draws.
    DevApplyBlock(sbBlend_T_T);
    CheckResult(DevSetTexture(0, TexOfIndex(txBonuses)));
    CheckResult(DevDrawPrimitive(ptTriangleList, 6 * (nc + nb), 2 * nl));
  }
}

// ---- background tiles ----

std::vector<TBackTile> BuildBorderTiles(const TNetGrid& grid, int32_t w, int32_t h) {
  auto inside = [&](int32_t c, int32_t r) {
    if (!IsGridCell(grid, w, h, c, r)) return false;
    const TCellKind k = grid.At(c, r).Kind;
    return k == CellChip || k == CellWall || k == CellArt || k == CellBonus || k == CellEmpty;
  };
  std::vector<TBackTile> tiles;
  auto add = [&](int32_t code, int32_t c, int32_t r) { tiles.push_back({code, c, r}); };
  // One ring wider than the board, to give the outer cells their border: a 10 by 8 board is
  // scanned from (0, 0) to (11, 9).
  for (int32_t r = 0; r <= h + 1; ++r)
    for (int32_t c = 0; c <= w + 1; ++c) {
      if (inside(c, r)) {
        add(grid.At(c, r).Kind == CellWall ? 19 : 18, c, r);
        continue;
      }
      const bool up = inside(c, r - 1), right = inside(c + 1, r), down = inside(c, r + 1), left = inside(c - 1, r);
      auto edges = [&] {
        if (up) add(10, c, r);
        if (right) add(11, c, r);
        if (down) add(12, c, r);
        if (left) add(13, c, r);
      };
      // A corner tile is for an inside cell that touches only diagonally; if a side next to that
      // corner is inside too, the side's own tile takes its place.
      auto corners = [&] {
        if (inside(c + 1, r - 1) && !up && !right) add(14, c, r);
        if (inside(c + 1, r + 1) && !right && !down) add(15, c, r);
        if (inside(c - 1, r + 1) && !down && !left) add(16, c, r);
        if (inside(c - 1, r - 1) && !left && !up) add(17, c, r);
      };
      const int32_t s = up + right + down + left;
      if (s == 4) {
        add(1, c, r);
      } else if (s == 3) {
        // The code names the one side that is not inside: left 2, down 3, right 4, up 5.
        add(!left ? 2 : !down ? 3 : !right ? 4 : 5, c, r);
      } else if (s == 2) {
        // Two neighbouring inside sides share one tile, 6 to 9. Two opposite ones get an edge tile
        // each: with only up and down inside, edges() adds 10 and 12.
        if (!left && !down)
          add(6, c, r);
        else if (!left && !right)
          edges();  // NOLINT(bugprone-branch-clone): one branch per open-side pattern
        else if (!right && !down)
          add(7, c, r);
        else if (!up && !left)
          add(8, c, r);
        else if (!up && !down)
          edges();
        else
          add(9, c, r);
      } else if (s == 1) {
        // The corners away from the edge can still touch a diagonal cell: with only up inside, 15
        // and 16 remain possible, while 14 and 17 are ruled out.
        edges();
        corners();
      } else {
        corners();
      }
    }
  return tiles;
}

TChipBack::TChipBack() : TCurrent<TChipBack>(ChipBack, this) {}

TChipBack::~TChipBack() = default;

void TChipBack::CreateTiles(const TNetGrid& grid, int32_t w, int32_t h, int32_t originX, int32_t originY) {
  OriginX = originX;
  OriginY = originY;
  // Comes first because the number of tiles sizes the buffer, which must in turn exist before
  // UpdateVertices fills it.
  Tiles = BuildBorderTiles(grid, w, h);
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetPrimitiveCount(2 * TileCount());
  CreateVertexBuffer();
  UpdateVertices();
  UploadVertices();
  StateBlock1 = sbBlend_T_TD;
}

void TChipBack::UpdateVertices() {
  // The size is in bytes. Without room for six vertices per tile nothing is written.
  if (Vertices.size() < Tiles.size() * 6 * sizeof(TColorTexVertex)) return;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  const float hx = Units20Px.X, hy = Units20Px.Y;
  for (const TBackTile& t : Tiles) {
    // Computed, not from the board's tables: the border lies outside them.
    const float x = CalcPixelX(OriginX + (t.Col - 1) * kCell + kCell / 2);
    // One pixel below the cell's centre, the same shift that Place gives the frames.
    const float y = CalcPixelY(OriginY + (t.Row - 1) * kCell + kCell / 2) - UnitsPerPixel;
    const TUVRect uv = t.Code >= 1 && t.Code <= 36 ? FieldUV[t.Code - 1] : TUVRect{};
    WriteQuad6(v, x - hx, y + hy, x + hx, y - hy, uv, Color);
    v += 6;
  }
}

void TChipBack::SetBackColor(uint32_t argb) {
  // A repeated colour costs no upload.
  if (argb == Color) return;
  Color = argb;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  const size_t n = Vertices.size() / sizeof(TColorTexVertex);
  for (size_t i = 0; i < n; ++i) v[i].Color = argb;
  UploadVertices();
  StateBlock1 = (argb >> 24) == 0xFF ? sbBlend_T_T : sbBlend_T_TD;
}

void TChipBack::PrepareDraw() {
  TVisual::PrepareDraw();
  CheckResult(DevSetTexture(0, TexOfIndex(txFields)));
}

void TChipBack::DrawPrimitives() {
  if (!VertexBuffer || Tiles.empty()) return;
  CheckResult(DevDrawPrimitive(ptTriangleList, 0, 2 * TileCount()));
}

// ---- frames ----

TActiveRects::TActiveRects(const TVisNet* vis) : TCurrent<TActiveRects>(ActiveRects, this), vis_(vis) {
  SelectionFrame = Make<TTexRect>(*this);
  HoverFrame = Make<TTexRect>(*this);
  for (TTexRect* f : {SelectionFrame, HoverFrame}) {
    f->TexIndex = txActSel;
    f->StateBlock1 = sbBlend_T_T;
    f->Visible = false;
  }
}

TActiveRects::~TActiveRects() = default;

void TActiveRects::Place(TTexRect* frame, int32_t col, int32_t row, int32_t uv) {
  frame->Visible = true;
  // These are the limits of the centre table, and CenterOf does not check its index.
  if (!vis_ || col < 1 || col > kGridSize || row < kVisRowMin || row > kVisRowMax) return;
  const TFloatPoint& c = vis_->CenterOf(col, row);
  TWorldRect r;
  r.Left = c.X - Units20Px.X;
  r.Right = c.X + Units20Px.X;
  r.Top = c.Y + Units20Px.Y - UnitsPerPixel;
  r.Bottom = c.Y - Units20Px.Y - UnitsPerPixel;
  frame->SetRectWorld(r);
  frame->SetUVRect(ActSelUV[uv]);
  frame->UploadVertices();
}

void TActiveRects::ShowHover(int32_t col, int32_t row) { Place(HoverFrame, col, row, 0); }
void TActiveRects::ShowSelection(int32_t col, int32_t row) { Place(SelectionFrame, col, row, 1); }
void TActiveRects::HideHover() { HoverFrame->Visible = false; }
void TActiveRects::HideSelection() { SelectionFrame->Visible = false; }

// ---- bursts ----

std::string ChipExplosionFile(int32_t colour) {
  switch (colour) {
    case 1: return "@LittleExplosion_Yellow.prt";
    case 2: case 5: return "@LittleExplosion_Green.prt";
    case 3: return "@LittleExplosion_Red.prt";
    case 4: return "@LittleExplosion_White.prt";
    case 6: return "@LittleExplosion_Purple.prt";
    case 7: return "@LittleExplosion_Blue.prt";
    case 8: return "@LittleExplosion_Brown.prt";
    case 9: return "@LittleExplosion_Turq.prt";
    case 10: return "@LittleExplosion_Black.prt";
    default: return "";
  }
}

void ChipExplosion(TBurstTarget* master, int32_t colour, float x, float y) {
  const std::string file = ChipExplosionFile(colour);
  // An empty name means the colour has no burst, so it must not reach OneShot.
  if (master && !file.empty()) master->OneShot(file, x, y);
}

}  // namespace selv
