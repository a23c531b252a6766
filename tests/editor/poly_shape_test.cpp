// Curve paths, the contour union, the triangulation with holes (held
// against the polygon clipper as an independent reference) and the strokes.
#include "editor/poly_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <polyclipping/clipper.hpp>
#include <random>

#include "editor_fixture.h"
#include "platform/ear_clipping.h"

namespace zqv {
namespace {

using editortest::Printed;

cPolyShape ShapeOf(std::initializer_list<const char*> tokens) {
  cPolyShape shape;
  for (const char* token : tokens) shape.tokens.push_back(token);
  return shape;
}

sPolyContour ContourOf(std::initializer_list<std::pair<float, float>> points) {
  sPolyContour contour;
  for (const auto& [x, y] : points) contour.points.push_back({x, y, 0});
  return contour;
}

sPolyContour Square(float x0, float y0, float side, bool clockwise = false) {
  sPolyContour contour = ContourOf({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
  if (clockwise) std::reverse(contour.points.begin(), contour.points.end());
  return contour;
}

// ---- paths -----------------------------------------------------------------

TEST(PolyPath, MoveLinesAndCloseGiveOneClosedContour) {
  cPolyShape shape = ShapeOf({"M", "0", "0", "L", "100", "0", "L", "100", "100", "Z"});
  shape.flattenPath(16);
  ASSERT_EQ(shape.contours.size(), 1u);
  const qvector<VECTOR3>& points = shape.contours[0].points;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FLOAT_EQ(points[1].x, 100.0f);
  EXPECT_FLOAT_EQ(points[2].y, 100.0f);
  EXPECT_FLOAT_EQ(points[3].x, points[0].x);
  EXPECT_FLOAT_EQ(points[3].y, points[0].y);
  EXPECT_EQ(shape.contours[0].kind, 0);
}

TEST(PolyPath, ACubicAppendsSixteenPointsFromTheCurrentPoint) {
  cPolyShape shape = ShapeOf({"M", "10", "20", "C", "10", "50", "40", "50", "40", "20", "Z"});
  shape.flattenPath(16);
  const qvector<VECTOR3>& points = shape.contours[0].points;
  ASSERT_EQ(points.size(), 1u + 16u + 1u);
  EXPECT_FLOAT_EQ(points[1].x, 10.0f);
  EXPECT_FLOAT_EQ(points[1].y, 20.0f);
  // B(1/2) of this symmetric arch is its top.
  EXPECT_FLOAT_EQ(points[9].x, 25.0f);
  EXPECT_FLOAT_EQ(points[9].y, 42.5f);
  EXPECT_FLOAT_EQ(shape.segment[3].x, 40.0f);
}

TEST(PolyPath, RelativeCommandsAndSeveralSubPaths) {
  cPolyShape shape = ShapeOf({"m",   "5", "5", "l", "10", "0",  "c",     "0", "0",  "0",  "10", "0",  "10", "l",
                              "-10", "0", "z", "M", "50", "50", "bogus", "L", "60", "50", "L",  "60", "60", "Z"});
  shape.flattenPath(4);
  ASSERT_EQ(shape.contours.size(), 2u);
  const qvector<VECTOR3>& first = shape.contours[0].points;
  ASSERT_EQ(first.size(), 1u + 1u + 4u + 1u + 1u);
  EXPECT_FLOAT_EQ(first[1].x, 15.0f);
  EXPECT_FLOAT_EQ(first[2].x, 15.0f);  // the cubic starts at the current point
  EXPECT_FLOAT_EQ(first[6].x, 5.0f);
  EXPECT_FLOAT_EQ(first[6].y, 15.0f);
  // "z" closes on the numbers after the sub-path's first token.
  EXPECT_FLOAT_EQ(first[7].x, 5.0f);
  EXPECT_FLOAT_EQ(first[7].y, 5.0f);
  EXPECT_EQ(shape.contours[1].points.size(), 4u);
}

TEST(PolyPath, APathCutShortReadsTheFallbackAndGoesOn) {
  cPolyShape shape = ShapeOf({"M", "1", "2", "L", "7"});
  const std::string printed = Printed([&] { shape.flattenPath(16); });
  EXPECT_NE(printed.find("ERROR qvector::operator[] indx\n"), std::string::npos);
  ASSERT_EQ(shape.contours.size(), 1u);
  ASSERT_EQ(shape.contours[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(shape.contours[0].points[1].x, 7.0f);
  EXPECT_FLOAT_EQ(shape.contours[0].points[1].y, 0.0f);
}

TEST(PolyPath, RecentreMovesTheBoxCentreToTheOrigin) {
  cPolyShape shape;
  EXPECT_EQ(shape.recentre(), 0);
  shape.contours.push_back(Square(10, 20, 100));
  shape.contours.push_back(Square(30, 40, 10));
  EXPECT_EQ(shape.recentre(), 2);
  EXPECT_FLOAT_EQ(shape.contours[0].points[0].x, -50.0f);
  EXPECT_FLOAT_EQ(shape.contours[0].points[2].y, 50.0f);
  EXPECT_FLOAT_EQ(shape.contours[1].points[0].x, -30.0f);
}

// ---- union -----------------------------------------------------------------

struct Extent {
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
};
Extent ExtentOf(const sPolyContour& contour) {
  Extent e;
  for (const VECTOR3& p : contour.points) {
    e.x0 = std::min(e.x0, p.x);
    e.x1 = std::max(e.x1, p.x);
    e.y0 = std::min(e.y0, p.y);
    e.y1 = std::max(e.y1, p.y);
  }
  return e;
}

TEST(PolyUnion, TwoIdenticalSquaresMergeTenUnitsWider) {
  qvector<sPolyContour> subject, clip, output;
  subject.push_back(Square(0, 0, 100));
  clip.push_back(Square(0, 0, 100));
  cPolyShape::unite(output, subject, clip);
  ASSERT_EQ(output.size(), 1u);
  const Extent e = ExtentOf(output[0]);
  EXPECT_FLOAT_EQ(e.x0, 0.0f);
  EXPECT_FLOAT_EQ(e.x1, 110.0f);
  EXPECT_FLOAT_EQ(e.y1, 100.0f);
  EXPECT_EQ(output[0].kind, 0);
}

TEST(PolyUnion, EmptyListsAndTruncation) {
  qvector<sPolyContour> none, output;
  qvector<sPolyContour> list;
  list.push_back(ContourOf({{12.9f, 0}, {100, 0}, {100, 100}, {-12.9f, 100}}));
  cPolyShape::unite(output, none, list);
  ASSERT_EQ(output.size(), 1u);
  Extent e = ExtentOf(output[0]);
  EXPECT_FLOAT_EQ(e.x0, -2.0f);  // -12.9 truncated to -12, moved by 10
  EXPECT_FLOAT_EQ(e.x1, 110.0f);
  bool found22 = false;
  for (const VECTOR3& p : output[0].points) found22 |= p.x == 22.0f && p.y == 0.0f;
  EXPECT_TRUE(found22);
  cPolyShape::unite(output, list, none);
  ASSERT_EQ(output.size(), 1u);
  e = ExtentOf(output[0]);
  EXPECT_FLOAT_EQ(e.x0, -12.0f);
  bool found12 = false;
  for (const VECTOR3& p : output[0].points) found12 |= p.x == 12.0f && p.y == 0.0f;
  EXPECT_TRUE(found12);
  cPolyShape::unite(output, none, none);
  EXPECT_TRUE(output.empty());
}

TEST(PolyUnion, CoordinatesBeyondTheGridAreHeldNotCast) {
  qvector<sPolyContour> subject, clip, output;
  subject.push_back(ContourOf({{0, 0}, {3e38f, 0}, {INFINITY, 5}, {NAN, 9}}));
  clip.push_back(Square(0, 0, 10));
  cPolyShape::unite(output, subject, clip);  // no crash, no throw
  SUCCEED();
}

// ---- triangulation -----------------------------------------------------------------

ClipperLib::Path PathOf(const sPolyContour& contour) {
  ClipperLib::Path path;
  for (const VECTOR3& p : contour.points) {
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * 1024.0)),
                      static_cast<ClipperLib::cInt>(std::llround(p.y * 1024.0)));
  }
  return path;
}

// The triangles cover the outer ring minus its holes: their areas sum to
// the clipper's area of that region and every centroid lies inside the
// outer ring and outside every hole.
void ExpectCoverage(const std::vector<sPolyContour>& rings, const qvector<VECTOR3>& vertices,
                    const std::vector<uint32_t>& indices, const std::string& what) {
  ASSERT_EQ(indices.size() % 3, 0u) << what;
  double expected = std::fabs(ClipperLib::Area(PathOf(rings[0])));
  for (size_t h = 1; h < rings.size(); ++h) expected -= std::fabs(ClipperLib::Area(PathOf(rings[h])));
  double covered = 0;
  for (size_t k = 0; k < indices.size(); k += 3) {
    ASSERT_LT(indices[k + 2], vertices.size()) << what;
    const VECTOR3& a = vertices.at(indices[k]);
    const VECTOR3& b = vertices.at(indices[k + 1]);
    const VECTOR3& c = vertices.at(indices[k + 2]);
    const double area =
        0.5 * std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
    covered += area * 1024.0 * 1024.0;
    const ClipperLib::IntPoint centroid(static_cast<ClipperLib::cInt>(std::llround((a.x + b.x + c.x) / 3.0 * 1024.0)),
                                        static_cast<ClipperLib::cInt>(std::llround((a.y + b.y + c.y) / 3.0 * 1024.0)));
    if (area < 1e-3) continue;  // a sliver's centroid may sit on an edge
    EXPECT_NE(ClipperLib::PointInPolygon(centroid, PathOf(rings[0])), 0) << what << " triangle " << k / 3;
    for (size_t h = 1; h < rings.size(); ++h) {
      EXPECT_NE(ClipperLib::PointInPolygon(centroid, PathOf(rings[h])), 1) << what << " hole " << h;
    }
  }
  EXPECT_NEAR(covered, expected, std::max(1.0, expected * 1e-5)) << what;
}

TEST(PolyTriangulate, ALetterWithACounterIsOneGroupWithAHole) {
  cPolyShape shape;
  shape.contours.push_back(Square(0, 0, 100));
  shape.contours.push_back(Square(30, 30, 40, true));
  const std::vector<sPolyContour> rings(shape.contours.begin(), shape.contours.end());
  qvector<VECTOR3> vertices;
  std::vector<uint32_t> indices;
  shape.triangulate(vertices, indices);
  EXPECT_EQ(shape.contours[0].kind, 0);
  EXPECT_EQ(shape.contours[1].kind, 1);
  EXPECT_EQ(vertices.size(), 8u);
  EXPECT_EQ(indices.size(), 8u * 3u);
  ExpectCoverage(rings, vertices, indices, "counter");
}

TEST(PolyTriangulate, LettersSideBySideAreGroupsOfTheirOwn) {
  cPolyShape shape;
  shape.contours.push_back(Square(0, 0, 10));
  shape.contours.push_back(Square(20, 0, 10));
  shape.contours.push_back(Square(15, -50, 100));  // encloses the group before it
  qvector<VECTOR3> vertices;
  std::vector<uint32_t> indices;
  shape.triangulate(vertices, indices);
  EXPECT_EQ(shape.contours[0].kind, 0);
  EXPECT_EQ(shape.contours[1].kind, 0);
  EXPECT_EQ(shape.contours[2].kind, 2);
  ASSERT_EQ(vertices.size(), 12u);
  ASSERT_GE(indices.size(), 6u);
  for (size_t k = 0; k < 6; ++k) EXPECT_LT(indices[k], 4u);
  for (size_t k = 6; k < indices.size(); ++k) EXPECT_GE(indices[k], 4u);
  shape.contours.clear();
  shape.triangulate(vertices, indices);
  EXPECT_TRUE(vertices.empty());
  EXPECT_TRUE(indices.empty());
}

sPolyContour Star(std::mt19937& random, float cx, float cy, float inner, float outer, int points, bool clockwise) {
  std::uniform_real_distribution<float> radius(inner, outer);
  sPolyContour contour;
  for (int i = 0; i < points; ++i) {
    const float angle = (clockwise ? -1.0f : 1.0f) * 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
    const float r = radius(random);
    contour.points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), 0});
  }
  return contour;
}

