#pragma once
#include <cstdint>
#include <vector>

#include "core/uUtils.h"

// Smooth paths: control points sampled once by a uniform Catmull-Rom spline into a polyline, then
// asked for positions along the whole curve by a parameter from 0 to 1. The tables grow to what a
// path uses, within the limits below.
namespace selv {

constexpr int32_t kSplinePointSlots = 12802;  // controls at 2..n+1, the sampler writes n+2
constexpr int32_t kSplineMaxSamples = 409600;

struct TSplinePath {
  int32_t ControlCount = 0;
  int32_t SamplesPerSegment = 0;
  std::vector<TFloatPoint> Points;  // index 0 unused; controls at 2..ControlCount+1
  int32_t SampleCount = 0;
  std::vector<TFloatPoint> Samples;

  // Controls at index 2 on; ControlCount := their number.
  void SetControlPoints(const std::vector<TFloatPoint>& controls);
  const TFloatPoint& Control(int32_t i) const { return Points[i + 2]; }  // i from 0
};

struct TDoublePoint {
  double X = 0, Y = 0;
};

// Samples the path's controls; a path past the tables is logged and gets no samples.
void BuildPath(TSplinePath& path);
void SampleSpline(int32_t controlCount, int32_t samplesPerSegment, std::vector<TFloatPoint>& points,
                  std::vector<TFloatPoint>& samples, int32_t& sampleCount);
// The cubic of the segment from points[i + 1] to points[i + 2].
void SegmentCoefficients(const std::vector<TFloatPoint>& points, int32_t i, TDoublePoint& a, TDoublePoint& b,
                         TDoublePoint& c, TDoublePoint& d);
TFloatPoint EvalCubic(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c, const TDoublePoint& d,
                      double divisor, double t);
// u = 0 gives the first sample, u = 1 the last control point. A negative u reads as 0; a path
// without samples answers its first control point, or (0, 0) without one.
TFloatPoint PointAt(const TSplinePath& path, float u);

}  // namespace selv
