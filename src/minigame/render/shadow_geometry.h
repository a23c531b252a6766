// The shadow code's geometry kit: boxes with their transforms and bounds, a
// six-plane frustum from a matrix, bounding cones, a ray against a box,
// point transforms and a few plane and sphere helpers. Row vectors, the
// engine's matrix layout, 32-bit floats.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

// Corner i takes x from the minimum when bit 0 of i is set, y by bit 1, z
// by bit 2. The empty box has 1e33 in every minimum and -1e33 in every
// maximum, so the first point merged sets both.
struct sShadowBox {
  float min[3] = {1e33f, 1e33f, 1e33f};
  float max[3] = {-1e33f, -1e33f, -1e33f};

  VECTOR3 corner(int32_t i) const;
  void merge(const VECTOR3& p);
  static void merge(sShadowBox& box, const VECTOR3& p) { box.merge(p); }
  // result may be source.
  static void transform(sShadowBox& result, const sShadowBox& source, const MATRIX4& matrix);
  static void fromBoxes(sShadowBox& result, const std::vector<sShadowBox>& boxes);
  static void fromPoints(sShadowBox& result, const std::vector<VECTOR3>& points);
  static void fromPoints(sShadowBox& result, const VECTOR3* points, size_t count);
  // The distance along direction from origin to where the ray leaves the box.
  static bool rayExit(const sShadowBox& box, float* parameter, const VECTOR3& origin, const VECTOR3& direction);
};

// p x M divided by |w|; (0, 0, 0) when w is exactly 0.
VECTOR3 shadowTransformPoint(const VECTOR3& p, const MATRIX4& m);
void shadowTransformPoints(void* destination, size_t destinationStride, const void* source, size_t sourceStride,
                           const MATRIX4& m, size_t count);
VECTOR3 shadowTransformPointW(const VECTOR3& p, const MATRIX4& m, float w);
// A zero vector gives (0, 0, 0).
VECTOR3 shadowNormalize(const VECTOR3& v);
// Clip space into texture space: x, y and z halved and moved by 0.5; y is
// not flipped.
MATRIX4 shadowTextureBias();
// Zero or subnormal.
inline bool shadowZeroExponent(float v) { return std::fpclassify(v) == FP_ZERO || std::fpclassify(v) == FP_SUBNORMAL; }

struct sShadowFrustum {
  sShadowFrustum() = default;
  explicit sShadowFrustum(const MATRIX4& m);
  // 0 outside, 1 inside, 2 cutting.
  int32_t classifyBox(const sShadowBox& box) const;
  bool testSphere(const float sphere[4]) const;
  bool testSweptSphere(const float sphere[4], const VECTOR3& direction) const;

  float planes[6][4] = {};
  int32_t codes[6] = {};
  VECTOR3 corners[8] = {};
};

struct sShadowCone {
  // Axis through the points' bounding sphere.
  sShadowCone(const std::vector<sShadowBox>& boxes, const MATRIX4& m, const VECTOR3& apex);
  sShadowCone(const std::vector<sShadowBox>& boxes, const MATRIX4& m, const VECTOR3& apex, const VECTOR3& axis);

  VECTOR3 direction{0, 0, 0};
  VECTOR3 apex{0, 0, 0};
  float verticalHalfAngle = 0.0f;
  float horizontalHalfAngle = 0.0f;
  float nearDepth = 0.0f;
  float farDepth = 0.0f;
  MATRIX4 lookAt;

 private:
  void aim();
  void fitPoint(const VECTOR3& q, float& maxX, float& maxY);
};

// Where the ray from C towards D crosses the line through A and B (x, y).
bool shadowRayLine2D(VECTOR3* result, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c, const VECTOR3& d);
bool shadowLineIntersect2D(float* x, float* y, const float line1[4], const float line2[4]);
bool shadowSlabInterval(float* tMin, float* tMax, const float plane[4], const float sphere[4],
                        const VECTOR3& direction);
// The origin with radius 0 for no points.
void shadowBoundingSphere(VECTOR3* centre, float* radius, const std::vector<VECTOR3>& points);
// Fewer than three distinct points come back as they are.
void shadowConvexHull2D(std::vector<VECTOR3>& hull, const VECTOR3* points, size_t count);

}  // namespace zqv
