/*
 * Checks the vertices, texture coordinates and tiles that drawable objects build, mostly by
 * turning world positions back into back-buffer pixels. A RenderEnv is made before the objects
 * under test and supplies their screen size, files and log. Quads have four vertices: top-left,
 * top-right, bottom-left, bottom-right. Tiles, sprites and batched rectangles take six vertices
 * each, the first at the top-left and the last at the bottom-right. Two horizontal conventions
 * recur: a pixel corner lies half a pixel left of the pixel's edge, PixelX half a pixel right of
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/uTex.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

// A vertex position in pixels of the back buffer (x from the left, y from the top).
struct Px {
  double x, y;
};
// World x starts at -WorldRight on the left edge, while world y falls from WorldTop, so the y
// difference is taken the other way round to make rows grow downwards.
Px ToPx(float wx, float wy) { return {(wx + WorldRight) / UnitsPerPixel, (WorldTop - wy) / UnitsPerPixel}; }

void ExpectPx(float wx, float wy, double x, double y, const char* what) {
  // Vertex positions are floats, so a thousandth of a pixel is allowed; the half-pixel offsets
  // under test are far larger.
  Px p = ToPx(wx, wy);
  EXPECT_NEAR(p.x, x, 1e-3) << what;
  EXPECT_NEAR(p.y, y, 1e-3) << what;
}

TEST(Visual, CountsFollowThePrimitiveType) {
  RenderEnv env;
  TVisual v;
  v.SetPrimitiveType(ptTriangleStrip);
  v.SetVertexFormat(vtColorTex);
  v.SetVertexCount(4);
  // A strip of n vertices gives n - 2 triangles, a list needs 3 for each, so 2 triangles make 6
  // vertices below. The 96 bytes are 4 * 24 here and 6 * 16 for the format without texture
  // coordinates.
  EXPECT_EQ(v.PrimCount, 2);
  EXPECT_EQ(v.BufferBytes, 96);
  EXPECT_EQ(v.FVF, 0x142u);
  v.SetPrimitiveType(ptTriangleList);
  v.SetVertexFormat(vtColor);
  v.SetPrimitiveCount(2);
  EXPECT_EQ(v.VertexCount, 6);
  EXPECT_EQ(v.BufferBytes, 96);
  EXPECT_EQ(env.Log(), "");
  // A zero count is reported; no buffer is made for an empty list.
  v.SetVertexCount(0);
  v.CreateVertexBuffer();
  EXPECT_EQ(v.VertexBuffer, nullptr);
  EXPECT_EQ(env.Log(), "Vertex count equal zero\r\n");
}

// A list made again reads as zeros whatever was written before, small (from the heap) or large
// (mapped), and keeps every byte written until then.
TEST(Visual, AListMadeAgainIsZeroedWhateverItsSize) {
  RenderEnv env;
  // At 24 bytes a vertex the two lists take 144 and 2359296 bytes.
  for (int32_t vertices : {6, 6 * 16384}) {
    TVisual v;
    v.SetPrimitiveType(ptTriangleList);
    v.SetVertexFormat(vtColorTex);
    v.SetVertexCount(vertices);
    ASSERT_EQ(v.Vertices.size(), static_cast<size_t>(vertices) * 24);
    EXPECT_TRUE(std::all_of(v.Vertices.begin(), v.Vertices.end(), [](uint8_t b) { return b == 0; }));
    std::memset(v.Vertices.data(), 0xC3, v.Vertices.size());
    EXPECT_EQ(v.Vertices.data()[v.Vertices.size() - 1], 0xC3);
    // The count is the same as before, so keeping the old buffer as unchanged would leave the 0xC3
    // bytes in place and fail the next check.
    v.SetVertexCount(vertices);
    EXPECT_TRUE(std::all_of(v.Vertices.begin(), v.Vertices.end(), [](uint8_t b) { return b == 0; })) << vertices;
  }
  EXPECT_EQ(env.Log(), "");
}

TEST(TexRect, PixelCornerAndPixelXConventions) {
  RenderEnv env;
  TTexRect a, b;
  // One quad gets its size first and MoveTo then lays out the corners from it; the other gets two
  // opposite corners at once. Both are 32 by 32 pixels, so the shift of one pixel shows at
  // vertices 0 and 3 alike.
  a.SetWidth(32 * UnitsPerPixel);
  a.SetHeight(32 * UnitsPerPixel);
  a.MoveTo(10, 20);
  b.SetRect(10, 20, 42, 52);
  // The pixel corner lies half a pixel before the pixel's edge in both directions...
  ExpectPx(a.V()[0].X, a.V()[0].Y, 9.5, 19.5, "MoveTo top-left");
  ExpectPx(a.V()[3].X, a.V()[3].Y, 41.5, 51.5, "MoveTo bottom-right");
  // ... and SetRect's left lies one pixel further right, its top the same.
  ExpectPx(b.V()[0].X, b.V()[0].Y, 10.5, 19.5, "SetRect top-left");
  ExpectPx(b.V()[3].X, b.V()[3].Y, 42.5, 51.5, "SetRect bottom-right");
  EXPECT_EQ(b.PosX, 10);
  EXPECT_EQ(b.PosY, 20);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.V()[i].Color, 0xFFFFFFFFu);
  // Off the screen the same formulas go on.
  b.SetRect(-5, 700, 5, 710);
  ExpectPx(b.V()[0].X, b.V()[0].Y, -4.5, 699.5, "off screen");
}

TEST(TexRect, SetupFromTextureUsesThePictureAndItsTexture) {
  struct Case {
    int32_t sw, sh, pw, ph;
    bool centred;
    int32_t x, y, posX, posY;
  };
  // Centred positions are half of what the picture leaves free: (800 - 200) / 2 = 300 and (600 -
  // 100) / 2 = 250, or 412 and 334 on the larger screen.
  const Case cases[] = {
      {800, 600, 200, 100, true, 0, 0, 300, 250},
      {1024, 768, 200, 100, true, 0, 0, 412, 334},
      {800, 600, 200, 100, false, 7, 9, 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " centred " << c.centred);
    RenderEnv env(c.sw, c.sh);
    env.Dir.Write("p.tga", TgaBytes(c.pw, c.ph, std::vector<uint32_t>(c.pw * c.ph, 0xFFFFFFFF)));
    TTexArr table(0);
    table.CreateTex(5, "p.tga");
    TTexRect r;
    // The quad is not handed the table and finds the entry by this number. Number and colour are
    // set before SetupFromTexture, which writes the colour into the vertices.
    r.TexIndex = 5;
    r.Color = 0x80FFFFFF;
    r.SetupFromTexture(c.x, c.y, c.centred);
    EXPECT_EQ(r.PosX, c.posX);
    EXPECT_EQ(r.PosY, c.posY);
    ExpectPx(r.V()[0].X, r.V()[0].Y, c.posX - 0.5, c.posY - 0.5, "top-left");
    ExpectPx(r.V()[3].X, r.V()[3].Y, c.posX + c.pw - 0.5, c.posY + c.ph - 0.5, "bottom-right");
    // The 200x100 picture lies in a 256x128 texture, so the coordinates end at the picture's edge
    // and not at 1, which would show the unused rest of the texture.
    EXPECT_FLOAT_EQ(r.V()[3].U, 200 / 256.0f);
    EXPECT_FLOAT_EQ(r.V()[3].V, 100 / 128.0f);
    EXPECT_FLOAT_EQ(r.V()[1].U, 200 / 256.0f);
    EXPECT_FLOAT_EQ(r.V()[1].V, 0);
    EXPECT_EQ(r.V()[2].Color, 0x80FFFFFFu);
  }
  // An empty entry gives zero texture coordinates, not 0 / 0.
  RenderEnv env;
  TTexRect r;
  r.TexIndex = 9;
  r.SetupFromTexture(0, 0, false);
  EXPECT_EQ(r.V()[3].U, 0);
  r.SetUVFromPixels(0, 0, 10, 10);
  EXPECT_EQ(r.V()[3].V, 0);
}

TEST(TexRect, RotationsAndFlipsPermuteTheCorners) {
  RenderEnv env;
  // Corners by name in pixels: the quad from (100, 200) to (140, 220).
  const Px L_T{99.5, 199.5}, R_T{139.5, 199.5}, L_B{99.5, 219.5}, R_B{139.5, 219.5};
  struct Case {
    const char* name;
    int rotation;  // -1 flip, -2 flip mirrored
    Px v[4];
  };
  // SetUV ties the picture's corners to vertex numbers, so moving the positions turns the picture:
  // after one quarter vertex 0, the picture's top-left, sits at the bottom left. Rotation 5 is not
  // reduced to 1, and the mirrored flip gives the same corners as a half turn.
  const Case cases[] = {
      {"upright", 0, {L_T, R_T, L_B, R_B}},
      {"quarter ccw", 1, {L_B, L_T, R_B, R_T}},
      {"half", 2, {R_B, L_B, R_T, L_T}},
      {"quarter cw", 3, {R_T, R_B, L_T, L_B}},
      {"above 3 is upright", 5, {L_T, R_T, L_B, R_B}},
      {"flipped", -1, {L_B, R_B, L_T, R_T}},
      {"flipped mirrored", -2, {R_B, L_B, R_T, L_T}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTexRect r;
    if (c.rotation >= 0)
      r.SetRectRotated(100, 200, 140, 220, static_cast<uint8_t>(c.rotation));
    else
      r.SetRectFlipped(100, 200, 140, 220, c.rotation == -2);
    for (int i = 0; i < 4; ++i) ExpectPx(r.V()[i].X, r.V()[i].Y, c.v[i].x, c.v[i].y, "vertex");
    // The centre is set as well; the world matrix adds it to the absolute vertices.
    EXPECT_NEAR(r.CentreX, PixelCornerX(100) + 20 * UnitsPerPixel, 1e-6);
    // Half of the 20-pixel height is 10, subtracted because world y grows upwards.
    EXPECT_NEAR(r.CentreY, PixelCornerY(200) - 10 * UnitsPerPixel, 1e-6);
  }
  // A negative height (y2 above y1), flipped, stands upright again: vertex 0 ends at the top.
  TTexRect fish;
  // Here y1 = 316 and y2 = 284. Without the flip vertex 0 would lie on the y1 edge at 315.5; the
  // flip moves it to the y2 edge at 283.5.
  fish.SetRectFlipped(368, 316, 432, 284, false);
  ExpectPx(fish.V()[0].X, fish.V()[0].Y, 367.5, 283.5, "fish top-left");
  ExpectPx(fish.V()[3].X, fish.V()[3].Y, 431.5, 315.5, "fish bottom-right");
}

TEST(TexRect, UVSetters) {
  RenderEnv env;
  TTexRect r;
  const TUVRect uv{0.25f, 0.5f, 0.75f, 1.0f};
  auto uvs = [&] {
    std::vector<float> s;
    for (int i = 0; i < 4; ++i) s.insert(s.end(), {r.V()[i].U, r.V()[i].V});
    return s;
  };
  // Mode 0 gives the upper vertices V = 0.5 and the lower ones V = 1. Mode 1 below exchanges the
  // two and leaves U alone, which turns the picture upside down.
  r.SetUV(uv, 0);
  EXPECT_EQ(uvs(), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 1, 0.75f, 1}));
  r.SetUV(uv, 1);
  EXPECT_EQ(uvs(), (std::vector<float>{0.25f, 1, 0.75f, 1, 0.25f, 0.5f, 0.75f, 0.5f}));
  r.SetUV({0, 0, 0, 0}, 2);  // nothing changes
  EXPECT_EQ(uvs(), (std::vector<float>{0.25f, 1, 0.75f, 1, 0.25f, 0.5f, 0.75f, 0.5f}));
  r.SetUV01();
  EXPECT_EQ(uvs(), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
  r.SetWidth(0.5f);
  r.SetHeight(0.25f);
  // Half the size goes to either side of the origin, with the top at plus 0.125. These numbers are
  // exact in binary, so plain equality works where pixel positions need a tolerance.
  r.CentreOnOrigin();
  EXPECT_EQ(r.V()[0].X, -0.25f);
  EXPECT_EQ(r.V()[0].Y, 0.125f);
  EXPECT_EQ(r.V()[3].X, 0.25f);
  EXPECT_EQ(r.V()[3].Y, -0.125f);
  // The position given is the top-left corner, so vertex 3 lies at -1 + 0.5 = -0.5 and 1 - 0.25 =
  // 0.75.
  r.MoveToWorld(-1, 1);
  EXPECT_EQ(r.V()[3].X, -0.5f);
  EXPECT_EQ(r.V()[3].Y, 0.75f);
}

TEST(TiledPicture, LayoutOfTilesAndTheirLastColumnAndRow) {
  struct Case {
    int32_t w, h, tile;
    int32_t cols, rows;
    double lastW, lastH;  // pixels
    float u2, v2;
  };
  // Tile counts round up. 800 / 128 needs 7 columns, and the last shows 800 - 6 * 128 = 32 pixels,
  // up to U = 32 / 128 = 0.25; likewise 600 leaves 88 pixels for row 5 and V = 0.6875. An exact
  // multiple such as 256 by 128 ends in full tiles without an empty extra one.
  const Case cases[] = {
      {800, 600, 128, 7, 5, 32, 88, 0.25f, 0.6875f},   {256, 256, 256, 1, 1, 256, 256, 1, 1},
      {256, 128, 128, 2, 1, 128, 128, 1, 1},           {1, 1, 32, 1, 1, 1, 1, 1 / 32.0f, 1 / 32.0f},
      {300, 200, 64, 5, 4, 44, 8, 44 / 64.0f, 0.125f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "/" << c.tile);
    RenderEnv env;
    env.Dir.Write("Textures/Pic.tga", TgaBytes(c.w, c.h, std::vector<uint32_t>(c.w * c.h, 0xFFFFFFFF)));
    TTexRect256 t(10, 20, "\\Textures\\Pic.tga", false, c.tile);
    EXPECT_EQ(t.Columns, c.cols);
    EXPECT_EQ(t.Rows, c.rows);
    EXPECT_EQ(t.TileCount, c.cols * c.rows);
    EXPECT_EQ(t.VertexCount, c.cols * c.rows * 6);
    EXPECT_EQ(t.PictureWidth, c.w);
    EXPECT_EQ(t.Color, 0u);
    const TColorTexVertex* v = t.VerticesAs<TColorTexVertex>();
    ExpectPx(v[0].X, v[0].Y, 9.5, 19.5, "first tile top-left");
    const TColorTexVertex* last = v + 6 * (t.TileCount - 1);
    ExpectPx(last[5].X, last[5].Y, 9.5 + c.w, 19.5 + c.h, "last tile bottom-right");
    EXPECT_NEAR((last[5].X - last[0].X) / UnitsPerPixel, c.lastW, 1e-3);
    EXPECT_NEAR((last[0].Y - last[5].Y) / UnitsPerPixel, c.lastH, 1e-3);
    EXPECT_FLOAT_EQ(last[5].U, c.u2);
    EXPECT_FLOAT_EQ(last[5].V, c.v2);
    // With a single column tile 0 is also the last of its row and ends at u2; otherwise it is
    // full.
    EXPECT_FLOAT_EQ(v[5].U, c.cols > 1 ? 1.0f : c.u2);
    EXPECT_EQ(env.Log(), "");
  }
}

TEST(TiledPicture, CentredFollowsPixelXAndTilesHoldTheirRuns) {
  RenderEnv env;
  env.Dir.Write("Textures/C.tga", TgaBytes(400, 300, std::vector<uint32_t>(400 * 300, 0xFFFFFFFF)));
  TTexRect256 c(0, 0, "\\Textures\\C.tga", true, 128);
  const TColorTexVertex* v = c.VerticesAs<TColorTexVertex>();
  ExpectPx(v[0].X, v[0].Y, 200.5, 149.5, "centred top-left");  // PixelX / PixelY of (200, 150)
  // X and Y follow SetLeft/SetTop by the truncating conversion: PixelY lies half a pixel above
  // the row, so the row read back is the one above.
  EXPECT_EQ(c.X, 200);
  EXPECT_EQ(c.Y, 149);

  // A picture whose pixels tell their coordinates: each tile line starts with its run.
  env.Dir.Write("Textures/P.tga", TgaBytes(300, 200, rendertest::CoordPixels(300, 200)));
  TTexRect256 t(0, 0, "\\Textures\\P.tga", false, 128);
  ASSERT_EQ(t.TileCount, 6);
  // Rows lie pitch bytes apart, which may be more than the tile's width times 4, so the pitch
  // reported by the lock is used. The pixel is copied out before the unlock, after which bits must
  // not be read.
  auto texel = [&](int tile, int x, int y) {
    uint8_t* bits;
    int32_t pitch;
    EXPECT_GE(DevLockTexture(t.Tiles[tile].get(), bits, pitch), 0);
    uint32_t p;
    std::memcpy(&p, bits + static_cast<size_t>(pitch) * y + 4 * x, 4);
    DevUnlockTexture(t.Tiles[tile].get());
    return p;
  };
  EXPECT_EQ(texel(0, 0, 0), 0xFF000000u | (0 << 12) | 0);
  // Tiles are numbered along the rows, here 3 columns by 2 rows. Tile 1 starts at x = 128, so
  // texel 5 is column 133. Tile 5 starts at (256, 128), so its texel (43, 71) is the picture's
  // last pixel, (299, 199).
  EXPECT_EQ(texel(1, 5, 7), 0xFF000000u | (133 << 12) | 7);
  EXPECT_EQ(texel(2, 43, 127), 0xFF000000u | (299 << 12) | 127);
  EXPECT_EQ(texel(2, 44, 0), 0u);  // beyond the picture
  EXPECT_EQ(texel(5, 43, 71), 0xFF000000u | (299 << 12) | 199);
  EXPECT_EQ(texel(5, 0, 72), 0u);

  // The file is read again at each restore; a file gone by then leaves the tiles empty.
  env.Dir.Write("Textures/P.tga", TgaBytes(300, 200, std::vector<uint32_t>(300 * 200, 0xFF00FF00)));
  t.InvalidateDeviceObjects();
  t.RestoreDeviceObjects();
  EXPECT_EQ(texel(4, 3, 3), 0xFF00FF00u);
  env.Dir.Write("Textures/P.tga", "");
  std::remove((env.Dir.Path() + "/Textures/P.tga").c_str());
  t.InvalidateDeviceObjects();
  t.RestoreDeviceObjects();
  EXPECT_EQ(texel(4, 3, 3), 0u);
  // The failed restore logs one line for the whole picture, not one for each of its six tiles.
  EXPECT_EQ(env.Log(), "TTexRect256.FillTiles: File not exists \"\\Textures\\P.tga\"\r\n");
}

TEST(TiledPicture, MissingOrWrongFilesGiveNoTiles) {
  RenderEnv env;
  env.Dir.Write("Textures/Rgb.tga", TgaBytes(4, 4, std::vector<uint32_t>(16, 0), 24));
  TTexRect256 a(0, 0, "\\Textures\\None.tga", false, 128);
  TTexRect256 b(0, 0, "\\Textures\\Rgb.tga", false, 128);
  EXPECT_EQ(a.TileCount, 0);
  EXPECT_EQ(b.TileCount, 0);
  // Rgb.tga exists, yet it is refused with the same line as the missing file. The pair of lines
  // appears once per object.
  EXPECT_EQ(env.Log(),
            "TTexRect256.SetRectCount: QueryFileFormat failed\r\nVertex count equal zero\r\n"
            "TTexRect256.SetRectCount: QueryFileFormat failed\r\nVertex count equal zero\r\n");
  a.Draw();  // nothing to draw, nothing breaks
}

TEST(TiledPicture, AHeaderTheFileCannotHoldIsOneLineAndMakesNoTile) {
  // Overwrites the two sizes in a finished file, low byte first, and leaves its pixels alone, so
  // the header can claim more than the file holds.
  auto withSize = [](std::string b, int32_t w, int32_t h) {
    b[12] = static_cast<char>(w & 0xFF), b[13] = static_cast<char>(w >> 8);
    b[14] = static_cast<char>(h & 0xFF), b[15] = static_cast<char>(h >> 8);
    return b;
  };
  const std::string small = TgaBytes(300, 200, std::vector<uint32_t>(300 * 200, 0xFFFFFFFF));
  std::string rle = small;
  rle[2] = 10;
  // At 4 bytes a pixel the first header claims about 17 GB, so the size has to be checked before a
  // tile is made. The second case drops a single byte, which is already enough to be refused.
  const struct {
    const char* what;
    std::string bytes;
    const char* fault;
  } cases[] = {
      {"65535 x 65535 over 240000 bytes", withSize(small, 65535, 65535), "File is too short"},
      {"one pixel short", small.substr(0, small.size() - 1), "File is too short"},
      {"run-length coded", rle, "Unsupported image file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderEnv env;
    env.Dir.Write("Textures/Back.tga", c.bytes);
    // Calls made while env was set up are dropped, so the counts below belong to this picture
    // alone, first for its construction and then for the restore as well.
    env.Mem->ClearCalls();
    TTexRect256 t(0, 0, "\\Textures\\Back.tga", false, 128);
    EXPECT_EQ(t.TileCount, 0);
    EXPECT_EQ(t.PictureWidth, 0);
    EXPECT_EQ(env.Mem->CountCalls("CreateTexture"), 0);
    // The picture's own line; the drawable base adds its line for an empty vertex list.
    EXPECT_EQ(env.Log(), std::string("TTexRect256.SetRectCount: ") + c.fault +
                             " \"\\Textures\\Back.tga\"\r\nVertex count equal zero\r\n");
    t.InvalidateDeviceObjects();
    t.RestoreDeviceObjects();  // a device reset reads nothing and makes nothing either
    EXPECT_EQ(env.Mem->CountCalls("CreateTexture"), 0);
  }
  // The same picture whole has its tiles.
  RenderEnv env;
  // The unchanged bytes under the same name and tile size give six tiles, which shows that the
  // refusals above come from the altered bytes.
  env.Dir.Write("Textures/Back.tga", small);
  TTexRect256 t(0, 0, "\\Textures\\Back.tga", false, 128);
  EXPECT_EQ(t.TileCount, 6);
  EXPECT_EQ(env.Log(), "");
}

namespace {

// Bytes this process has read through read() and its kin so far.
int64_t BytesRead() {
  // The result is -1 when the file cannot be opened or has no rchar line; the test below then
  // skips itself.
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return -1;
  char line[128];
  long long n = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "rchar: %lld", &n) == 1) break;
  std::fclose(f);
  return n;
}

}  // namespace

// The header is checked against the file's size; the pixels are read once, into the tiles.
TEST(TiledPicture, ReadsItsPixelsOnce) {
  RenderEnv env;
  const std::string bytes = TgaBytes(300, 200, std::vector<uint32_t>(300 * 200, 0xFF336699u));
  env.Dir.Write("Textures/Back.tga", bytes);
  // Taken after the file is written and just before the picture is made, so the difference covers
  // the constructor's reads.
  const int64_t before = BytesRead();
  if (before < 0) GTEST_SKIP() << "no /proc/self/io";
  TTexRect256 t(0, 0, "\\Textures\\Back.tga", false, 128);
  const int64_t read = BytesRead() - before;
  EXPECT_EQ(t.TileCount, 6);
  EXPECT_GE(read, static_cast<int64_t>(bytes.size()));
  // The pixels take 240000 bytes, so a second pass would go far beyond the limit. The 4096 spare
  // bytes leave room for small reads, such as the header and /proc/self/io itself.
  EXPECT_LT(read, static_cast<int64_t>(bytes.size()) + 4096) << "the file was read more than once";
  EXPECT_EQ(env.Log(), "");
}

TEST(ColorRect, EdgesOnThePixelGrid) {
  RenderEnv env;
  TColorRect r;
  // Unlike the SetRect of TTexRect, the last two numbers are a width and a height: the right edge
  // is 10 + 30 - 0.5 = 39.5.
  r.SetRect(10, 20, 30, 40);
  ExpectPx(r.V()[0].X, r.V()[0].Y, 10, 20, "top-left");
  ExpectPx(r.V()[3].X, r.V()[3].Y, 39.5, 59.5, "bottom-right");
  // The centre is counted from PixelX(10), which lies at 10.5 pixels, plus half the width.
  EXPECT_NEAR(r.CentreX, PixelX(10) + 15 * UnitsPerPixel, 1e-6);
  r.SetSizeWorld(WorldWidth, WorldHeight);  // the whole screen, centred on the origin
  EXPECT_EQ(r.CentreX, 0);
  EXPECT_EQ(r.CentreY, 0);
  EXPECT_EQ(r.PosX, 0);
  EXPECT_EQ(r.PosY, 0);
  ExpectPx(r.V()[0].X, r.V()[0].Y, 0.5, 0.5, "sized top-left");
  ExpectPx(r.V()[3].X, r.V()[3].Y, 800.5, 600.5, "sized bottom-right");
  r.SetCornerColors(1, 2, 3, 4);
  EXPECT_EQ(r.V()[2].Color, 3u);
}

TEST(SpriteSheet, DescriptorFiles) {
  struct Case {
    const char* name;
    const char* text;
    int32_t count;
    // A body line holds x, y, width and height in the sheet, then the place on screen; uv1 is the
    // sheet part divided by the head's size. With a head of 8 by 8, "16 0 16 16" runs from U = 16
    // / 8 = 2 to 32 / 8 = 4. With the head line "0 128" the width stays 64 and V starts at 16 /
    // 128 = 0.125.
    TUVRect uv1;
    int32_t dx, dy;  // where rectangle 1 is drawn
  };
  const Case cases[] = {
      {"no head divides by 1", "[Body]\n1 2 3 4 100 50\n", 1, {1, 2, 4, 6}, 100, 50},
      {"head 64", "[Head]\n64 64\n[Body]\n0 0 16 16 100 50\n", 1, {0, 0, 0.25f, 0.25f}, 100, 50},
      {"CRLF, comments, lines before a section",
       "0 0 9 9 9 9\r\n; c\r\n[Head]\r\n64 32\r\n[Body]\r\n//x\r\n"
       "32 16 32 16 5 6\r\n",
       1,
       {0.5f, 0.5f, 1, 1},
       5,
       6},
      // "[head]" is not a section name: "8 8" is read as a second head line.
      {"other brackets change nothing",
       "[Head]\n64 64\n[head]\n8 8\n[Body]\n[Other]\n16 0 16 16 0 0\n",
       1,
       {2, 0, 4, 2},
       0,
       0},
      {"a later head wins; zero keeps",
       "[Head]\n64 64\n[Head]\n0 128\n[Body]\n16 16 16 16 1 1\n",
       1,
       {0.25f, 0.125f, 0.5f, 0.25f},
       1,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderEnv env;
    env.Dir.Write("Textures/S.dscr", c.text);
    TTexMultiRect m(3, "Textures\\S.dscr");
    EXPECT_EQ(m.HidRectCount, c.count);
    EXPECT_FLOAT_EQ(m.Rects[1].UV.U1, c.uv1.U1);
    EXPECT_FLOAT_EQ(m.Rects[1].UV.V1, c.uv1.V1);
    EXPECT_FLOAT_EQ(m.Rects[1].UV.U2, c.uv1.U2);
    EXPECT_FLOAT_EQ(m.Rects[1].UV.V2, c.uv1.V2);
    EXPECT_EQ(m.Rects[1].Left, PixelX(c.dx));
    EXPECT_EQ(m.Rects[1].Top, PixelY(c.dy));
    // The right edge is the place plus the width in the sheet, so a sprite is drawn at its sheet
    // size.
    EXPECT_EQ(m.Rects[1].Right, PixelX(c.dx + m.PixelRects[1].W));
    EXPECT_EQ(env.Log(), "");
  }
}

// A rectangle with a value past a picture's largest side is left empty and keeps its number; the
// file is named in one line however many such rectangles it holds.
TEST(SpriteSheet, ARectangleWithAValuePastTheBoundIsLeftEmpty) {
  struct Case {
    const char* line;  // the first rectangle
    bool kept;
  } cases[] = {
      {"65535 65535 65535 65535 65535 65535", true},
      {"-65535 -65535 -65535 -65535 -65535 -65535", true},
      {"65536 0 16 16 0 0", false},
      {"0 -65536 16 16 0 0", false},
      {"0 0 65536 16 0 0", false},
      {"0 0 16 2147483647 0 0", false},
      {"0 0 16 16 -65536 0", false},
      {"0 0 16 16 0 -2147483648", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RenderEnv env;
    env.Dir.Write("S.dscr", std::string("[Head]\n64 64\n[Body]\n") + c.line + "\n0 0 16 16 100 50\n");
    TTexMultiRect m(3, "S.dscr");
    // A refused line still counts, so the rectangles after it keep the numbers by which they are
    // shown.
    EXPECT_EQ(m.HidRectCount, 2);
    const TPixelRectXYWH& p = m.PixelRects[1];
    if (c.kept) {
      // Both ends of the range are allowed. The absolute values let the positive and the negative
      // case share one check: four times 65535.
      EXPECT_EQ(std::abs(p.X) + std::abs(p.Y) + std::abs(p.W) + std::abs(p.H), 4 * kDscrValueLimit);
      EXPECT_EQ(m.Rects[1].Right, PixelXAny(p.X * 2));  // DX + W, each at the bound
      EXPECT_EQ(env.Log(), "");
    } else {
      EXPECT_EQ(std::vector<int32_t>({p.X, p.Y, p.W, p.H}), std::vector<int32_t>(4, 0));
      EXPECT_EQ(std::vector<float>({m.Rects[1].Left, m.Rects[1].Top, m.Rects[1].Right, m.Rects[1].Bottom, m.Rects[1].UV.U2}),
                std::vector<float>(5, 0.0f));
      EXPECT_EQ(env.Log(),
                "TTexMultiRect.ReadDscr: 1 rectangle with a value outside -65535..65535 left empty \"S.dscr\"\r\n");
    }
    // The next rectangle is read as ever.
    EXPECT_EQ(m.Rects[2].Left, PixelX(100));
    EXPECT_FLOAT_EQ(m.Rects[2].UV.U2, 0.25f);
  }
  RenderEnv env;
  // One line fails on its first value and the other on its last; the message counts both and takes
  // the plural.
  env.Dir.Write("Two.dscr", "[Body]\n2147483647 0 0 0 0 0\n0 0 0 0 0 -2147483648\n");
  TTexMultiRect two(3, "Two.dscr");
  EXPECT_EQ(env.Log(), "TTexMultiRect.ReadDscr: 2 rectangles with a value outside -65535..65535 left empty \"Two.dscr\"\r\n");
}

TEST(SpriteSheet, OverflowMissingFileAndSlotPacking) {
  RenderEnv env;
  std::string many = "[Body]\n";
  // Line i has i as its X and becomes rectangle i + 1, since numbers start at 1; number 128
  // therefore holds 127. Lines past the limit are dropped.
  for (int i = 0; i < 130; ++i) many += std::to_string(i) + " 0 1 1 0 0\n";
  env.Dir.Write("Many.dscr", many);
  TTexMultiRect big(2, "Many.dscr");
  EXPECT_EQ(big.HidRectCount, kMaxTexMultiRectRects);
  EXPECT_EQ(big.PixelRects[128].X, 127);
  EXPECT_EQ(env.Log(), "TTexMultiRect.ReadDscr: HidRectCount>MaxTexMultiRectRects\r\n");

  env.ClearLog();
  TTexMultiRect none(3, "Gone.dscr");  // silently empty
  EXPECT_EQ(none.HidRectCount, 0);
  EXPECT_EQ(env.Log(), "");
  big.ReadDscr("Gone.dscr");  // reported, contents kept
  EXPECT_EQ(big.HidRectCount, kMaxTexMultiRectRects);
  EXPECT_EQ(env.Log(), "TTexMultiRect.ReadDscr: File not exists \"Gone.dscr\"\r\n");

  env.Dir.Write("Three.dscr", "[Body]\n0 0 1 1 10 10\n0 0 1 1 20 20\n0 0 1 1 30 30\n");
  TTexMultiRect m(3, "Three.dscr");
  EXPECT_EQ(m.StateBlock1, sbColor_T);
  for (int s = 1; s <= 3; ++s) m.ShowRect(s, s);
  m.SlotVisible[2] = false;
  // Needed after the slots change, because it writes the quads of the visible slots one after
  // another without gaps.
  m.UpdateVertices();
  EXPECT_EQ(m.VisibleCount, 2);
  // This is the highest visible slot number, not the number of visible slots.
  EXPECT_EQ(m.LastShown, 3);
  const TColorTexVertex* v = m.VerticesAs<TColorTexVertex>();
  EXPECT_EQ(v[6].X, PixelX(30));  // slot 3's quad in place 2
  EXPECT_EQ(v[12].X, 0);          // the room of the hidden slot is left zero
}

TEST(RectBatch, ItemsInPixelsWithTheirOwnColours) {
  RenderEnv env;
  TTexRecter b;
  b.StateBlock1 = sbBlend_T_T;
  b.AddRect(0, 0, 10, 10, 0xFF0000FF, {0, 0, 1, 1});
  b.AddRect(10, 0, 10, 10, 0xFF00FF00, {0, 0, 0.5f, 0.5f});
  b.AddRect(20, 5, 4, 4, 0xFFFF0000, {0.5f, 0.5f, 1, 1});
  b.Build();
  // Three rectangles give two triangles and six vertices each, and item i starts at vertex 6 * i.
  // The third one's last vertex, 17, lies at x = 20 + 4 and y = 5 + 4.
  EXPECT_EQ(b.PrimCount, 6);
  EXPECT_EQ(b.VertexCount, 18);
  const TColorTexVertex* v = b.VerticesAs<TColorTexVertex>();
  EXPECT_EQ(v[6].Color, 0xFF00FF00u);
  EXPECT_EQ(v[12].X, PixelX(20));
  EXPECT_EQ(v[17].X, PixelX(24));
  EXPECT_EQ(v[17].Y, PixelY(9));
  EXPECT_EQ(v[17].U, 1);
  // With 300 more the list goes past its limit: Count stops there, and the refused calls add no
  // item but are logged.
  for (int i = 0; i < 300; ++i) b.AddRect(0, 0, 1, 1, 0, {});
  EXPECT_EQ(b.Count, kMaxRecterItems);
  EXPECT_NE(env.Log().find("TTexRecter.AddRect: Too many rectangles"), std::string::npos);
}

}  // namespace
