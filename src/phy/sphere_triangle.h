// The closest point of a triangle to a sphere's centre, by the seven
// regions of the triangle's (s, t) plane: shared by sphere_triangle_contact
// and the fast sphere-mesh contacts, which work the triangle's own terms out
// once and keep them.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "math/vector.h"
#include "phy/contact_math.h"
#include "phy/vector_ops.h"

namespace zqv::phy::sphere_triangle {

// A parameter whose divisor is too small to divide by is 0.
inline float Ratio(float numer, float denom) { return denom > FLT_EPSILON ? numer / denom : 0.0f; }

[[gnu::always_inline]] inline float FullDistance2(float a, float b, float c, float d, float e, float f, float s,
                                                  float t) {
  return s * (a * s + b * t + 2 * d) + t * (b * s + c * t + 2 * e) + f;
}

// The closest point of the triangle p0 + s e1 + t e2 to a centre already
// known to lie on its front side; see sphere_triangle_contact. D is
// p0 - centre; a, b, c and det come from the edges alone (TriangleTerms).
// d, e and f are D.e1, D.e2 and D.D.
template <class Sqrt = contact_math::c_library_sqrt>
[[gnu::always_inline]] inline bool ClosestFromDots(float radius, const VECTOR3& D, const VECTOR3& e1, const VECTOR3& e2,
                                                   float a, float b, float c, float det, float d, float e, float f,
                                                   float& depth, float& s_out, float& t_out, int32_t& region) {
  // Closest point by the seven regions of the (s, t) plane.
  float s = b * e - c * d;
  float t = b * d - a * e;
  float sqr = 0;

  if (s + t <= det) {
    if (s < 0) {
      if (t < 0) {
        region = 4;
        if (d < 0) {
          t = 0;
          if (-d >= a) {
            s = 1;
            sqr = a + 2 * d + f;
          } else {
            s = Ratio(-d, a);
            sqr = d * s + f;
          }
        } else {
          s = 0;
          if (e >= 0) {
            t = 0;
            sqr = f;
          } else if (-e >= c) {
            t = 1;
            sqr = c + 2 * e + f;
          } else {
            t = Ratio(-e, c);
            sqr = e * t + f;
          }
        }
      } else {
        region = 3;
        s = 0;
        if (e >= 0) {
          t = 0;
          sqr = f;
        } else if (-e >= c) {
          t = 1;
          sqr = c + 2 * e + f;
        } else {
          t = Ratio(-e, c);
          sqr = e * t + f;
        }
      }
    } else if (t < 0) {
      region = 5;
      t = 0;
      if (d >= 0) {
        s = 0;
        sqr = f;
      } else if (-d >= a) {
        s = 1;
        sqr = a + 2 * d + f;
      } else {
        s = Ratio(-d, a);
        sqr = d * s + f;
      }
    } else {
      region = 0;
      if (det > FLT_EPSILON) {
        s /= det;
        t /= det;
        sqr = FullDistance2(a, b, c, d, e, f, s, t);
      } else {
        // A sliver: project on each edge from p0 and measure directly.
        s = Ratio(-d, a);
        t = Ratio(-e, c);
        const VECTOR3 q = add(D, add(scale(e1, s), scale(e2, t)));
        sqr = dot(q, q);
      }
    }
  } else {
    if (s < 0) {
      region = 2;
      const float tmp0 = b + d;
      const float tmp1 = c + e;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0;
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          s = 1;
          t = 0;
          sqr = a + 2 * d + f;
        } else {
          s = Ratio(numer, denom);
          t = 1 - s;
          sqr = FullDistance2(a, b, c, d, e, f, s, t);
        }
      } else {
        s = 0;
        if (tmp1 <= 0) {
          t = 1;
          sqr = c + 2 * e + f;
        } else if (e >= 0) {
          t = 0;
          sqr = f;
        } else {
          t = Ratio(-e, c);
          sqr = e * t + f;
        }
      }
    } else if (t < 0) {
      region = 6;
      const float tmp0 = b + e;
      const float tmp1 = a + d;
      if (tmp1 > tmp0) {
        const float numer = tmp1 - tmp0;
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          t = 1;
          s = 0;
          sqr = c + 2 * e + f;
        } else {
          t = Ratio(numer, denom);
          s = 1 - t;
          sqr = FullDistance2(a, b, c, d, e, f, s, t);
        }
      } else {
        t = 0;
        if (tmp1 <= 0) {
          s = 1;
          sqr = a + 2 * d + f;
        } else if (d >= 0) {
          s = 0;
          sqr = f;
        } else {
          s = Ratio(-d, a);
          sqr = d * s + f;
        }
      }
    } else {
      region = 1;
      const float numer = c + e - b - d;
      if (numer <= 0) {
        s = 0;
        t = 1;
        sqr = c + 2 * e + f;
      } else {
        const float denom = a - 2 * b + c;
        if (numer >= denom) {
          s = 1;
          t = 0;
          sqr = a + 2 * d + f;
        } else {
          s = Ratio(numer, denom);
          t = 1 - s;
          sqr = FullDistance2(a, b, c, d, e, f, s, t);
        }
      }
    }
  }

  s_out = s;
  t_out = t;
  const float dist = Sqrt{}(std::fabs(sqr));
  if (dist <= radius) {
    depth = radius - dist;
    return true;
  }
  depth = 0;
  return false;
}

template <class Sqrt = contact_math::c_library_sqrt>
[[gnu::always_inline]] inline bool ClosestOnTriangle(float radius, const VECTOR3& D, const VECTOR3& e1,
                                                     const VECTOR3& e2, float a, float b, float c, float det,
                                                     float& depth, float& s_out, float& t_out, int32_t& region) {
  return ClosestFromDots<Sqrt>(radius, D, e1, e2, a, b, c, det, dot(D, e1), dot(D, e2), dot(D, D), depth, s_out, t_out,
                               region);
}

[[gnu::always_inline]] inline void TriangleTerms(const VECTOR3& e1, const VECTOR3& e2, float& a, float& b, float& c,
                                                 float& det) {
  a = dot(e1, e1);
  b = dot(e1, e2);
  c = dot(e2, e2);
  det = std::fabs(a * c - b * b);
}

}  // namespace zqv::phy::sphere_triangle
