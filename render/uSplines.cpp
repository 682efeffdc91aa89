/*
 * Turns control points into a stored polyline and answers positions along it. SetControlPoints
 * lays out the controls with padding, BuildPath samples the cubic of each segment, and PointAt
 * only interpolates between the samples. SamplesPerSegment must be set before BuildPath, and
 * BuildPath must run again after the controls change.
 */
#include "render/uSplines.h"

#include "core/uErrorLog.h"

namespace selv {

// Three controls make six slots: 0 is unused, 2..4 hold the controls, and 1 and 5 await the
// doubled ends.
void TSplinePath::SetControlPoints(const std::vector<TFloatPoint>& controls) {
  ControlCount = static_cast<int32_t>(controls.size());
  Points.assign(controls.size() + 3, TFloatPoint{});
  for (size_t i = 0; i < controls.size(); ++i) Points[i + 2] = controls[i];
}

void BuildPath(TSplinePath& path) {
  SampleSpline(path.ControlCount, path.SamplesPerSegment, path.Points, path.Samples, path.SampleCount);
}

// Needs points up to index i + 3. The coefficients are twice the curve's, hence the divisor 2 in
// SampleSpline: t = 0 gives 2 * v1 / 2, and t = 1 gives 2 * v2 / 2.
void SegmentCoefficients(const std::vector<TFloatPoint>& points, int32_t i, TDoublePoint& a, TDoublePoint& b,
                         TDoublePoint& c, TDoublePoint& d) {
  const TFloatPoint &p0 = points[i], &p1 = points[i + 1], &p2 = points[i + 2], &p3 = points[i + 3];
  auto coeff = [](double v0, double v1, double v2, double v3, double (&r)[4]) {
    r[0] = -v0 + 3 * v1 - 3 * v2 + v3;
    r[1] = 2 * v0 - 5 * v1 + 4 * v2 - v3;
    r[2] = v2 - v0;
    r[3] = 2 * v1;
  };
  double x[4], y[4];
  coeff(p0.X, p1.X, p2.X, p3.X, x);
  coeff(p0.Y, p1.Y, p2.Y, p3.Y, y);
  a = {x[0], y[0]}, b = {x[1], y[1]}, c = {x[2], y[2]}, d = {x[3], y[3]};
}

TFloatPoint EvalCubic(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c, const TDoublePoint& d,
                      double divisor, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return {static_cast<float>((a.X * t3 + b.X * t2 + c.X * t + d.X) / divisor),
          static_cast<float>((a.Y * t3 + b.Y * t2 + c.Y * t + d.Y) / divisor)};
}

void SampleSpline(int32_t controlCount, int32_t samplesPerSegment, std::vector<TFloatPoint>& points,
                  std::vector<TFloatPoint>& samples, int32_t& sampleCount) {
  const int32_t n = controlCount, m = samplesPerSegment;
  sampleCount = 0;
  samples.clear();
  if (n <= 1 || m <= 0) return;
  if (n + 2 >= kSplinePointSlots || static_cast<int64_t>(n - 1) * m > kSplineMaxSamples ||
      points.size() < static_cast<size_t>(n) + 2) {
    LogAndTell("SampleSpline: " + IntToText(n) + " points of " + IntToText(m) + " samples are past the tables");
    return;
  }
  if (points.size() < static_cast<size_t>(n) + 3) points.resize(n + 3);
  // Doubled ends: the curve starts and ends on the first and last control points.
  points[1] = points[2];
  points[n + 2] = points[n + 1];
  samples.resize(static_cast<size_t>(n - 1) * m);
  for (int32_t i = 1; i <= n - 1; ++i) {
    TDoublePoint a, b, c, d;
    SegmentCoefficients(points, i, a, b, c, d);
    // k starts at 1, so a joint between segments is stored once, as the end of the earlier one.
    for (int32_t k = 1; k <= m; ++k) samples[sampleCount++] = EvalCubic(a, b, c, d, 2, static_cast<double>(k) / m);
  }
}

TFloatPoint PointAt(const TSplinePath& path, float u) {
  const int32_t n = path.SampleCount < static_cast<int32_t>(path.Samples.size())
                        ? path.SampleCount
                        : static_cast<int32_t>(path.Samples.size());
  if (n <= 0) return path.ControlCount >= 1 && path.Points.size() > 2 ? path.Points[2] : TFloatPoint{};
  if (!(u > 0)) u = 0;  // negative and NaN
  // With 4 samples, u = 0.3 gives a = 1.2: a fifth of the way from sample 1 to sample 2. From u =
  // 0.75 on, the last sample answers.
  const float a = static_cast<float>(n) * u;
  if (a < static_cast<float>(n - 1)) {
    const int32_t j = static_cast<int32_t>(a);
    return LerpPoint(path.Samples[j], path.Samples[j + 1], a - static_cast<float>(j));
  }
  return path.Samples[n - 1];
}

}  // namespace selv