TEST(PolyTriangulate, RandomStarsWithHolesAreCoveredExactly) {
  std::mt19937 random(1234);
  for (int round = 0; round < 60; ++round) {
    std::vector<sPolyContour> rings;
    rings.push_back(Star(random, 0, 0, 600, 1000, 8 + round % 40, round % 2 == 1));
    const int holes = round % 4;
    for (int h = 0; h < holes; ++h) {
      const float angle = 6.2831853f * static_cast<float>(h) / std::max(holes, 1) + 0.3f;
      rings.push_back(Star(random, 350 * std::cos(angle), 350 * std::sin(angle), 60, 140, 5 + h * 3, round % 3 == 0));
    }
    std::vector<EarRing> earRings;
    qvector<VECTOR3> vertices;
    for (const sPolyContour& ring : rings) {
      EarRing r;
      for (const VECTOR3& p : ring.points) {
        r.push_back({p.x, p.y});
        vertices.push_back(p);
      }
      earRings.push_back(r);
    }
    const std::vector<uint32_t> indices = EarClipTriangulate(earRings);
    ExpectCoverage(rings, vertices, indices, "round " + std::to_string(round));
    // A simple polygon of n corners and h holes is n + 2h - 2 triangles.
    EXPECT_EQ(indices.size() / 3, vertices.size() + 2 * static_cast<size_t>(holes) - 2) << round;
  }
}

