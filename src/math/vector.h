// Vectors, colours and quaternions.
//
// Plain float records with no constructors beyond what callers need, so
// arrays of them cost nothing to create. The length helpers share one guard:
// a squared length at or below kLengthGuard (compared in double precision)
// is never square-rooted or divided by, so tiny and zero vectors come back
// unchanged instead of blowing up.
#pragma once

#include <cstdint>

namespace zqv {

struct MATRIX4;

inline constexpr double kLengthGuard = 1e-30;

struct VECTOR2 {
  float x, y;
};

struct VECTOR3 {
  float x, y, z;

  // sqrt of the squared length; at or below the guard the squared length
  // itself is returned.
  float Length() const {
    const float sq = x * x + y * y + z * z;
    return static_cast<double>(sq) > kLengthGuard ? __builtin_sqrtf(sq) : sq;
  }

  // Unit vector, or the vector unchanged at or below the guard.
  VECTOR3 Normalized() const {
    const float sq = x * x + y * y + z * z;
    if (!(static_cast<double>(sq) > kLengthGuard)) {
      return *this;
    }
    const float inv = 1.0f / __builtin_sqrtf(sq);
    return {x * inv, y * inv, z * inv};
  }

  VECTOR3 Add(const VECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  VECTOR3 Sub(const VECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  VECTOR3 Scale(float s) const { return {x * s, y * s, z * s}; }
  // Component-wise; returns a copy, not a reference.
  VECTOR3 operator-=(const VECTOR3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
};

// Also carries colours as red, green, blue, alpha, and planes as
// (a, b, c, d) with a point p on the positive side when a p.x + b p.y + c p.z + d > 0.
struct VECTOR4 {
  float x, y, z, w;

  VECTOR4() = default;
  constexpr VECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Unpacks 0xAABBGGRR (red in the lowest byte) into 0..1 floats, stores
  // them here and returns them.
  VECTOR4 XColorFromRGBA32(uint32_t rgba);
  // The reverse: each component times 255, truncated, its low 8 bits kept;
  // x in bits 0-7 up to w in bits 24-31.
  uint32_t ToColor32() const;
};

// Vector part first; the identity is (0, 0, 0, 1).
struct QUATERNION {
  float x, y, z, w;

  // The rotation of the matrix's upper 3x3 part; returns *this.
  QUATERNION& XQuaternionFromMatrix(const MATRIX4& m);
};

// Rotates v about the axis through the origin by angle radians (right-hand
// rule). The axis need not be of unit length. out may be v or axis.
VECTOR3* XVec3RotateAxis(VECTOR3* out, const VECTOR3& v, const VECTOR3& axis, float angle);

// normalise(a + (b - a) t) over all four components, under the length guard.
QUATERNION* XQuaternionNlerp(QUATERNION* out, const QUATERNION& a, const QUATERNION& b, float t);

}  // namespace zqv
