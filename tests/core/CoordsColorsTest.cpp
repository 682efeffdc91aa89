/*
 * Checks the conversions between screen pixels and world units, the packing and blending of
 * colours, and the lookups for vertex formats and primitive counts. The screen tests go through
 * SetMode, which puts a size into the global Options and has ScreenMetrics rebuild the world
 * globals and pixel tables from it. The colour tests need no setup: they pass values in and
 * compare the result. The last test captures message boxes and the error log, so it can check both
 * the answers and the reports for unknown types.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/uOptions.h"
#include "core/uV.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {

// Both sizes must be set before ScreenMetrics runs, since it derives the metrics from them. The
// mode is global and outlives the calling test.
void SetMode(int32_t w, int32_t h) {
  Options.Width = w;
  Options.Height = h;
  ScreenMetrics();
}

TEST(ScreenMetrics, WorkedExamples) {
  // For 800x600 the world is 2 units high, so a pixel is 2 / 600 = 0.0033333 units and the right
  // edge is 800 / 600 = 1.3333333. Column 0 sits half a pixel inside the left edge, at -1.3333333
  // + 0.0016667, while row 0 sits half a pixel above the top, at 1 + 0.0016667.
  struct Case {
    int32_t w, h;
    float right, upp, px0, pxLast, py0, pyLast;
  };
  const Case cases[] = {
      {800, 600, 1.3333333f, 0.0033333f, -1.3316667f, 1.3316667f, 1.0016667f, -0.9950000f},
      {1024, 768, 1.3333333f, 0.0026042f, -1.3320313f, 1.3320313f, 1.0013021f, -0.9960937f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    SetMode(c.w, c.h);
    EXPECT_EQ(Options.HalfWidth, c.w / 2);
    EXPECT_EQ(Options.HalfHeight, c.h / 2);
    EXPECT_NEAR(WorldRight, c.right, 1e-6);
    EXPECT_NEAR(WorldLeft, -c.right, 1e-6);
    EXPECT_EQ(WorldTop, 1);
    EXPECT_EQ(WorldBottom, -1);
    EXPECT_NEAR(WorldWidth, 2 * c.right, 1e-6);
    EXPECT_EQ(WorldHeight, 2);
    EXPECT_EQ(HalfWorldHeight, 1);
    EXPECT_NEAR(HalfWorldWidth, c.right, 1e-6);
    EXPECT_NEAR(UnitsPerPixel, c.upp, 1e-7);
    EXPECT_NEAR(HalfPixel, c.upp / 2, 1e-7);
    EXPECT_NEAR(PixelX(0), c.px0, 1e-6);
    EXPECT_NEAR(PixelX(c.w - 1), c.pxLast, 1e-6);
    EXPECT_NEAR(PixelY(0), c.py0, 1e-6);
    EXPECT_NEAR(PixelY(c.h - 1), c.pyLast, 1e-6);
    EXPECT_EQ(PixelX(c.w), 0);  // entries past the mode are 0
    EXPECT_EQ(PixelY(c.h), 0);
    EXPECT_NEAR(Units40Px.X, 40 * UnitsPerPixel, 1e-7);
    EXPECT_EQ(Units40Px.X, Units40Px.Y);
    EXPECT_NEAR(Units20Px.Y, 20 * UnitsPerPixel, 1e-7);
    // The tables and the formulas for any integer agree; the formulas go on past the screen.
    EXPECT_EQ(CalcPixelX(17), PixelX(17));
    EXPECT_EQ(CalcPixelY(17), PixelY(17));
    EXPECT_NEAR(CalcPixelX(-1), c.px0 - c.upp, 1e-6);
  }
}

TEST(ScreenMetrics, ModeLargerThanTheTablesFillsOnlyWhatFits) {
  SetMode(5120, 2880);
  // Column 4095 lies near 1.066 in this mode, so comparing it with 0 tells a filled entry from an
  // unfilled one. Row 2880 is one past the last row and stays 0.
  EXPECT_NEAR(PixelX(4095), CalcPixelX(4095), 1e-6);
  EXPECT_NE(PixelX(4095), 0);
  EXPECT_EQ(PixelY(2880), 0);
  SetMode(800, 600);
}

TEST(PixelConversions, RoundTripsOverTheWholeScreen) {
  for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    SetMode(w, h);
    for (int32_t i = 0; i < w; ++i) ASSERT_EQ(WorldToPixelX(PixelX(i)), i) << i;
    // PixelY lies half a pixel above the row's top edge; the row's centre is one pixel lower.
    for (int32_t j = 0; j < h; ++j) ASSERT_EQ(WorldToPixelY(PixelY(j) - UnitsPerPixel), j) << j;
    // Whole pixel counts must survive the trip through float, where a product that comes out
    // slightly low would lose a pixel if it were merely truncated.
    for (int32_t n = 0; n <= 4096; ++n) ASSERT_EQ(UnitsToPixels(PixelsToUnits(n)), n) << n;
    // A point less than a pixel right of and above a pixel corner snaps onto that corner.
    for (auto [i, j] : {std::pair{0, 0}, {1, 1}, {w / 2, h / 2}, {w - 1, h - 1}, {37, 501}}) {
      float cx, cy;
      PixelToWorldCorner(i, j, cx, cy);
      // The two offsets lie on either side of half a pixel, so snapping to the nearest corner
      // would fail for 0.8; SnapToPixel has to go back to the left and lower corner for both.
      for (float d : {0.2f, 0.8f}) {
        float x = cx + d * UnitsPerPixel, y = cy + d * UnitsPerPixel;
        SnapToPixel(x, y);
        EXPECT_NEAR(x, cx, 1e-6) << i << "," << j;
        EXPECT_NEAR(y, cy, 1e-6) << i << "," << j;
      }
      int32_t px, py;
      WorldToScreen(px, py, cx + 0.5f * UnitsPerPixel, cy + 0.5f * UnitsPerPixel);
      EXPECT_EQ(px, i);
      EXPECT_EQ(py, j);
    }
  }
  SetMode(800, 600);
  float x, y;
  // The corner is one whole pixel left of and below the table's point for (0, 0): -1.3316667 -
  // 0.0033333 = -1.335 and 1.0016667 - 0.0033333 = 0.9983333.
  PixelToWorldCorner(0, 0, x, y);
  EXPECT_NEAR(x, -1.3333333f - 0.0016667f, 1e-6);
  EXPECT_NEAR(y, 1.0f - 0.0016667f, 1e-6);
}

TEST(Colors, ColorWithAlphaRoundsHalfToEvenAndClamps) {
  struct Case {
    uint32_t rgb;
    float alpha;
    uint32_t expect;
  };
  const Case cases[] = {
      {0x00FF8000, 0.5f, 0x80FF8000},  // 127.5 rounds to 128
      {0x00123456, 1.0f, 0xFF123456},  {0x00123456, 0.0f, 0x00123456}, {0x00000000, 0.25f, 0x40000000},  // 63.75
      {0x01000000, 0.0f, 0x01000000},  // the caller's top byte is kept
      {0x00FF8000, 1.5f, 0xFFFF8000},  // out of range clamps instead of spilling
      {0x00FF8000, -0.2f, 0x00FF8000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorWithAlpha(c.rgb, c.alpha), c.expect) << std::hex << c.rgb << " " << c.alpha;
}

TEST(Colors, FloatFormRoundTripsAndKeepsComponentOrder) {
  TColorValue v = ColorToFloats(0x80FF4000u);
  EXPECT_FLOAT_EQ(v.r, 1.0f);
  EXPECT_FLOAT_EQ(v.g, 64 / 255.0f);
  EXPECT_FLOAT_EQ(v.b, 0.0f);
  EXPECT_FLOAT_EQ(v.a, 128 / 255.0f);
  // Every byte value in every channel.
  for (uint32_t b = 0; b < 256; ++b) {
    // Each channel runs through all 256 values in its own order, so swapped channels show up as
    // well as rounding errors; for b = 1 the colour is 0x01FE5B07.
    uint32_t c = (b << 24) | ((255 - b) << 16) | ((b ^ 0x5A) << 8) | ((b * 7) & 0xFF);
    ASSERT_EQ(FloatsToColor(ColorToFloats(c)), c) << std::hex << c;
  }
  // The floats are given as r, g, b, a, while the packed form has alpha in its top byte.
  EXPECT_EQ(FloatsToColor({2.0f, -1.0f, 0.5f, 1.2f}), 0xFFFF0080u);  // clamped per component
}

TEST(Colors, LerpColor) {
  TColorValue black = ColorToFloats(0xFF000000u), white = ColorToFloats(0xFFFFFFFFu);
  TColorValue c1 = ColorToFloats(0x20406080u), c2 = ColorToFloats(0xE0C0A090u);
  EXPECT_EQ(LerpColor(c1, c2, 0), 0x20406080u);
  EXPECT_EQ(LerpColor(c1, c2, 1), 0xE0C0A090u);
  EXPECT_EQ(LerpColor(black, white, 0.5f), 0xFF808080u);  // 127.5 to 128
  // A quarter of the way, per channel: 32 + 192 / 4 = 80 (0x50), 64 + 128 / 4 = 96 (0x60), 96 + 64
  // / 4 = 112 (0x70), 128 + 16 / 4 = 132 (0x84).
  EXPECT_EQ(LerpColor(c1, c2, 0.25f), 0x50607084u);
  EXPECT_EQ(LerpColor(black, white, 1.5f), 0xFFFFFFFFu);
}

TEST(VertexTypes, FormatsStridesAndCounts) {
  testsupport::TempDataDir d;
  std::vector<std::string> boxes;
  plat::SetMessageBoxHook([&](const std::string&, const std::string& t, plat::BoxIcon) {
    boxes.push_back(t);
    return plat::BoxAnswer::Ok;
  });
  // No socket exists at this path, so reports fall back to message boxes, which the hook collects.
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none.sock").c_str(), 1);

  // Types 1 to 5 are valid; the zeros at both ends only make the index equal the type.
  const uint32_t fvf[] = {0, 0x042, 0x052, 0x104, 0x102, 0x142, 0};
  const int32_t stride[] = {0, 16, 28, 24, 20, 24, 0};
  for (int t = 1; t <= 5; ++t) {
    EXPECT_EQ(GetVertexShader(t), fvf[t]) << t;
    EXPECT_EQ(GetVertexSize(t), stride[t]) << t;
  }
  EXPECT_EQ(d.Read("Error.log"), "");

  struct Case {
    int32_t prim, n, primitives, p, vertices;
  };
  const Case counts[] = {
      {0, 9, 0, 9, 0}, {1, 7, 7, 7, 7}, {2, 7, 3, 3, 6}, {3, 7, 6, 6, 7}, {4, 7, 2, 2, 6},
      {5, 4, 2, 2, 4}, {6, 5, 3, 3, 5}, {4, 2, 0, 0, 0}, {3, 0, 0, 0, 1},  // too few vertices make no primitive, never
                                                                           // a negative count
      {5, 1, 0, 0, 2}, {6, 0, 0, 1, 3},
  };
  // The two counts are not exact inverses: for type 2, 7 vertices make 3 primitives, but 3
  // primitives need only 6 vertices.
  for (const auto& c : counts) {
    EXPECT_EQ(GetPrimitiveCount(c.prim, c.n), c.primitives) << c.prim << " " << c.n;
    EXPECT_EQ(GetVertexCount(c.prim, c.p), c.vertices) << c.prim << " " << c.p;
  }
  // Still empty, so primitive type 0 counts as known here, although vertex type 0 is reported
  // below.
  EXPECT_EQ(d.Read("Error.log"), "");

  EXPECT_EQ(GetVertexShader(0), 0u);
  EXPECT_EQ(GetVertexSize(6), 0);
  EXPECT_EQ(GetPrimitiveCount(7, 3), 0);
  EXPECT_EQ(GetVertexCount(-1, 3), 0);
  EXPECT_EQ(d.Read("Error.log"),
            "uV.GetVertexShader: Unknown vertex buffer type\r\n"
            "uV.GetVertexSize: Unknown vertex buffer type\r\n"
            "uV.GetPrimitiveCount: Unknown vertex buffer type\r\n"
            "uV.GetVertexCount: Unknown vertex buffer type\r\n");
  EXPECT_EQ(boxes.size(), 4u);  // each is also sent to the (absent) viewer
  // The hook holds a reference to the local boxes, so it must be removed before the test returns.
  plat::SetMessageBoxHook(nullptr);
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
}

}  // namespace
