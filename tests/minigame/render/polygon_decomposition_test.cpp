#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "minigame/render/convex_decomposition.h"

using namespace zqv::convex;

namespace {

DecompPolygon outline(const std::vector<b2Vec2>& points) { return DecompPolygon(points); }

float areaOf(std::vector<b2Vec2> points) {
  DecompPolygon p(points);
  return std::fabs(p.getArea());
}

std::vector<b2Vec2> star(int32_t tips, float outer, float inner) {
  std::vector<b2Vec2> points;
  for (int32_t i = 0; i < 2 * tips; ++i) {
    const float a = 3.14159265f * static_cast<float>(i) / static_cast<float>(tips);
    const float r = i % 2 == 0 ? outer : inner;
    points.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return points;
}

}  // namespace

TEST(ConvexDecomposition, SmallCases) {
  std::vector<DecompPolygon> out;
  // A clockwise triangle keeps its vertices in one piece.
  EXPECT_EQ(decomposeConvex(outline({{0, 0}, {0, 1}, {1, 0}}), out, 200), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nVertices, 3);

  // A counter-clockwise quadrilateral: reversed first, one piece of 4.
  out.clear();
  EXPECT_EQ(decomposeConvex(outline({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), out, 200), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nVertices, 4);
  EXPECT_FLOAT_EQ(std::fabs(out[0].getArea()), 2.0f);

  out.clear();
  EXPECT_EQ(decomposeConvex(outline({{0, 0}, {1, 0}}), out, 200), 0);
  EXPECT_TRUE(out.empty());

  // Collinear points on an edge go while more than 3 vertices remain.
  out.clear();
  EXPECT_EQ(decomposeConvex(outline({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), out, 200), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nVertices, 4);

  // A convex 10-gon needs two pieces of at most 8.
  out.clear();
  std::vector<b2Vec2> ten;
  for (int32_t i = 0; i < 10; ++i) ten.emplace_back(std::cos(0.6283185f * i), std::sin(0.6283185f * i));
  EXPECT_GE(decomposeConvex(outline(ten), out, 200), 2);
  for (const DecompPolygon& piece : out) EXPECT_LE(piece.nVertices, 8);
}

TEST(ConvexDecomposition, PinchPointSplitsThePolygon) {
  // Two triangles touching at (1, 1): vertex 1 and vertex 4 are within 0.001.
  const DecompPolygon bowTie = outline({{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1.0005f}, {0, 2}});
  DecompPolygon a, b;
  ASSERT_TRUE(resolvePinchPoint(bowTie, a, b));
  EXPECT_EQ(a.nVertices, 3);
  EXPECT_EQ(b.nVertices, 3);
  EXPECT_EQ(a.x[0], 1.0f);
  EXPECT_EQ(b.y[0], 1.0005f);
  std::vector<DecompTriangle> triangles;
  EXPECT_EQ(triangulatePolygon(bowTie.x.data(), bowTie.y.data(), bowTie.nVertices, triangles), 2);
}

TEST(ConvexDecomposition, HelpersAnswerTheirEdgeCases) {
  b2Vec2 hit;
  EXPECT_TRUE(segmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, hit));
  EXPECT_FLOAT_EQ(hit.x, 1.0f);
  EXPECT_FALSE(segmentIntersection({0, 0}, {2, 2}, {2, 2}, {3, 0}, hit));  // shared end
  EXPECT_FALSE(segmentIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, hit));  // parallel

  const DecompTriangle t(0, 0, 0, 1, 1, 0);  // clockwise in, stored counter-clockwise
  EXPECT_EQ(t.x[1], 1.0f);
  EXPECT_TRUE(t.isInside(0.5f, 0.5f));  // on the edge
  EXPECT_FALSE(t.isInside(0.6f, 0.6f));

  const DecompPolygon square = outline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(square.addTriangle(DecompTriangle(5, 5, 6, 5, 5, 6)), nullptr);
  auto grown = square.addTriangle(DecompTriangle(1, 0, 2, 0.5f, 1, 1));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->nVertices, 5);
  EXPECT_EQ(grown->x[2], 2.0f);
}

TEST(ConvexDecomposition, ConcaveOutlinesBecomeValidBox2DPieces) {
  // No corner within 2 degrees of straight: the merge drops such a vertex
  // from its piece, and the piece then loses a sliver of area.
  const std::vector<std::vector<b2Vec2>> outlines = {
      star(5, 2.0f, 0.6f),
      star(7, 3.0f, 1.5f),
      {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}},                  // L
      {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},  // U
      // A chassis: flat bed, cab, bonnet and a hitch.
      {{-1.34f, 0},
       {2.43f, 0},
       {2.43f, 0.12f},
       {2.63f, 0.12f},
       {2.63f, 0.3f},
       {1.6f, 0.45f},
       {1.2f, 1.1f},
       {0.4f, 1.1f},
       {0.3f, 0.5f},
       {-1.25f, 0.5f},
       {-1.25f, 0.63f},
       {-1.34f, 0.63f}},
  };
  for (size_t k = 0; k < outlines.size(); ++k) {
    for (bool reversed : {false, true}) {
      std::vector<b2Vec2> points = outlines[k];
      if (reversed) std::reverse(points.begin(), points.end());
      std::vector<DecompPolygon> pieces;
      const int32_t count = decomposeConvex(DecompPolygon(points), pieces, 200);
      ASSERT_GT(count, 0) << "outline " << k;
      ASSERT_EQ(static_cast<size_t>(count), pieces.size());
      float sum = 0.0f;
      for (DecompPolygon& piece : pieces) {
        EXPECT_GE(piece.nVertices, 3);
        EXPECT_LE(piece.nVertices, 8);
        const std::vector<b2Vec2> vertices = piece.getVertexVecs();
        b2PolygonShape shape;
        shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
        // Box2D keeps only hull points farther apart than its linear slop.
        EXPECT_EQ(shape.m_count, piece.nVertices) << "outline " << k;
        EXPECT_TRUE(shape.Validate()) << "outline " << k;
        sum += areaOf(vertices);
      }
      EXPECT_NEAR(sum, areaOf(points), 1e-4f * areaOf(points)) << "outline " << k;
    }
  }
}

TEST(ConvexDecomposition, PiecesPastTheLimitAreCountedNotStored) {
  std::vector<DecompPolygon> pieces;
  const int32_t count = decomposeConvex(DecompPolygon(star(6, 2.0f, 0.5f)), pieces, 2);
  EXPECT_GT(count, 2);
  EXPECT_EQ(pieces.size(), 2u);
}