TEST(PolyTriangulate, GarbageRingsEndWithinTheirArrays) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  std::uniform_int_distribution<int> size(0, 40);
  for (int round = 0; round < 300; ++round) {
    std::vector<EarRing> rings(1 + round % 4);
    size_t total = 0;
    for (EarRing& ring : rings) {
      const int n = size(random);
      for (int i = 0; i < n; ++i) {
        // Repeated points, collinear runs, spikes and non-finite values.
        switch (random() % 8) {
          case 0: ring.push_back(ring.empty() ? EarPoint{0, 0} : ring.back()); break;
          case 1: ring.push_back({coordinate(random), 0}); break;
          case 2: ring.push_back({NAN, 1}); break;
          default: ring.push_back({coordinate(random), coordinate(random)});
        }
      }
      total += ring.size();
    }
    const std::vector<uint32_t> indices = EarClipTriangulate(rings);
    EXPECT_EQ(indices.size() % 3, 0u);
    for (uint32_t index : indices) EXPECT_LT(index, total) << round;
  }
  // Fewer than three points, no area, a hole outside the ring.
  EXPECT_TRUE(EarClipTriangulate({}).empty());
  EXPECT_TRUE(EarClipTriangulate({{{0, 0}, {1, 1}}}).empty());
  EXPECT_TRUE(EarClipTriangulate({{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}).empty());
  EXPECT_TRUE(EarClipTriangulate({{{0, 0}, {0, 0}, {0, 0}}}).empty());
  const auto outside = EarClipTriangulate({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 20}, {30, 20}, {30, 30}}});
  for (uint32_t index : outside) EXPECT_LT(index, 7u);
}

