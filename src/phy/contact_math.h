// Vector helpers the contact-making loops run most, forced inline so the
// loops keep their state in registers: each computes exactly what its
// namesake in vector_ops (or the standard library) computes. The square
// root is a parameter: the fast path passes its one-instruction form
// (fast/simd.h), which gives the same bits for what is never negative.
#pragma once

#include <cfloat>
#include <cmath>

#include "math/vector.h"
#include "phy/vector_ops.h"

namespace zqv::phy::contact_math {

struct c_library_sqrt {
  float operator()(float x) const { return std::sqrt(x); }
};

// length, by the given square root.
template <class Sqrt = c_library_sqrt>
[[gnu::always_inline]] inline float LengthBy(const VECTOR3& a) {
  return Sqrt{}(dot(a, a));
}

// normalize: a vector no longer than FLT_EPSILON becomes the unit x axis.
template <class Sqrt = c_library_sqrt>
[[gnu::always_inline]] inline VECTOR3 Unit(const VECTOR3& a) {
  const float len = LengthBy<Sqrt>(a);
  if (len <= FLT_EPSILON) return {1.0f, 0.0f, 0.0f};
  return {a.x / len, a.y / len, a.z / len};
}

// std::fmax without the library call: a NaN loses to a number.
[[gnu::always_inline]] inline float MaxOf(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}

[[gnu::always_inline]] inline float LargestAbs(const VECTOR3& v) {
  return MaxOf(std::fabs(v.x), MaxOf(std::fabs(v.y), std::fabs(v.z)));
}

// compute_tangent_basis (whose out-of-line body this is).
template <class Sqrt = c_library_sqrt>
[[gnu::always_inline]] inline void TangentBasis(const VECTOR3& n, VECTOR3& t1, VECTOR3& t2) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  VECTOR3 axis;
  if (ay >= ax) {
    axis = ax <= az ? VECTOR3{1, 0, 0} : VECTOR3{0, 0, 1};
  } else {
    axis = ay <= az ? VECTOR3{0, 1, 0} : VECTOR3{0, 0, 1};
  }
  t2 = Unit<Sqrt>(cross(n, axis));
  t1 = cross(t2, n);
}

}  // namespace zqv::phy::contact_math
