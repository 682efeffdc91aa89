// Spline paths: sampling through the control points and positions along the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/uSplines.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;

namespace {

// SamplesPerSegment has to be set before BuildPath, which turns n controls into (n - 1) times that
// many samples.
TSplinePath Path(const std::vector<TFloatPoint>& controls, int32_t perSegment) {
  TSplinePath p;
  p.SetControlPoints(controls);
  p.SamplesPerSegment = perSegment;
  BuildPath(p);
  return p;
}

void ExpectPoint(const TFloatPoint& got, float x, float y) {
  EXPECT_FLOAT_EQ(got.X, x);
  EXPECT_FLOAT_EQ(got.Y, y);
}

TEST(Splines, SamplesPassThroughTheControlPoints) {
  const TSplinePath p = Path({{0, 0}, {1, 2}, {3, -1}}, 40);
  ASSERT_EQ(p.SampleCount, 80);
  // Sample k of a segment sits at t = (k + 1) / 40, so the last one is the segment's end point: 39
  // closes the first segment and 79 the second.
  ExpectPoint(p.Samples[39], 1, 2);
  ExpectPoint(p.Samples[79], 3, -1);
  EXPECT_NE(p.Samples[0].X, 0);  // the first control point is not a sample
  ExpectPoint(PointAt(p, 1), 3, -1);
  ExpectPoint(PointAt(p, 0), p.Samples[0].X, p.Samples[0].Y);
  // PointAt scales u by the sample count, 0.5 * 80 = 40, and not by 79; u = 1 would land on 80 and
  // is held at the last sample.
  ExpectPoint(PointAt(p, 0.5f), p.Samples[40].X, p.Samples[40].Y);
  // Between two samples: the straight mix.
  const TFloatPoint mid = PointAt(p, 10.5f / 80);
  EXPECT_NEAR(mid.X, (p.Samples[10].X + p.Samples[11].X) / 2, 1e-6);
  // Memory follows the samples a path uses.
  EXPECT_EQ(p.Samples.size(), 80u);
  EXPECT_EQ(p.Points.size(), 6u);
}

TEST(Splines, TwoPointsGiveTheEasedStraightSegment) {
  const float ax = 0.25f, ay = -1, bx = 1.25f, by = 0.5f;
  const TSplinePath p = Path({{ax, ay}, {bx, by}}, 10);
  ASSERT_EQ(p.SampleCount, 10);
  for (int k = 1; k <= 10; ++k) {
    // A uniform Catmull-Rom segment whose ends also serve as its outer neighbours reduces to this
    // factor. At t = 0.5 it is 0.25 + 0.375 - 0.125 = 0.5, and at t = 1 it is 1.
    const double t = k / 10.0, f = 0.5 * t + 1.5 * t * t - t * t * t;
    EXPECT_NEAR(p.Samples[k - 1].X, ax + (bx - ax) * f, 1e-6) << k;
    EXPECT_NEAR(p.Samples[k - 1].Y, ay + (by - ay) * f, 1e-6) << k;
  }
  ExpectPoint(p.Samples[9], bx, by);
}

TEST(Splines, DegeneratePathsGiveSafeAnswers) {
  struct Case {
    const char* what;
    std::vector<TFloatPoint> controls;
    int32_t perSegment;
    int32_t samples;
    float u;
    TFloatPoint at;
  };
  // Without samples PointAt falls back to the first control point, or to the origin when there is
  // none. The factor 0.203125 is the first of four samples, t = 0.25: 0.125 + 0.09375 - 0.015625.
  const Case cases[] = {
      {"no points", {}, 10, 0, 0.5f, {0, 0}},
      {"one point", {{2, 3}}, 10, 0, 0.5f, {2, 3}},
      {"repeated points", {{1, 1}, {1, 1}, {1, 1}}, 5, 10, 0.7f, {1, 1}},
      {"no samples per segment", {{0, 0}, {1, 1}}, 0, 0, 1, {0, 0}},
      {"negative parameter reads as 0", {{0, 0}, {0, 4}}, 4, 4, -3, {0, 4 * 0.203125f}},
      {"parameter past 1", {{0, 0}, {0, 4}}, 4, 4, 7, {0, 4}},
      {"not a number", {{0, 0}, {0, 4}}, 4, 4, std::nanf(""), {0, 4 * 0.203125f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TSplinePath p = Path(c.controls, c.perSegment);
    EXPECT_EQ(p.SampleCount, c.samples);
    for (int i = 0; i < p.SampleCount; ++i) EXPECT_FALSE(std::isnan(p.Samples[i].X));
    const TFloatPoint at = PointAt(p, c.u);
    EXPECT_FLOAT_EQ(at.X, c.at.X);
    EXPECT_FLOAT_EQ(at.Y, c.at.Y);
  }
}

TEST(Splines, APathPastTheTablesIsLoggedAndHasNoSamples) {
  rendertest::RenderEnv env;
  // Two segments of 204801 samples need 409602, two more than the limit of 409600. The whole path
  // is dropped rather than cut short.
  TSplinePath p = Path({{0, 0}, {1, 0}, {2, 0}}, kSplineMaxSamples / 2 + 1);
  EXPECT_EQ(p.SampleCount, 0);
  EXPECT_TRUE(p.Samples.empty());
  ExpectPoint(PointAt(p, 0.5f), 0, 0);
  EXPECT_EQ(env.Log(), "SampleSpline: 3 points of 204801 samples are past the tables\r\n");
  TSplinePath full = Path({{0, 0}, {1, 0}, {2, 0}}, kSplineMaxSamples / 2);
  EXPECT_EQ(full.SampleCount, kSplineMaxSamples);
}

}  // namespace