// ---- strokes ------------------------------------------------------------------------

size_t Triangles(const qvector<VECTOR3>& points) { return points.size() / 3; }

TEST(PolyStroke, DegenerateContoursGiveNothing) {
  cPolyShape shape;
  shape.contours.push_back(ContourOf({{5, 5}}));
  shape.contours.push_back(ContourOf({{5, 5}, {5.00001f, 5}, {5, 5.00001f}}));
  shape.contours.push_back(sPolyContour{});
  qvector<VECTOR3> output;
  for (int32_t c = 0; c < 3; ++c) {
    shape.strokeContour(c, output, 10);
    EXPECT_TRUE(output.empty()) << c;
    EXPECT_EQ(shape.strokeContourOpposite(c, output, 10, false), 0);
    EXPECT_TRUE(output.empty()) << c;
  }
}

TEST(PolyStroke, AClosedSquareGetsItsRibbonOutsideWithFansAtTheCorners) {
  cPolyShape shape;
  sPolyContour square = Square(0, 0, 100);
  square.points.push_back(square.points[0]);
  shape.contours.push_back(square);
  EXPECT_FALSE(cPolyShape::isClockwise(square));
  qvector<VECTOR3> output;
  shape.strokeContour(0, output, 10);
  // Six segments visited (the closing copy skipped, the first two sides
  // twice), two triangles each, and five fans of eight.
  EXPECT_EQ(Triangles(output), 6u * 2u + 5u * 8u);
  Extent e;
  for (const VECTOR3& p : output) {
    e.x0 = std::min(e.x0, p.x);
    e.x1 = std::max(e.x1, p.x);
    e.y0 = std::min(e.y0, p.y);
  }
  EXPECT_NEAR(e.x0, -10.0f, 1e-4f);
  EXPECT_NEAR(e.x1, 110.0f, 1e-4f);
  EXPECT_NEAR(e.y0, -10.0f, 1e-4f);
  // The opposite stroke lies inside the square.
  qvector<VECTOR3> inside;
  inside.push_back({1, 2, 3});
  shape.strokeContourOpposite(0, inside, 10, true);
  for (const VECTOR3& p : inside) {
    EXPECT_GE(p.x, -1e-4f);
    EXPECT_LE(p.x, 100.0f + 1e-4f);
  }
  // Without clearing the output keeps what it held.
  qvector<VECTOR3> kept;
  kept.push_back({1, 2, 3});
  shape.strokeContourOpposite(0, kept, 10, false);
  EXPECT_FLOAT_EQ(kept[0].z, 3.0f);
  EXPECT_EQ(kept.size(), inside.size() + 1);
}

