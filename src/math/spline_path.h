// A smooth path through a list of points: one cubic Bezier segment per pair
// of neighbouring points (open, or looped back to the first point), with
// per-segment lengths so that a caller can ask for the point at a distance
// along it. The minigames' actors and the table figures' routes use it.
//
// Build it with addPoint, then computeControlPoints, then computeLengths;
// both again after the points change. Only pointAtDistance writes the path
// afterwards (currentSegment).
#pragma once

#include <cstdint>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cSplinePath {
 public:
  float totalLength = 0.0f;           // sum of the segment lengths
  std::vector<float> segmentLengths;  // one per segment
  std::vector<float> segmentStarts;   // distance at which each segment begins
  std::vector<VECTOR3> controlA;      // first inner control point of the segment from each point
  std::vector<VECTOR3> controlB;      // second inner control point of that segment
  uint8_t looped = 0;                 // 1: the last point joins the first
  std::vector<VECTOR3> points;
  int32_t currentSegment = -1;  // segment of the last point found by distance
  int32_t routeFlag = 0;        // read by the users of the path

  // Appends the point; returns its index.
  int32_t addPoint(const VECTOR3& point);
  // Empties the points and both control-point lists.
  void clearPoints();
  // Looped: one wrap each way; open: clamped to the points.
  int32_t wrapIndex(int32_t i) const;
  // Both control points of every segment (tangents through the neighbours,
  // a third of the segment's length, as the single-precision 0.333).
  void computeControlPoints();
  // Every segment's length from 100 straight steps along its curve, the
  // segments' start distances and the total.
  void computeLengths();
  // The point of segment s at parameter t (limited to at most 1). A segment
  // without its points or control points gives the origin.
  VECTOR3 evaluate(float t, int32_t s) const;
  // The point at the distance along the path: the start before it, the end
  // at or past its length, the origin for a path of fewer than two
  // segments. Remembers the segment found.
  VECTOR3 pointAtDistance(float distance);
};

}  // namespace zqv
