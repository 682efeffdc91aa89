/*
 * Pins exact results of the text, number, geometry, matrix and random helpers, edge cases
 * included, so a changed parsing or rounding rule shows up here. Many checks use literal values,
 * while the case maps and the rectangle intersection are compared with results worked out
 * separately in the test. The random generator keeps its state in the global RandSeed, so the
 * tests that draw numbers seed it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/uRandom.h"
#include "core/uUtils.h"

using namespace selv;

TEST(Utils, ValIntTable) {
  // Parsing keeps the digits before the first bad character, but a minus counts only if the whole
  // string parses: "-12" gives -12, "-12abc" gives 12. A digit that would overflow is dropped, so
  // 2147483648 yields 214748364.
  struct Case {
    const char* s;
    int32_t v;
  } cases[] = {{"12abc", 12}, {"-12abc", 12}, {"-12", -12}, {"+7", 7}, {"0x1F", 31}, {"0x1f", 31}, {"$ff", 255},
               {"x10", 16}, {"", 0},          {"  7", 7},   {"2147483647", 2147483647}, {"2147483648", 214748364},
               {"1a", 1}};
  for (const auto& c : cases) EXPECT_EQ(ValInt(c.s), c.v) << c.s;
}

TEST(Utils, ValFloatAndHex) {
  EXPECT_FLOAT_EQ(ValFloat("0.5"), 0.5f);
  EXPECT_FLOAT_EQ(ValFloat(" -1.25e2x"), -125.0f);
  EXPECT_EQ(HexToInt64("ff"), 255);
  EXPECT_EQ(HexToInt64("FF"), 255);
  EXPECT_EQ(HexToInt64(""), 0);
  // Seventeen hex digits need more than 64 bits.
  EXPECT_THROW(HexToInt64("11111111111111111"), std::overflow_error);
  EXPECT_TRUE(StrIsTrue("true"));
  EXPECT_TRUE(StrIsTrue("1"));
  EXPECT_FALSE(StrIsTrue("TRUE"));
}

TEST(Utils, RoundingIsHalfToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(127.5), 128);
}

TEST(Utils, TextSplitting) {
  std::string s = "  Width   1024", head;
  SplitFirst(s, ' ', head);
  EXPECT_EQ(head, "Width");
  // Leading separators are skipped and just one after the word is consumed, so two of the three
  // spaces remain.
  EXPECT_EQ(s, "  1024");
  SplitFirst(s, ' ', head);
  EXPECT_EQ(head, "1024");
  EXPECT_EQ(s, "");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(" \ta b\t "), "\ta b\t");
  EXPECT_TRUE(IsCommentLine(""));
  EXPECT_TRUE(IsCommentLine(";x"));
  EXPECT_TRUE(IsCommentLine("//x"));
  EXPECT_FALSE(IsCommentLine(" ;x"));
  EXPECT_FALSE(IsCommentLine("/x"));
  // Positions count from 1, and one past the end appends.
  EXPECT_EQ(InsertStr("XY", "abc", 2), "aXYbc");
  EXPECT_EQ(InsertStr("XY", "abc", 9), "abcXY");
  EXPECT_EQ(DeleteStr("abcdef", 2, 3), "aef");
  EXPECT_EQ(DeleteStr("abcdef", 5, 9), "abcd");
  EXPECT_EQ(PadLeft(5, '0', "42"), "00042");
  EXPECT_EQ(PadRight(4, '.', "abcdef"), "abcdef");
}

TEST(Utils, CaseMapsOverAllBytes) {
  for (int c = 0; c < 256; ++c) {
    std::string s(1, static_cast<char>(c));
    // In code page 1251 both the Latin and the main Cyrillic capitals lie 32 below their small
    // letters; bytes outside these ranges must come back unchanged.
    int lower = (c >= 65 && c <= 90) || (c >= 192 && c <= 223) ? c + 32 : c;
    int upper = (c >= 97 && c <= 122) || c >= 224 ? c - 32 : c;
    EXPECT_EQ(static_cast<unsigned char>(LowerCase1251(s)[0]), lower) << c;
    EXPECT_EQ(static_cast<unsigned char>(UpperCase1251(s)[0]), upper) << c;
  }
}

TEST(Utils, SecondsToText) {
  EXPECT_EQ(SecondsToText(3725), "01:02:05");
  EXPECT_EQ(SecondsToText(59), "00:00:59");
  EXPECT_EQ(SecondsToText(360000), "100:00:00");
}

TEST(Utils, BoxAndRectEdges) {
  EXPECT_TRUE(PointInBox(10, 10, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(10, 10, TPixelRect{0, 0, 10, 10}));
  EXPECT_TRUE(PointInRect(9, 9, TPixelRect{0, 0, 10, 10}));
  // Intersection against a brute-force count over random normalised rectangles.
  SetRandSeed(7);
  for (int n = 0; n < 300; ++n) {
    auto rnd = [] {
      int a = Random(20), b = Random(20);
      return std::pair<int, int>(std::min(a, b), std::max(a, b));
    };
    auto [al, ar] = rnd();
    auto [at, ab] = rnd();
    auto [bl, br] = rnd();
    auto [bt, bb] = rnd();
    TEdgeRect a{al, at, ar, ab}, b{bl, bt, br, bb}, r{};
    bool any = false;
    // Starts inverted and outside the 0..19 grid, so the first shared point sets all four edges.
    TEdgeRect bf{100, 100, -100, -100};
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (PointInBounds(x, y, a) && PointInBounds(x, y, b)) {
          any = true;
          bf = {std::min(bf.Left, x), std::min(bf.Top, y), std::max(bf.Right, x), std::max(bf.Bottom, y)};
        }
    ASSERT_EQ(RectIntersection(a, b, r), any);
    if (any) {
      EXPECT_EQ(r.Left, bf.Left);
      EXPECT_EQ(r.Top, bf.Top);
      EXPECT_EQ(r.Right, bf.Right);
      EXPECT_EQ(r.Bottom, bf.Bottom);
    }
  }
}

TEST(Utils, MatrixOrderAndCamera) {
  TMatrix t = MatrixTranslation(10, 0, 0), rot = MatrixRotationZ(static_cast<float>(M_PI / 2)), m;
  MatrixMultiply(t, rot, m);  // rotate first, then translate
  // The rotation takes (1,0,0) to (0,1,0), and the translation then gives (10,1,0).
  TVector3 p = TransformPoint(MakeVector(1, 0, 0), m);
  EXPECT_NEAR(p.X, 10, 1e-5);
  EXPECT_NEAR(p.Y, 1, 1e-5);

  TMatrix v;
  ASSERT_EQ(MatrixLookAtLH(v, MakeVector(0, 0, -5), MakeVector(0, 0, 0), MakeVector(0, 1, 0)), 0);
  TVector3 q = TransformPoint(MakeVector(0, 0, 0), v);
  EXPECT_NEAR(q.Z, 5, 1e-5);
  // Up parallel to the view falls back to +y, then to +z.
  ASSERT_EQ(MatrixLookAtLH(v, MakeVector(0, 0, -5), MakeVector(0, 0, 0), MakeVector(0, 0, 1)), 0);
  EXPECT_NEAR(v.m[1][1], 1, 1e-5);
  ASSERT_EQ(MatrixLookAtLH(v, MakeVector(0, -5, 0), MakeVector(0, 0, 0), MakeVector(0, 1, 0)), 0);
  // Only the axis matters here, so the sign of the up vector's z is ignored.
  EXPECT_NEAR(std::fabs(v.m[2][1]), 1, 1e-5);
  EXPECT_EQ(MatrixLookAtLH(v, MakeVector(1, 1, 1), MakeVector(1, 1, 1), MakeVector(0, 1, 0)), RES_E_INVALIDARG);
  EXPECT_EQ(MatrixPerspectiveFovLH(v, 1.0f, 1.0f, 1.0f, 1.001f), RES_E_INVALIDARG);
  EXPECT_EQ(MatrixPerspectiveFovLH(v, 0.0f, 1.0f, 1.0f, 10.0f), RES_E_INVALIDARG);
}

TEST(Random, LinearCongruentialSequence) {
  SetRandSeed(0);
  EXPECT_EQ(Random(100), 0);  // seed 1 -> (1 * 100) >> 32
  EXPECT_EQ(RandSeed, 1u);
  SetRandSeed(1);
  Random(10);
  EXPECT_EQ(RandSeed, 134775814u);
  SetRandSeed(0xFFFFFFFFu);
  // The 32-bit product wraps, making the new seed 4160191484; multiplying by the range in 64 bits
  // and keeping the high half gives 2080095741.
  EXPECT_EQ(Random(2147483647), static_cast<int32_t>((uint64_t(0xFFFFFFFFu * 134775813u + 1u) * 2147483647ull) >> 32));
}
