// The outline glow of a shape: the flood marks and the stamped brush.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/uTGA.h"
#include "render/uVisualEffects.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;

namespace {

// A shape from rows of text: '#' opaque white, anything else transparent.
TTgaImage Shape(const std::vector<std::string>& rows) {
  TTgaImage img;
  CreateImage(img, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      img.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = rows[y][x] == '#' ? 0xFFFFFFFFu : 0;
  return img;
}

// A soft brush: alpha falling from the middle, every pixel distinct.
TTgaImage Brush(int32_t w, int32_t h) {
  TTgaImage b;
  CreateImage(b, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t d = std::abs(x - w / 2) + std::abs(y - h / 2);
      b.At(x, y) = (static_cast<uint32_t>(d * 20 < 250 ? 250 - d * 20 : 5) << 24) | (x << 12) | (y << 4) | 0x800000;
    }
  return b;
}

int Count(const std::vector<uint8_t>& marks, uint8_t m) {
  int n = 0;
  for (uint8_t v : marks) n += v == m;
  return n;
}

TEST(Outline, ASinglePixelGivesOneCopyOfTheBrush) {
  const TTgaImage brush = Brush(11, 11);
  TTgaImage out;
  std::vector<uint8_t> marks;
  MakeOutlineWithBrush(Shape({"#"}), brush, out, &marks);
  ASSERT_EQ(out.Width, 11);
  ASSERT_EQ(out.Height, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(out.At(x, y), brush.At(x, y)) << x << "," << y;
  EXPECT_EQ(marks[5 * 11 + 5], omBorder);
  EXPECT_EQ(Count(marks, omOutside), 120);
}

TEST(Outline, MarksFollowTheOuterBorderOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int brushWidth;
    int border;      // pixels marked as border
    int untouched;   // pixels the flood never reached
  };
  const Case cases[] = {
      {"fully transparent", {"...", "..."}, 3, 0, 0},
      {"ring with a closed hole: the hole does not glow", {"###", "#.#", "###"}, 3, 8, 1},
      {"hole open to the outside only diagonally glows", {".###", "#.##", "####"}, 3, 10, 0},
      {"opaque corner pixel with a wide brush: the margin goes around", {"#.", ".."}, 4, 1, 0},
      {"brush of one column: no margin, the corner pixel stops the flood", {"#.", ".."}, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TTgaImage shape = Shape(c.rows);
    TTgaImage out;
    std::vector<uint8_t> marks;
    MakeOutlineWithBrush(shape, Brush(c.brushWidth, c.brushWidth), out, &marks);
    EXPECT_EQ(out.Width, shape.Width + 2 * (c.brushWidth / 2));
    EXPECT_EQ(Count(marks, omBorder), c.border);
    EXPECT_EQ(Count(marks, omUntouched), c.untouched);
    int lit = 0;
    for (int i = 0; i < out.Width * out.Height; ++i) lit += (out.Px()[i] >> 24) != 0;
    if (c.border == 0) { EXPECT_EQ(lit, 0); }
  }
}

TEST(Outline, ShapesLargerThanTheOldGridAndAMissingBrush) {
  rendertest::RenderEnv env;
  // 250 + 2 x 5 = 260 pixels padded: the mark grid follows the image.
  std::vector<std::string> rows(250, std::string(250, '#'));
  TTgaImage out;
  std::vector<uint8_t> marks;
  MakeOutlineWithBrush(Shape(rows), Brush(11, 11), out, &marks);
  EXPECT_EQ(out.Width, 260);
  EXPECT_EQ(Count(marks, omBorder), 4 * 249);
  EXPECT_EQ(marks.size(), 260u * 260u);
  // The brush file is read as a TGA; a missing one is the reader's error.
  env.Dir.Write("Brush.tga", rendertest::TgaBytes(1, 1, {0xFF000000}));
  MakeOutline(Shape({"#"}), out, "Brush.tga");
  EXPECT_EQ(out.Width, 1);
  EXPECT_EQ(out.At(0, 0), 0u);  // stamps sit 5 pixels up and left whatever the brush: this one misses
  EXPECT_THROW(MakeOutline(Shape({"#"}), out, "NoBrush.tga"), ETgaIOError);
}

}  // namespace
