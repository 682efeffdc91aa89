#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uV.h"
#include "game/uGameVis.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// Pixel position of a world point (x from the left, y from the top).
double PxX(float wx) { return (wx + WorldRight) / UnitsPerPixel; }
double PxY(float wy) { return (WorldTop - wy) / UnitsPerPixel; }

TEST(VisNet, ScreenToCellIsNotClippedAndTreatsLeftOfTheOriginApart) {
  RenderEnv env;
  TVisNet vis(100, 50);
  struct {
    int32_t x, y, col, row;
  } cases[] = {{99, 49, -1, -1}, {100, 50, 1, 1}, {139, 89, 1, 1}, {140, 90, 2, 2}, {100 + 40 * 40, 50, 41, 1}};
  for (const auto& c : cases) {
    int32_t col = 0, row = 0;
    vis.ScreenToCell(c.x, c.y, col, row);
    EXPECT_EQ(col, c.col) << c.x;
    EXPECT_EQ(row, c.row) << c.y;
  }
  // The tables hold the corner and the centre of rows above the board too.
  EXPECT_EQ(vis.CornerOf(3, -2).X, 180);
  EXPECT_EQ(vis.CornerOf(3, -2).Y, 50 - 3 * 40);
  EXPECT_NEAR(PxX(vis.CenterOf(3, -2).X), 200.5, 1e-3);
  EXPECT_NEAR(PxY(vis.CenterOf(1, 1).Y), 69.5, 1e-3);
}

TEST(VisNet, QuadsOfChipsThenBonusesThenLocksInThreeDraws) {
  RenderEnv env;
  for (int i = 1; i <= 36; ++i) ChipUV[i] = {i * 0.01f, 0, i * 0.01f + 0.1f, 0.1f};
  for (int i = 0; i < 36; ++i) BonusUV[i] = {0, i * 0.01f, 0.1f, i * 0.01f + 0.1f};
  TVisNet vis(100, 100);
  const TFloatPoint a = vis.CenterOf(1, 1), b = vis.CenterOf(2, 1);
  vis.AddChip(3, 0, a.X, a.Y, 0, 1);
  vis.AddChip(3, 2, b.X, b.Y, 1, 0.5f);  // variant 1: the first dissolve frame; two lock layers
  vis.AddBonus(a.X, a.Y, 4, 1);
  ASSERT_EQ(vis.ChipCount(), 2);
  ASSERT_EQ(vis.LockCount(), 1);
  env.Mem->BeginScene();
  env.Mem->ClearCalls();
  vis.Draw();
  vis.Draw();  // nothing changed: no second upload
  EXPECT_EQ(vis.Uploads, 1);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 1);
  std::vector<std::string> draws;
  for (const std::string& c : env.Mem->Calls)
    if (c.rfind("DrawPrimitive", 0) == 0) draws.push_back(c);
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(draws[0], "DrawPrimitive(4, 0, 4)");
  EXPECT_EQ(draws[1], "DrawPrimitive(4, 12, 2)");
  EXPECT_EQ(draws[2], "DrawPrimitive(4, 18, 2)");

  const TColorTexVertex* v = vis.VerticesAs<TColorTexVertex>();
  // Chip 1: TL, TR, BL, TR, BL, BR of a 40-pixel square about the cell centre.
  EXPECT_NEAR(PxX(v[0].X), 100.5, 1e-3);
  EXPECT_NEAR(PxX(v[1].X), 140.5, 1e-3);
  EXPECT_NEAR(PxY(v[0].Y) + 40, PxY(v[2].Y), 1e-3);
  EXPECT_FLOAT_EQ(v[5].U, ChipUV[3].U2);
  EXPECT_FLOAT_EQ(v[5].V, ChipUV[3].V2);
  EXPECT_EQ(v[0].Color, 0xFFFFFFFFu);
  // Chip 2: sprite 15, half transparent.
  EXPECT_FLOAT_EQ(v[6].U, ChipUV[15].U1);
  EXPECT_EQ(v[6].Color >> 24, 0x80u);
  // The bonus uses entry kind - 1, the lock entry 23 + layers and stays opaque.
  EXPECT_FLOAT_EQ(v[12].V, BonusUV[3].V1);
  EXPECT_FLOAT_EQ(v[18].V, BonusUV[25].V1);
  EXPECT_EQ(v[18].Color, 0xFFFFFFFFu);
  EXPECT_NEAR(PxX(v[18].X), 140.5, 1e-3);

  // Emptied lists draw nothing; a full list drops what comes after it, once reported.
  vis.ClearChips();
  vis.ClearBonuses();
  vis.ClearLocks();
  env.Mem->ClearCalls();
  vis.Draw();
  EXPECT_EQ(env.Mem->CountCalls("DrawPrimitive"), 0);
  for (int i = 0; i < kVisListSize + 5; ++i) vis.AddLock(a.X, a.Y, 1);
  EXPECT_EQ(vis.LockCount(), kVisListSize);
  EXPECT_EQ(env.Log(), "TVisNet: Sprite list full\r\n");
}

// The tile codes of a board drawn as rows of '#' (chip), 'W' (wall) and '.' (void).
std::vector<TBackTile> Tiles(const std::vector<std::string>& rows) {
  TNetGrid g;
  const int32_t h = static_cast<int32_t>(rows.size()), w = static_cast<int32_t>(rows[0].size());
  for (int32_t r = 1; r <= h; ++r)
    for (int32_t c = 1; c <= w; ++c) {
      const char ch = rows[r - 1][c - 1];
      g.At(c, r).Kind = ch == '#' ? CellChip : ch == 'W' ? CellWall : ch == 'e' ? CellEmpty : CellVoid;
    }
  return BuildBorderTiles(g, w, h);
}

