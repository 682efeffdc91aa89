/*
 * Converts sprite-sheet rectangles from pixels to texture coordinates and keeps them in shared
 * tables. FillUVTablesFor picks the layout by texture index and mostly goes through PixelRectToUV,
 * while a few sheets have their fractions written out. LoadUVFromFile fills a table given by the
 * caller from a text file instead of a built-in layout.
 */
#include "render/uTexUV.h"

#include <vector>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

void PixelRectToUV(int32_t x, int32_t y, int32_t width, int32_t height, int32_t texWidth, int32_t texHeight,
                   TUVRect& uv) {
  const float tw = static_cast<float>(texWidth), th = static_cast<float>(texHeight);
  uv.U1 = x / tw;
  uv.V1 = y / th;
  // The sum is made in 64 bits so that a large x plus width cannot overflow before the division.
  uv.U2 = static_cast<float>(static_cast<int64_t>(x) + width) / tw;
  uv.V2 = static_cast<float>(static_cast<int64_t>(y) + height) / th;
}

namespace {

// Cell k of the 6 x 6 grid of 40-pixel cells on a 256-pixel sheet.
TUVRect ChipGridCell(int32_t k) {
  TUVRect uv;
  // Cells run row by row: k = 7 is column 1, row 1, so it starts at pixel (40, 40) and spans
  // 0.15625 to 0.3125 both ways. Six cells take 240 pixels, leaving a 16-pixel margin.
  PixelRectToUV((k % 6) * 40, (k / 6) * 40, 40, 40, 256, 256, uv);
  return uv;
}

void FillGrid36(TUVRect* table) {
  for (int32_t i = 0; i < 36; ++i) table[i] = ChipGridCell(i);
}

void FillFish(TUVRect* table) {
  // Unlike the chip grid, cells run down the columns, eight to a column: i = 9 starts at pixel
  // (64, 32), giving U 0.25 to 0.5 and V 0.125 to 0.25.
  for (int32_t i = 0; i < 32; ++i) PixelRectToUV((i / 8) * 64, (i % 8) * 32, 64, 32, 256, 256, table[i]);
}

}  // namespace

void FillUVTablesFor(int32_t texIndex) {
  switch (texIndex) {
    case txChips:
      // The table is one-based while the grid is zero-based, hence i - 1.
      for (int32_t i = 1; i <= 36; ++i) ChipUV[i] = ChipGridCell(i - 1);
      break;
    case txGlares1:  // the second table is a copy made right after the first
      FillGrid36(GlareUV);
      for (int32_t i = 0; i < 37; ++i) Glare2UV[i] = GlareUV[i];
      break;
    case txFields: FillGrid36(FieldUV); break;
    case txBonuses: FillGrid36(BonusUV); break;
    case txFishes1: FillFish(Fish1UV); break;
    case txFishes2: FillFish(Fish2UV); break;
    case txFishes3: FillFish(Fish3UV); break;
    case txCursors:
      for (int32_t i = 0; i < 4; ++i) PixelRectToUV((i % 2) * 32, (i / 2) * 32, 32, 32, 64, 64, CursorUV[i]);
      break;
    case txGameLabelPanel:
      // Strips 24 pixels high and 127 wide on a 128-pixel sheet; strip 1 has V from 0.1875 to
      // 0.375.
      for (int32_t i = 0; i < 3; ++i) LabelPanelUV[i] = {0.0f, 24.0f * i / 128, 127.0f / 128, (24.0f * i + 24) / 128};
      break;
    case txHearts:
      HeartUV[0] = {0, 0, 0.28125f, 0.25f};
      HeartUV[1] = {0.015625f, 0.328125f, 0.25f, 0.5625f};
      HeartUV[2] = {0.28125f, 0.328125f, 0.515625f, 0.5625f};
      HeartUV[3] = {0.4375f, 0, 0.75f, 0.3125f};
      break;
    case txActSel:
      ActSelUV[0] = {0, 0, 0.625f, 0.3125f};
      ActSelUV[1] = {0, 0.3125f, 0.625f, 0.625f};
      break;
    case txIHelpArrows:
      ArrowUV[0] = {0.265625f, 0.28125f, 0.5234375f, 0.5f};
      ArrowUV[1] = {0.2890625f, 0, 0.5078125f, 0.2578125f};
      ArrowUV[2] = {0, 0.015625f, 0.2578125f, 0.234375f};
      ArrowUV[3] = {0.0234375f, 0.265625f, 0.2421875f, 0.5234375f};
      break;
    case txIHelp: {
      // A frame cut into x, y, width, height: four corners, then the top, right, bottom and left
      // edges, then the middle split into bands of 4, 22 and 22 pixels that add up to its height
      // of 48.
      static const int32_t r[11][4] = {{0, 0, 40, 40},  {88, 0, 40, 40},  {0, 88, 40, 40},  {88, 88, 40, 40},
                                       {40, 0, 48, 40}, {88, 40, 40, 48}, {40, 88, 48, 40}, {0, 40, 40, 48},
                                       {40, 40, 48, 4}, {40, 44, 48, 22}, {40, 66, 48, 22}};
      for (int32_t i = 0; i < 11; ++i) PixelRectToUV(r[i][0], r[i][1], r[i][2], r[i][3], 128, 128, IHelpUV[i]);
      break;
    }
    case txSandLight:
      for (int32_t i = 0; i < 16; ++i) PixelRectToUV((i % 4) * 64, (i / 4) * 64, 64, 64, 256, 256, SandLightUV[i]);
      break;
    default: break;
  }
}

void LoadUVFromFile(const std::string& fileName, TUVRect* table, int32_t& count, int32_t maxCount) {
  std::vector<std::string> lines;
  if (!FileExists(fileName) || !ReadTextLines(fileName, lines)) {
    if (!ReadRefused(fileName)) LogAndTell("TTexArr.LoadUVFromFile: File not exists \"" + fileName + "\"");
    return;
  }
  // Counted locally and handed over at the end, so count changes only when the file was read.
  int32_t n = 0;
  for (const std::string& line : lines) {
    if (IsCommentLine(line)) continue;
    // Tested after comment lines are skipped, so comments following a full table cause no report.
    if (n >= maxCount) {
      // The table is full: the rest of the file is left unread.
      LogLine("TTexArr.LoadUVFromFile: More than " + IntToText(maxCount) + " rectangles in \"" + fileName + "\"");
      break;
    }
    std::string rest = line, w;
    int32_t v[4];
    for (int32_t& x : v) {
      SplitFirst(rest, ' ', w);
      x = ValInt(w);
    }
    // The last two numbers are the far corner, not a size: "64 0 128 32" becomes 0.25, 0, 0.5,
    // 0.125.
    table[n] = {v[0] / 256.0f, v[1] / 256.0f, v[2] / 256.0f, v[3] / 256.0f};
    ++n;
  }
  count = n;
}

}  // namespace selv
