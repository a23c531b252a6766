// Concave outlines into convex pieces of at most 8 vertices, the most a Box2D
// polygon takes: ear clipping, then a greedy merge of the triangles. Every
// failure is a result (0, -1, a partial count or null); nothing is thrown
// or printed, and no state outlives a call.
#pragma once

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zqv::convex {

inline constexpr int32_t kMaxPolygonVertices = 8;
inline constexpr float kAngularTolerance = 0.03490659f;  // 2 degrees
inline constexpr float kPinchTolerance = 0.001f;
inline constexpr float kEpsilon = 1.1920929e-7f;

class DecompTriangle {
 public:
  DecompTriangle() = default;
  // Stored counter-clockwise whatever the given order.
  DecompTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  // Edges count as inside.
  bool isInside(float px, float py) const;

  float x[3] = {};
  float y[3] = {};
};

class DecompPolygon {
 public:
  DecompPolygon() = default;
  DecompPolygon(const float* xs, const float* ys, int32_t count);
  explicit DecompPolygon(const std::vector<b2Vec2>& points);
  explicit DecompPolygon(const DecompTriangle& t) : DecompPolygon(t.x, t.y, 3) {}

  void set(const float* xs, const float* ys, int32_t count);
  float getArea();
  bool isCCW() { return getArea() > 0.0f; }
  bool isConvex() const;
  bool isSimple() const;
  // Drops vertices between edges within the tolerance (same direction) and
  // ends of zero-length edges, while more than 3 remain.
  void mergeParallelEdges(float tolerance);
  // The polygon grown by the triangle across a shared edge; null when they
  // share none.
  std::unique_ptr<DecompPolygon> addTriangle(const DecompTriangle& t) const;
  void reverse();
  std::vector<b2Vec2> getVertexVecs() const;

  std::vector<float> x;
  std::vector<float> y;
  int32_t nVertices = 0;
  float area = 0.0f;
  bool areaIsSet = false;
};

// True with the crossing point when the open segments cross; segments that
// share an end point, or are parallel, do not.
bool segmentIntersection(const b2Vec2& p1, const b2Vec2& p2, const b2Vec2& p3, const b2Vec2& p4, b2Vec2& out);
bool isEar(int32_t i, const float* xs, const float* ys, int32_t count);
// Splits at the first two non-neighbouring vertices within the pinch
// tolerance.
bool resolvePinchPoint(const DecompPolygon& polygon, DecompPolygon& a, DecompPolygon& b);
// Clockwise input. The triangles replace out; the count, or -1 when no ear
// was found at all.
int32_t triangulatePolygon(const float* xs, const float* ys, int32_t count, std::vector<DecompTriangle>& out);
// Stores at most maxPolys pieces in polys; the count returned includes the
// pieces past maxPolys.
int32_t polygonizeTriangles(const std::vector<DecompTriangle>& triangles, std::vector<DecompPolygon>& polys,
                            int32_t maxPolys);
// 0 below 3 vertices, -1 without a triangulation, else the piece count.
int32_t decomposeConvex(const DecompPolygon& polygon, std::vector<DecompPolygon>& results, int32_t maxPolys);

}  // namespace zqv::convex