std::string Codes(const std::vector<TBackTile>& t) {
  std::string s;
  for (const TBackTile& b : t)
    s += std::to_string(b.Code) + "@" + std::to_string(b.Col) + "," + std::to_string(b.Row) + " ";
  return s;
}

TEST(ChipBack, BorderTilesFollowTheShapeOfTheBoard) {
  // A full 3 x 2 rectangle: six inside tiles, ten edges, four corners, in reading order.
  EXPECT_EQ(Codes(Tiles({"###", "###"})),
            "15@0,0 12@1,0 12@2,0 12@3,0 16@4,0 "
            "11@0,1 18@1,1 18@2,1 18@3,1 13@4,1 "
            "11@0,2 18@1,2 18@2,2 18@3,2 13@4,2 "
            "14@0,3 10@1,3 10@2,3 10@3,3 17@4,3 ");
  // An enclosed void: tile 1 only; a wall is inside (19) and its neighbours treat it so.
  auto hole = Tiles({"###", "#.#", "#W#"});
  EXPECT_NE(Codes(hole).find("1@2,2 "), std::string::npos);
  EXPECT_NE(Codes(hole).find("19@2,3 "), std::string::npos);
  // An L: the inner corner outside the board gets tile 9 (inside left and below).
  auto l = Tiles({"#.", "##"});
  EXPECT_NE(Codes(l).find("9@2,1 "), std::string::npos);
  // Chips touching at a corner: each outside cell between them sees two inside sides.
  auto diag = Tiles({"#.", ".#"});
  EXPECT_NE(Codes(diag).find("9@2,1 "), std::string::npos);
  EXPECT_NE(Codes(diag).find("6@1,2 "), std::string::npos);
  // Diagonal-only neighbours give corner tiles, up to four on one position.
  auto corners = Tiles({"#.#", "...", "#.#"});
  EXPECT_NE(Codes(corners).find("14@2,2 15@2,2 16@2,2 17@2,2 "), std::string::npos);
  // A hole (a chip in the middle of falling) is part of the board, not a gap in its background.
  EXPECT_EQ(Codes(Tiles({"#e#"})), Codes(Tiles({"###"})));
}

TEST(ChipBack, ColourRewritesEveryVertexAndPicksTheBlock) {
  RenderEnv env;
  TNetGrid g;
  g.At(1, 1).Kind = CellChip;
  TChipBack back;
  back.CreateTiles(g, 1, 1, 200, 200);
  ASSERT_EQ(back.TileCount(), 9);
  EXPECT_EQ(back.StateBlock1, sbBlend_T_TD);
  env.Mem->ClearCalls();
  back.SetBackColor(0x80FFFFFF);
  EXPECT_EQ(back.StateBlock1, sbBlend_T_TD);
  EXPECT_EQ(back.VerticesAs<TColorTexVertex>()[53].Color, 0x80FFFFFFu);
  back.SetBackColor(0xFFFFFFFF);
  EXPECT_EQ(back.StateBlock1, sbBlend_T_T);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 2);
  back.SetBackColor(0xFFFFFFFF);
  EXPECT_EQ(env.Mem->CountCalls("VB.Lock"), 2);
  // The inside tile sits one pixel lower than its cell.
  const TColorTexVertex* v = back.VerticesAs<TColorTexVertex>();
  EXPECT_NEAR(PxY(v[4 * 6].Y), 200.5, 1e-3);
  EXPECT_NEAR(PxX(v[4 * 6].X), 200.5, 1e-3);
}

TEST(ActiveRects, HoverMovesByACellWhileTheSelectionStays) {
  RenderEnv env;
  TVisNet vis(100, 100);
  TActiveRects rects(&vis);
  EXPECT_FALSE(rects.HoverFrame->Visible);
  rects.ShowSelection(2, 2);
  rects.ShowHover(2, 2);
  const float selX = rects.SelectionFrame->V()[0].X;
  const float hoverX = rects.HoverFrame->V()[0].X;
  rects.ShowHover(3, 2);
  EXPECT_NEAR((rects.HoverFrame->V()[0].X - hoverX) / UnitsPerPixel, 40, 1e-3);
  EXPECT_FLOAT_EQ(rects.SelectionFrame->V()[0].X, selX);
  EXPECT_NEAR(PxY(rects.HoverFrame->V()[0].Y), 140.5, 1e-3);  // one pixel lower than the cell
  EXPECT_FLOAT_EQ(rects.HoverFrame->V()[3].V, ActSelUV[0].V2);
  EXPECT_FLOAT_EQ(rects.SelectionFrame->V()[0].V, ActSelUV[1].V1);
  rects.HideHover();
  EXPECT_FALSE(rects.HoverFrame->Visible);
  EXPECT_TRUE(rects.SelectionFrame->Visible);
  // The hover frame is drawn over the selection frame.
  EXPECT_EQ(rects.LastChild, rects.HoverFrame);
}

struct BurstLog : TBurstTarget {
  std::vector<std::string> files;
  void OneShot(const std::string& file, float, float) override { files.push_back(file); }
};

TEST(ChipExplosion, ColoursWithoutABurstStartNone) {
  BurstLog log;
  for (int32_t c : {0, 1, 2, 5, 10, 11, 12}) ChipExplosion(&log, c, 0, 0);
  EXPECT_EQ(log.files, (std::vector<std::string>{"@LittleExplosion_Yellow.prt", "@LittleExplosion_Green.prt",
                                                 "@LittleExplosion_Green.prt", "@LittleExplosion_Black.prt"}));
  ChipExplosion(nullptr, 1, 0, 0);  // no particle master: nothing
}

}  // namespace
