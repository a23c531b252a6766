// The smooth path: its segments, lengths and the point at a distance.
#include "math/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace zqv;

namespace {

cSplinePath MakePath(std::initializer_list<VECTOR3> points, bool looped = false) {
  cSplinePath path;
  path.looped = looped ? 1 : 0;
  for (const VECTOR3& p : points) path.addPoint(p);
  path.computeControlPoints();
  path.computeLengths();
  return path;
}

void ExpectNear(const VECTOR3& a, const VECTOR3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SplinePath, OpenPathOfTwoPointsEndsWithAnEmptySegment) {
  cSplinePath path = MakePath({{0, 0, 0}, {10, 0, 0}});
  ASSERT_EQ(path.segmentLengths.size(), 2u);
  EXPECT_NEAR(path.segmentLengths[1], 0.0f, 1e-3f);
  EXPECT_EQ(path.segmentStarts[1], path.segmentLengths[0]);
  EXPECT_NEAR(path.totalLength, 10.0f, 1e-3f);
  ExpectNear(path.pointAtDistance(path.totalLength), {10, 0, 0}, 1e-5f);
  ExpectNear(path.pointAtDistance(-1.0f), {0, 0, 0}, 1e-5f);
  // A straight path puts the middle at the middle.
  ExpectNear(path.pointAtDistance(5.0f), {5, 0, 0}, 0.05f);
  EXPECT_EQ(path.currentSegment, 0);
}

TEST(SplinePath, OnePointOrNoneGivesTheOrigin) {
  cSplinePath one = MakePath({{3, 4, 5}});
  EXPECT_EQ(one.segmentStarts.size(), 1u);
  ExpectNear(one.pointAtDistance(0.0f), {0, 0, 0}, 0.0f);
  cSplinePath none = MakePath({});
  EXPECT_TRUE(none.segmentStarts.empty());
  ExpectNear(none.pointAtDistance(1.0f), {0, 0, 0}, 0.0f);
  // Emptied points give the origin although the lengths stay.
  cSplinePath cleared = MakePath({{0, 0, 0}, {10, 0, 0}});
  cleared.clearPoints();
  EXPECT_TRUE(cleared.controlA.empty());
  ExpectNear(cleared.pointAtDistance(5.0f), {0, 0, 0}, 0.0f);
}

TEST(SplinePath, LoopRepeatsItsFirstSegment) {
  cSplinePath loop = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
  ASSERT_EQ(loop.segmentLengths.size(), 5u);
  EXPECT_EQ(loop.segmentLengths[4], loop.segmentLengths[0]);
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) sum += loop.segmentLengths[static_cast<size_t>(i)];
  EXPECT_NEAR(loop.totalLength, sum + loop.segmentLengths[0], 1e-3f);
  // The wrap goes once each way.
  EXPECT_EQ(loop.wrapIndex(-1), 3);
  EXPECT_EQ(loop.wrapIndex(4), 0);
  // A point on the repeated segment is reported under the first one.
  loop.pointAtDistance(sum + 0.5f * loop.segmentLengths[0]);
  EXPECT_EQ(loop.currentSegment, 0);
  cSplinePath open = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  EXPECT_EQ(open.wrapIndex(-1), 0);
  EXPECT_EQ(open.wrapIndex(7), 2);
}

TEST(SplinePath, ParameterAboveOneGivesTheSegmentEndAndBelowZeroExtrapolates) {
  cSplinePath path = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  ExpectNear(path.evaluate(3.0f, 0), {10, 0, 0}, 0.0f);
  ExpectNear(path.evaluate(1.0f, 0), {10, 0, 0}, 0.0f);
  EXPECT_LT(path.evaluate(-0.5f, 0).x, 0.0f);
  // Out of range segments give the origin instead of reading past the lists.
  ExpectNear(path.evaluate(0.5f, 9), {0, 0, 0}, 0.0f);
  ExpectNear(path.evaluate(0.5f, -1), {0, 0, 0}, 0.0f);
}

TEST(SplinePath, ControlPointsUseTheNeighboursAndTheSingleFloatFactor) {
  cSplinePath path = MakePath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  // Segment 0: the tangent at point 0 runs to point 1 (the clamp), at point
  // 1 from point 0 to point 2.
  const float d = 10.0f;
  EXPECT_FLOAT_EQ(path.controlA[0].x, d * 0.333f);
  const float s = 1.0f / std::sqrt(2.0f);
  EXPECT_NEAR(path.controlB[0].x, 10.0f - s * d * 0.333f, 1e-5f);
  EXPECT_NEAR(path.controlB[0].z, -s * d * 0.333f, 1e-5f);
}

}  // namespace
