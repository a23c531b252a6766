// Vector, quaternion and transform helpers of the physics engine (the plain
// vector arithmetic is math/vector_ops.h's).
//
// Conventions here differ from the model side: rotation matrices act on
// column vectors (v' = R v), 4x4 transforms keep the translation in the
// fourth column with (0, 0, 0, 1) as the fourth row, and quaternions combine
// by the Hamilton product. Normalising follows one rule throughout the
// engine: a vector no longer than FLT_EPSILON becomes the unit x axis, a
// quaternion that short the identity.
#pragma once

#include <cfloat>
#include <cmath>

#include "math/vector.h"
#include "math/vector_ops.h"

// The small helpers below sit in the innermost loops of the queries and the
// solver; a call costs as much as their arithmetic.
#if defined(__GNUC__)
#define ZQV_PHY_INLINE [[gnu::always_inline]] inline
#else
#define ZQV_PHY_INLINE inline
#endif

namespace zqv::phy {

using vec::add;
using vec::cross;
using vec::dot;
using vec::length;
using vec::scale;
using vec::sub;
// Sum of the absolute components: what the sleep thresholds are compared with.
inline float length_l1(const VECTOR3& a) { return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z); }

ZQV_PHY_INLINE VECTOR3 normalize(const VECTOR3& a) {
  const float len = length(a);
  if (len <= FLT_EPSILON) return {1.0f, 0.0f, 0.0f};
  return {a.x / len, a.y / len, a.z / len};
}

ZQV_PHY_INLINE QUATERNION normalize(const QUATERNION& q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len <= FLT_EPSILON) return {0.0f, 0.0f, 0.0f, 1.0f};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Hamilton product a (x) b: the rotation b first, then a.
inline QUATERNION multiply(const QUATERNION& a, const QUATERNION& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotation matrix of a unit quaternion, rows r[0] to r[2].
struct c_rotation {
  float r[3][3];
};

ZQV_PHY_INLINE c_rotation rotation_of(const QUATERNION& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

// R v
ZQV_PHY_INLINE VECTOR3 apply(const c_rotation& R, const VECTOR3& v) {
  return {R.r[0][0] * v.x + R.r[0][1] * v.y + R.r[0][2] * v.z, R.r[1][0] * v.x + R.r[1][1] * v.y + R.r[1][2] * v.z,
          R.r[2][0] * v.x + R.r[2][1] * v.y + R.r[2][2] * v.z};
}

// R^T v
ZQV_PHY_INLINE VECTOR3 apply_transposed(const c_rotation& R, const VECTOR3& v) {
  return {R.r[0][0] * v.x + R.r[1][0] * v.y + R.r[2][0] * v.z, R.r[0][1] * v.x + R.r[1][1] * v.y + R.r[2][1] * v.z,
          R.r[0][2] * v.x + R.r[1][2] * v.y + R.r[2][2] * v.z};
}

ZQV_PHY_INLINE VECTOR3 rotate(const QUATERNION& q, const VECTOR3& v) { return apply(rotation_of(q), v); }

// Rigid transform: rotation rows with the translation as fourth column.
struct c_matrix34 {
  float m[3][4];
};

// The same with the fourth row (0, 0, 0, 1).
struct c_matrix4 {
  float m[4][4];
};

inline constexpr c_matrix34 kIdentity34 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
inline constexpr c_matrix4 kIdentity4 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// R(q) with p as the fourth column, and its inverse (R^T, -R^T p).
inline c_matrix34 transform_of(const QUATERNION& q, const VECTOR3& p) {
  const c_rotation R = rotation_of(q);
  return {{{R.r[0][0], R.r[0][1], R.r[0][2], p.x},
           {R.r[1][0], R.r[1][1], R.r[1][2], p.y},
           {R.r[2][0], R.r[2][1], R.r[2][2], p.z}}};
}

inline c_matrix34 inverse_transform_of(const QUATERNION& q, const VECTOR3& p) {
  const c_rotation R = rotation_of(q);
  const VECTOR3 back = apply_transposed(R, p);
  return {{{R.r[0][0], R.r[1][0], R.r[2][0], -back.x},
           {R.r[0][1], R.r[1][1], R.r[2][1], -back.y},
           {R.r[0][2], R.r[1][2], R.r[2][2], -back.z}}};
}

inline c_matrix4 to_matrix4(const c_matrix34& t) {
  return {{{t.m[0][0], t.m[0][1], t.m[0][2], t.m[0][3]},
           {t.m[1][0], t.m[1][1], t.m[1][2], t.m[1][3]},
           {t.m[2][0], t.m[2][1], t.m[2][2], t.m[2][3]},
           {0, 0, 0, 1}}};
}

// The rotation part times v.
ZQV_PHY_INLINE VECTOR3 rotate_by(const c_matrix34& t, const VECTOR3& v) {
  const auto& m = t.m;
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// The transposed rotation part times v: back into the frame t places.
ZQV_PHY_INLINE VECTOR3 rotate_back(const c_matrix34& t, const VECTOR3& v) {
  const auto& m = t.m;
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

ZQV_PHY_INLINE VECTOR3 transform_point(const c_matrix34& t, const VECTOR3& p) {
  return add(rotate_by(t, p), {t.m[0][3], t.m[1][3], t.m[2][3]});
}

inline QUATERNION conjugate(const QUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

// The rotation part of a 4 x 4 transform times v.
ZQV_PHY_INLINE VECTOR3 rotate_by(const c_matrix4& t, const VECTOR3& v) {
  const auto& m = t.m;
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

ZQV_PHY_INLINE VECTOR3 transform_point(const c_matrix4& t, const VECTOR3& p) {
  const auto& m = t.m;
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Two unit tangents completing a right-handed frame (t1, t2, n) for a unit
// normal n. The helper axis is the one of n's smallest absolute component,
// ties going to x, then y, then z; t2 = normalize(n x axis), t1 = t2 x n.
void compute_tangent_basis(const VECTOR3& n, VECTOR3& t1, VECTOR3& t2);

}  // namespace zqv::phy