TEST(PolyStroke, ATurnBackIntoTheRibbonTrimsBothEnds) {
  // Right along x, then back up and to the left, a turn of 135 degrees to
  // the left: the plain stroke lays its ribbon on the right (below), the
  // opposite stroke on the left, into the turn.
  cPolyShape shape;
  shape.contours.push_back(ContourOf({{0, 0}, {100, 0}, {100 - 70.710678f, 70.710678f}}));
  const bool clockwise = cPolyShape::isClockwise(shape.contours[0]);
  EXPECT_FALSE(clockwise);
  qvector<VECTOR3> plain, opposite;
  shape.strokeContour(0, plain, 10);
  shape.strokeContourOpposite(0, opposite, 10, true);
  // The first segment's ribbon end on the inner side is pulled back by w:
  // |w / tan 135| = 10.
  const VECTOR3& innerEnd = opposite[2];
  EXPECT_NEAR(innerEnd.x, 100.0f + 10.0f - 10.0f - 10.0f, 1e-3f);
  EXPECT_NEAR(innerEnd.y, 10.0f, 1e-3f);
  // The outer side is not trimmed there.
  EXPECT_NEAR(plain[2].x, 100.0f, 1e-3f);
  EXPECT_NEAR(plain[2].y, -10.0f, 1e-3f);
}

}  // namespace
}  // namespace zqv
