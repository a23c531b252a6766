// Exact shape-against-triangle tests behind the colliders. Every test counts
// exact touching as an overlap. Internal to the AABB tree.
#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "math/vector.h"

namespace zqv::aabb::detail {

inline VECTOR3 Sub(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 Add(const VECTOR3& a, const VECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 Mul(const VECTOR3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Comp(const VECTOR3& v, int k) { return (&v.x)[k]; }

// Squared distance from p to the segment a - b.
inline float PointSegmentDist2(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b) {
  const VECTOR3 ab = Sub(b, a);
  const VECTOR3 ap = Sub(p, a);
  const float t = Dot(ap, ab);
  if (t <= 0) {
    return Dot(ap, ap);
  }
  const float len2 = Dot(ab, ab);
  if (t >= len2) {
    const VECTOR3 bp = Sub(p, b);
    return Dot(bp, bp);
  }
  const VECTOR3 d = Sub(p, Add(a, Mul(ab, t / len2)));
  return Dot(d, d);
}

// A triangle's unnormalised normal, or false when the triangle is too thin
// for its plane to be trusted (its corner angle's sine below about 1e-6): such
// triangles are measured by their edges alone.
inline bool TriangleNormal(const VECTOR3 v[3], VECTOR3* n) {
  const VECTOR3 e0 = Sub(v[1], v[0]);
  const VECTOR3 e2 = Sub(v[2], v[0]);
  *n = Cross(e0, e2);
  const float nn = Dot(*n, *n);
  return nn > 0 && nn > 1e-12f * Dot(e0, e0) * Dot(e2, e2);
}

// p projects into the triangle (edges included) along its normal n.
inline bool ProjectsInside(const VECTOR3& p, const VECTOR3 v[3], const VECTOR3& n) {
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& a = v[k];
    const VECTOR3& b = v[k == 2 ? 0 : k + 1];
    if (Dot(Cross(Sub(b, a), Sub(p, a)), n) < 0) {
      return false;
    }
  }
  return true;
}

#if defined(__SSE2__)
// PointSegmentDist2 on a triangle's three edges side by side: edge k runs
// from corner a (lane k) along u, w is p - a, len2 the edge's squared length.
// Every case is worked out and each lane's case picked after; the least of
// the three distances is returned.
__attribute__((always_inline)) inline float EdgeLanesDist2(__m128 px, __m128 py, __m128 pz, __m128 ax, __m128 ay,
                                                           __m128 az, __m128 ux, __m128 uy, __m128 uz, __m128 wx,
                                                           __m128 wy, __m128 wz, __m128 len2) {
  const auto next = [](__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 2, 1)); };
  const auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  const __m128 t = dot(wx, wy, wz, ux, uy, uz);
  const __m128 to_a = dot(wx, wy, wz, wx, wy, wz);
  const __m128 to_b = next(to_a);  // p - b is next(w)
  const __m128 s = _mm_div_ps(t, len2);
  const __m128 dx = _mm_sub_ps(px, _mm_add_ps(ax, _mm_mul_ps(ux, s)));
  const __m128 dy = _mm_sub_ps(py, _mm_add_ps(ay, _mm_mul_ps(uy, s)));
  const __m128 dz = _mm_sub_ps(pz, _mm_add_ps(az, _mm_mul_ps(uz, s)));
  const __m128 to_in = dot(dx, dy, dz, dx, dy, dz);
  const __m128 at_a = _mm_cmple_ps(t, _mm_setzero_ps());
  const __m128 at_b = _mm_andnot_ps(at_a, _mm_cmpge_ps(t, len2));
  const __m128 in = _mm_andnot_ps(_mm_or_ps(at_a, at_b), to_in);
  const __m128 d = _mm_or_ps(_mm_or_ps(_mm_and_ps(at_a, to_a), _mm_and_ps(at_b, to_b)), in);
  alignas(16) float e[4];
  _mm_store_ps(e, d);
  return std::min(e[0], std::min(e[1], e[2]));
}

// PointTriangleDist2 with the three edges side by side in the lanes of SSE
// registers (lane k: the edge from corner k to the next). Every lane does the
// scalar code's arithmetic in the scalar code's order, and what is taken from
// the lanes is combined as the scalar code does, so the result is the same to
// the bit.
// The corners come as rows (x, y, z, 0). TriangleNormal and the plane
// distance are worked out on the rows, the edges on their transpose. Always
// inlined: called, its vector arguments and results go through memory.
__attribute__((always_inline)) inline float PointTriangleDist2Rows(const VECTOR3& p, __m128 r0, __m128 r1,
                                                                   __m128 r2) {
  const auto yzx = [](__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)); };
  const auto zxy = [](__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)); };
  // Dot's sum, (x + y) + z.
  const auto sum = [](__m128 a) {
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(a, _mm_shuffle_ps(a, a, 1)), _mm_movehl_ps(a, a)));
  };
  const __m128 e0 = _mm_sub_ps(r1, r0), e2 = _mm_sub_ps(r2, r0);
  const __m128 n = _mm_sub_ps(_mm_mul_ps(yzx(e0), zxy(e2)), _mm_mul_ps(zxy(e0), yzx(e2)));
  const float nn = sum(_mm_mul_ps(n, n));
  const bool flat = !(nn > 0 && nn > 1e-12f * sum(_mm_mul_ps(e0, e0)) * sum(_mm_mul_ps(e2, e2)));
  const __m128 p_row = _mm_setr_ps(p.x, p.y, p.z, 0.0f);
  const __m128 w0 = _mm_sub_ps(p_row, r0);
  // Corner k in lane k (a), and the next corner in lane k (b).
  __m128 ax = r0, ay = r1, az = r2, unused = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(ax, ay, az, unused);
  const auto next = [](__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 2, 1)); };
  const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
  // u = b - a (the edge), w = p - a; p - b is then next(w).
  const __m128 ux = _mm_sub_ps(next(ax), ax), uy = _mm_sub_ps(next(ay), ay), uz = _mm_sub_ps(next(az), az);
  const __m128 wx = _mm_sub_ps(px, ax), wy = _mm_sub_ps(py, ay), wz = _mm_sub_ps(pz, az);
  const auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  if (!flat) {
    // ProjectsInside: Dot(Cross(u, w), n) < 0 on no edge.
    const __m128 cx = _mm_sub_ps(_mm_mul_ps(uy, wz), _mm_mul_ps(uz, wy));
    const __m128 cy = _mm_sub_ps(_mm_mul_ps(uz, wx), _mm_mul_ps(ux, wz));
    const __m128 cz = _mm_sub_ps(_mm_mul_ps(ux, wy), _mm_mul_ps(uy, wx));
    const __m128 side = dot(cx, cy, cz, _mm_shuffle_ps(n, n, _MM_SHUFFLE(0, 0, 0, 0)),
                            _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 1, 1, 1)), _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 2, 2, 2)));
    if ((_mm_movemask_ps(_mm_cmplt_ps(side, _mm_setzero_ps())) & 7) == 0) {
      const float h = sum(_mm_mul_ps(n, w0));
      return h * h / nn;
    }
  }
  return EdgeLanesDist2(px, py, pz, ax, ay, az, ux, uy, uz, wx, wy, wz, dot(ux, uy, uz, ux, uy, uz));
}

// What PointTriangleDist2Rows works out from the triangle alone: worked out
// once, it serves any number of points.
struct TriangleRowTerms {
  __m128 r0;             // corner 0 as a row
  __m128 n;              // TriangleNormal's normal as a row
  __m128 nx, ny, nz;     // its components, each in every lane
  __m128 ax, ay, az;     // corner k in lane k
  __m128 ux, uy, uz;     // edge k (the next corner less corner k) in lane k
  __m128 len2;           // edge k's squared length in lane k
  float nn;              // the normal's squared length
  bool flat;             // the normal is not trusted
};
// The terms as a model keeps them: the twelve rows in the order above, then
// (nn, all ones when flat, 0, 0).
inline constexpr int kTriangleTermRows = 13;

inline TriangleRowTerms MakeTriangleRowTerms(__m128 r0, __m128 r1, __m128 r2) {
  const auto yzx = [](__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1)); };
  const auto zxy = [](__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2)); };
  const auto sum = [](__m128 a) {
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(a, _mm_shuffle_ps(a, a, 1)), _mm_movehl_ps(a, a)));
  };
  const auto next = [](__m128 x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 2, 1)); };
  const auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  TriangleRowTerms t;
  t.r0 = r0;
  const __m128 e0 = _mm_sub_ps(r1, r0), e2 = _mm_sub_ps(r2, r0);
  t.n = _mm_sub_ps(_mm_mul_ps(yzx(e0), zxy(e2)), _mm_mul_ps(zxy(e0), yzx(e2)));
  t.nn = sum(_mm_mul_ps(t.n, t.n));
  t.flat = !(t.nn > 0 && t.nn > 1e-12f * sum(_mm_mul_ps(e0, e0)) * sum(_mm_mul_ps(e2, e2)));
  t.nx = _mm_shuffle_ps(t.n, t.n, _MM_SHUFFLE(0, 0, 0, 0));
  t.ny = _mm_shuffle_ps(t.n, t.n, _MM_SHUFFLE(1, 1, 1, 1));
  t.nz = _mm_shuffle_ps(t.n, t.n, _MM_SHUFFLE(2, 2, 2, 2));
  __m128 ax = r0, ay = r1, az = r2, unused = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(ax, ay, az, unused);
  t.ax = ax;
  t.ay = ay;
  t.az = az;
  t.ux = _mm_sub_ps(next(ax), ax);
  t.uy = _mm_sub_ps(next(ay), ay);
  t.uz = _mm_sub_ps(next(az), az);
  t.len2 = dot(t.ux, t.uy, t.uz, t.ux, t.uy, t.uz);
  return t;
}

inline void StoreTriangleRowTerms(const TriangleRowTerms& t, float rows[kTriangleTermRows][4]) {
  int r = 0;
  for (const __m128 x : {t.r0, t.n, t.nx, t.ny, t.nz, t.ax, t.ay, t.az, t.ux, t.uy, t.uz, t.len2}) {
    _mm_storeu_ps(rows[r++], x);
  }
  const float flat = t.flat ? -1.0f : 0.0f;  // its sign bit is what counts
  _mm_storeu_ps(rows[r], _mm_setr_ps(t.nn, flat, 0.0f, 0.0f));
}

// PointTriangleDist2Rows above with the triangle's own terms worked out
// before and read from a model's rows (16-byte aligned): the same arithmetic
// in the same order, so the same bits. Each row is read where it is used.
inline float PointTriangleDist2Rows(const VECTOR3& p, const float rows[kTriangleTermRows][4]) {
  const auto sum = [](__m128 a) {
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(a, _mm_shuffle_ps(a, a, 1)), _mm_movehl_ps(a, a)));
  };
  const auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  const auto row = [&](int i) { return _mm_load_ps(rows[i]); };
  enum { kR0, kN, kNx, kNy, kNz, kAx, kAy, kAz, kUx, kUy, kUz, kLen2, kLast };
  const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
  const __m128 wx = _mm_sub_ps(px, row(kAx)), wy = _mm_sub_ps(py, row(kAy)), wz = _mm_sub_ps(pz, row(kAz));
  if (!std::signbit(rows[kLast][1])) {
    const __m128 cx = _mm_sub_ps(_mm_mul_ps(row(kUy), wz), _mm_mul_ps(row(kUz), wy));
    const __m128 cy = _mm_sub_ps(_mm_mul_ps(row(kUz), wx), _mm_mul_ps(row(kUx), wz));
    const __m128 cz = _mm_sub_ps(_mm_mul_ps(row(kUx), wy), _mm_mul_ps(row(kUy), wx));
    const __m128 side = dot(cx, cy, cz, row(kNx), row(kNy), row(kNz));
    if ((_mm_movemask_ps(_mm_cmplt_ps(side, _mm_setzero_ps())) & 7) == 0) {
      const __m128 w0 = _mm_sub_ps(_mm_setr_ps(p.x, p.y, p.z, 0.0f), row(kR0));
      const float h = sum(_mm_mul_ps(row(kN), w0));
      return h * h / rows[kLast][0];
    }
  }
  return EdgeLanesDist2(px, py, pz, row(kAx), row(kAy), row(kAz), row(kUx), row(kUy), row(kUz), wx, wy, wz,
                        row(kLen2));
}

// A quick and safe rejection for the distance test, from rows a model keeps
// per triangle (worked out in double): for each edge k (lane k) a unit vector
// m_k across the edge into the triangle and an offset o_k, so that
// m_k . x - o_k >= -slop for every point x of the triangle. A point with
// m_k . p - o_k well below -r lies outside edge k's line, in the plane, by
// more than r: farther than r from the triangle. "Well below" is the slop
// plus a margin for the rounding of this test and of the exact one, which
// must also find the point outside that edge: the margin grows with the
// coordinates in play and with the triangle's thinness at corner 0, where
// the exact test's normal is taken (cond = 1 + |e0| |e2| / |e0 x e2|).
// Rows: m's x, y and z components by edge, cond in the first row's lane 3;
// the offsets, the slop in lane 3. A triangle without a plane keeps zero
// vectors and offsets of -FLT_MAX: nothing is rejected.
inline constexpr int kTriangleOutRows = 4;

inline void MakeTriangleOutRows(const VECTOR3 v[3], float rows[kTriangleOutRows][4]) {
  double c[3][3];
  for (int k = 0; k < 3; ++k) {
    c[k][0] = v[k].x;
    c[k][1] = v[k].y;
    c[k][2] = v[k].z;
  }
  const auto sub = [](const double* a, const double* b, double* o) {
    for (int i = 0; i < 3; ++i) o[i] = a[i] - b[i];
  };
  const auto cross = [](const double* a, const double* b, double* o) {
    o[0] = a[1] * b[2] - a[2] * b[1];
    o[1] = a[2] * b[0] - a[0] * b[2];
    o[2] = a[0] * b[1] - a[1] * b[0];
  };
  const auto len = [](const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
  for (int r = 0; r < kTriangleOutRows; ++r) {
    for (int i = 0; i < 4; ++i) rows[r][i] = 0.0f;
  }
  for (int k = 0; k < 3; ++k) rows[3][k] = -3.40282347e38f;
  double e0[3], e2[3], n[3];
  sub(c[1], c[0], e0);
  sub(c[2], c[0], e2);
  cross(e0, e2, n);
  const double nl = len(n);
  // Thinner triangles, whose normal here or in float is not trusted, keep
  // nothing.
  const double cond = 1.0 + 1.01 * len(e0) * len(e2) / nl;
  if (!(nl > 0) || !(cond < 1e6)) {
    return;
  }
  float m[3][3], o[3];
  for (int k = 0; k < 3; ++k) {
    double u[3], a[3];
    sub(c[k == 2 ? 0 : k + 1], c[k], u);
    cross(n, u, a);  // in the plane, across edge k, towards the triangle
    const double al = len(a);
    if (!(al > 0)) {
      return;
    }
    for (int i = 0; i < 3; ++i) m[k][i] = static_cast<float>(a[i] / al);
    o[k] = static_cast<float>(m[k][0] * c[k][0] + m[k][1] * c[k][1] + m[k][2] * c[k][2]);
  }
  // The slop: how far below the offsets the stored rows put the corners,
  // worked out in double (float products are exact there), rounded up.
  double slop = 0;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      const double t[3] = {m[k][0] * c[j][0], m[k][1] * c[j][1], m[k][2] * c[j][2]};
      const double g = t[0] + t[1] + t[2] - o[k];
      const double size = std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) + std::fabs(o[k]);
      slop = std::max(slop, -g + 1e-12 * size);
    }
  }
  float slop_f = static_cast<float>(slop * (1 + 1e-6) + 1e-30);
  float cond_f = static_cast<float>(cond * (1 + 1e-6));
  for (int k = 0; k < 3; ++k) {
    rows[0][k] = m[k][0];
    rows[1][k] = m[k][1];
    rows[2][k] = m[k][2];
    rows[3][k] = o[k];
  }
  rows[0][3] = cond_f;
  rows[3][3] = slop_f;
}

// True when the point (its coordinates in every lane of px, py, pz) is surely
// farther than r from the triangle of the rows, so that the exact test finds
// its squared distance above r * r. margin is 1e-5 (1 + r + |p| + s), |p|
// the point's largest coordinate and s the largest of the model's: the bound
// worked out for the rounding of both tests is a few times smaller. The
// coordinates and r are taken small enough for nothing here to overflow.
__attribute__((always_inline)) inline bool TriangleSurelyFarther(__m128 px, __m128 py, __m128 pz,
                                                                 const float rows[kTriangleOutRows][4], float r,
                                                                 float margin) {
  const __m128 g = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(px, _mm_load_ps(rows[0])),
                                                    _mm_mul_ps(py, _mm_load_ps(rows[1]))),
                                         _mm_mul_ps(pz, _mm_load_ps(rows[2]))),
                              _mm_load_ps(rows[3]));
  const float reach = rows[3][3] + (r + margin * rows[0][3]);
  return (_mm_movemask_ps(_mm_cmplt_ps(g, _mm_set1_ps(-reach))) & 7) != 0;
}

inline float PointTriangleDist2Sse(const VECTOR3& p, const VECTOR3 v[3]) {
  return PointTriangleDist2Rows(p, _mm_setr_ps(v[0].x, v[0].y, v[0].z, 0.0f), _mm_setr_ps(v[1].x, v[1].y, v[1].z, 0.0f),
                                _mm_setr_ps(v[2].x, v[2].y, v[2].z, 0.0f));
}

// PointTriangleDist2 of one point to four triangles at once, one triangle a
// lane. Each lane does the scalar code's
// arithmetic in its order, both ways through it worked out and the lane's
// way picked after, so every distance is the scalar one to the bit.
// ax[k], ay[k], az[k]: corner k of the four triangles, one triangle a lane;
// nx, ny, nz: TriangleNormal's normals, (v1 - v0) x (v2 - v0).
inline __m128 PointTriangleDist2x4(const VECTOR3& p, const __m128 ax[3], const __m128 ay[3], const __m128 az[3],
                                   __m128 nx, __m128 ny, __m128 nz) {
  const auto dot = [](__m128 x0, __m128 y0, __m128 z0, __m128 x1, __m128 y1, __m128 z1) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, x1), _mm_mul_ps(y0, y1)), _mm_mul_ps(z0, z1));
  };
  const __m128 zero = _mm_setzero_ps();
  const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
  const __m128 nn = dot(nx, ny, nz, nx, ny, nz);
  // The plane distance, from w0 = p - v0.
  __m128 to_plane, to_a0;
  {
    const __m128 wx = _mm_sub_ps(px, ax[0]), wy = _mm_sub_ps(py, ay[0]), wz = _mm_sub_ps(pz, az[0]);
    const __m128 h = dot(nx, ny, nz, wx, wy, wz);
    to_plane = _mm_div_ps(_mm_mul_ps(h, h), nn);
    to_a0 = dot(wx, wy, wz, wx, wy, wz);
  }
  // Edge k runs from corner k to the next: u = b - a, w = p - a. Each edge
  // adds its ProjectsInside test and gives its PointSegmentDist2, whose
  // distance to the end b is the next edge's distance to its start. The
  // edges go last to first, the order std::min(e0, std::min(e1, e2)) takes
  // them in (std::min(x, y) is _mm_min_ps(y, x), NaNs included).
  // TriangleNormal's squared lengths of v1 - v0 and v2 - v0 are those of
  // edges 0 and 2 (the second negated, which squares the same).
  __m128 to_edges = zero, to_next = to_a0, outside = zero, len2_0 = zero, len2_2 = zero;
  for (int k = 2; k >= 0; --k) {
    const int b = k == 2 ? 0 : k + 1;
    const __m128 ux = _mm_sub_ps(ax[b], ax[k]), uy = _mm_sub_ps(ay[b], ay[k]), uz = _mm_sub_ps(az[b], az[k]);
    const __m128 wx = _mm_sub_ps(px, ax[k]), wy = _mm_sub_ps(py, ay[k]), wz = _mm_sub_ps(pz, az[k]);
    const __m128 cx = _mm_sub_ps(_mm_mul_ps(uy, wz), _mm_mul_ps(uz, wy));
    const __m128 cy = _mm_sub_ps(_mm_mul_ps(uz, wx), _mm_mul_ps(ux, wz));
    const __m128 cz = _mm_sub_ps(_mm_mul_ps(ux, wy), _mm_mul_ps(uy, wx));
    const __m128 behind = _mm_cmplt_ps(dot(cx, cy, cz, nx, ny, nz), zero);
    outside = k == 2 ? behind : _mm_or_ps(outside, behind);

    const __m128 to_a = k == 0 ? to_a0 : dot(wx, wy, wz, wx, wy, wz);
    const __m128 t = dot(wx, wy, wz, ux, uy, uz);
    const __m128 len2 = dot(ux, uy, uz, ux, uy, uz);
    if (k == 2) {
      len2_2 = len2;
    } else if (k == 0) {
      len2_0 = len2;
    }
    const __m128 s = _mm_div_ps(t, len2);
    const __m128 dx = _mm_sub_ps(px, _mm_add_ps(ax[k], _mm_mul_ps(ux, s)));
    const __m128 dy = _mm_sub_ps(py, _mm_add_ps(ay[k], _mm_mul_ps(uy, s)));
    const __m128 dz = _mm_sub_ps(pz, _mm_add_ps(az[k], _mm_mul_ps(uz, s)));
    const __m128 to_in = dot(dx, dy, dz, dx, dy, dz);
    const __m128 at_a = _mm_cmple_ps(t, zero);
    const __m128 at_b = _mm_andnot_ps(at_a, _mm_cmpge_ps(t, len2));
    const __m128 between = _mm_andnot_ps(_mm_or_ps(at_a, at_b), to_in);
    const __m128 to_edge = _mm_or_ps(_mm_or_ps(_mm_and_ps(at_a, to_a), _mm_and_ps(at_b, to_next)), between);
    to_edges = k == 2 ? to_edge : _mm_min_ps(to_edges, to_edge);
    to_next = to_a;
  }
  // TriangleNormal trusts the plane, and the point projects into it.
  const __m128 thin = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1e-12f), len2_0), len2_2);
  const __m128 inside = _mm_andnot_ps(outside, _mm_and_ps(_mm_cmpgt_ps(nn, zero), _mm_cmpgt_ps(nn, thin)));
  return _mm_or_ps(_mm_and_ps(inside, to_plane), _mm_andnot_ps(inside, to_edges));
}

// The same with the normals worked out here.
inline __m128 PointTriangleDist2x4(const VECTOR3& p, const __m128 ax[3], const __m128 ay[3], const __m128 az[3]) {
  const __m128 e0x = _mm_sub_ps(ax[1], ax[0]), e0y = _mm_sub_ps(ay[1], ay[0]), e0z = _mm_sub_ps(az[1], az[0]);
  const __m128 e2x = _mm_sub_ps(ax[2], ax[0]), e2y = _mm_sub_ps(ay[2], ay[0]), e2z = _mm_sub_ps(az[2], az[0]);
  const __m128 nx = _mm_sub_ps(_mm_mul_ps(e0y, e2z), _mm_mul_ps(e0z, e2y));
  const __m128 ny = _mm_sub_ps(_mm_mul_ps(e0z, e2x), _mm_mul_ps(e0x, e2z));
  const __m128 nz = _mm_sub_ps(_mm_mul_ps(e0x, e2y), _mm_mul_ps(e0y, e2x));
  return PointTriangleDist2x4(p, ax, ay, az, nx, ny, nz);
}

// The same with triangle j's corners in v[j].
inline void PointTriangleDist2x4(const VECTOR3& p, const VECTOR3 v[4][3], float out[4]) {
  __m128 ax[3], ay[3], az[3];
  for (int k = 0; k < 3; ++k) {
    ax[k] = _mm_setr_ps(v[0][k].x, v[1][k].x, v[2][k].x, v[3][k].x);
    ay[k] = _mm_setr_ps(v[0][k].y, v[1][k].y, v[2][k].y, v[3][k].y);
    az[k] = _mm_setr_ps(v[0][k].z, v[1][k].z, v[2][k].z, v[3][k].z);
  }
  _mm_storeu_ps(out, PointTriangleDist2x4(p, ax, ay, az));
}
#endif

// The point-triangle distance written out plainly, one edge after another:
// the rule the lane forms above follow to the bit.
inline float PointTriangleDist2Plain(const VECTOR3& p, const VECTOR3 v[3]) {
  VECTOR3 n;
  if (TriangleNormal(v, &n) && ProjectsInside(p, v, n)) {
    const float h = Dot(n, Sub(p, v[0]));
    return h * h / Dot(n, n);
  }
  return std::min(PointSegmentDist2(p, v[0], v[1]),
                  std::min(PointSegmentDist2(p, v[1], v[2]), PointSegmentDist2(p, v[2], v[0])));
}

inline float PointTriangleDist2(const VECTOR3& p, const VECTOR3 v[3]) {
#if defined(__SSE2__)
  return PointTriangleDist2Sse(p, v);
#else
  return PointTriangleDist2Plain(p, v);
#endif
}

// Squared distance between the segments p1 - q1 and p2 - q2.
inline float SegmentSegmentDist2(const VECTOR3& p1, const VECTOR3& q1, const VECTOR3& p2, const VECTOR3& q2) {
  const VECTOR3 d1 = Sub(q1, p1);
  const VECTOR3 d2 = Sub(q2, p2);
  const VECTOR3 r = Sub(p1, p2);
  const float a = Dot(d1, d1);
  const float e = Dot(d2, d2);
  const float f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= 0 && e <= 0) {
    return Dot(r, r);
  }
  if (a <= 0) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Dot(d1, r);
    if (e <= 0) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Dot(d1, d2);
      const float denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const VECTOR3 d = Sub(Add(p1, Mul(d1, s)), Add(p2, Mul(d2, t)));
  return Dot(d, d);
}

// Squared distance between the segment a - b and a triangle.
inline float SegmentTriangleDist2(const VECTOR3& a, const VECTOR3& b, const VECTOR3 v[3]) {
  VECTOR3 n;
  if (TriangleNormal(v, &n)) {
    const float da = Dot(n, Sub(a, v[0]));
    const float db = Dot(n, Sub(b, v[0]));
    if (((da <= 0 && db >= 0) || (da >= 0 && db <= 0)) && da != db) {
      const VECTOR3 q = Add(a, Mul(Sub(b, a), da / (da - db)));
      if (ProjectsInside(q, v, n)) {
        return 0;
      }
    }
  }
  float d = std::min(PointTriangleDist2(a, v), PointTriangleDist2(b, v));
  for (int k = 0; k < 3; ++k) {
    d = std::min(d, SegmentSegmentDist2(a, b, v[k], v[k == 2 ? 0 : k + 1]));
  }
  return d;
}

// A triangle given in a box's own frame against the box of half extents h
// centred on the origin: the box's three axes, the triangle's normal and the
// nine edge-against-edge axes.
inline bool TriangleBoxOverlap(const VECTOR3 v[3], const VECTOR3& h) {
  for (int k = 0; k < 3; ++k) {
    const float a = Comp(v[0], k), b = Comp(v[1], k), c = Comp(v[2], k);
    if (std::min(a, std::min(b, c)) > Comp(h, k) || std::max(a, std::max(b, c)) < -Comp(h, k)) {
      return false;
    }
  }
  const VECTOR3 e[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
  const VECTOR3 n = Cross(e[0], e[1]);
  const float rn = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
  if (std::fabs(Dot(n, v[0])) > rn) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    // Box axis x cross e, y cross e, z cross e.
    const VECTOR3 axes[3] = {{0, -e[k].z, e[k].y}, {e[k].z, 0, -e[k].x}, {-e[k].y, e[k].x, 0}};
    for (const VECTOR3& ax : axes) {
      const float p0 = Dot(ax, v[0]), p1 = Dot(ax, v[1]), p2 = Dot(ax, v[2]);
      const float r = h.x * std::fabs(ax.x) + h.y * std::fabs(ax.y) + h.z * std::fabs(ax.z);
      if (std::min(p0, std::min(p1, p2)) > r || std::max(p0, std::max(p1, p2)) < -r) {
        return false;
      }
    }
  }
  return true;
}

// The two triangles' projections onto axis are apart.
inline bool SeparatedOn(const VECTOR3& axis, const VECTOR3 a[3], const VECTOR3 b[3]) {
  const float a0 = Dot(axis, a[0]), a1 = Dot(axis, a[1]), a2 = Dot(axis, a[2]);
  const float b0 = Dot(axis, b[0]), b1 = Dot(axis, b[1]), b2 = Dot(axis, b[2]);
  const float amin = std::min(a0, std::min(a1, a2)), amax = std::max(a0, std::max(a1, a2));
  const float bmin = std::min(b0, std::min(b1, b2)), bmax = std::max(b0, std::max(b1, b2));
  return amax < bmin || bmax < amin;
}

// Triangle against triangle by separating axes: both normals, the nine edge
// crosses and, for triangles in one or parallel planes, the in-plane edge
// normals. Two triangles that are both flattened to segments or points are
// measured edge against edge instead.
inline bool TriangleTriangleOverlap(const VECTOR3 a_in[3], const VECTOR3 b_in[3]) {
  // Work near the origin: the projections keep more of their precision.
  const VECTOR3 o = a_in[0];
  const VECTOR3 a[3] = {Sub(a_in[0], o), Sub(a_in[1], o), Sub(a_in[2], o)};
  const VECTOR3 b[3] = {Sub(b_in[0], o), Sub(b_in[1], o), Sub(b_in[2], o)};
  const VECTOR3 ea[3] = {Sub(a[1], a[0]), Sub(a[2], a[1]), Sub(a[0], a[2])};
  const VECTOR3 eb[3] = {Sub(b[1], b[0]), Sub(b[2], b[1]), Sub(b[0], b[2])};
  const VECTOR3 na = Cross(ea[0], ea[1]);
  const VECTOR3 nb = Cross(eb[0], eb[1]);
  const bool flat_a = na.x == 0 && na.y == 0 && na.z == 0;
  const bool flat_b = nb.x == 0 && nb.y == 0 && nb.z == 0;
  if (flat_a && flat_b) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (SegmentSegmentDist2(a[i], a[i == 2 ? 0 : i + 1], b[j], b[j == 2 ? 0 : j + 1]) <= 0) {
          return true;
        }
      }
    }
    return false;
  }
  if (SeparatedOn(na, a, b) || SeparatedOn(nb, a, b)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (SeparatedOn(Cross(ea[i], eb[j]), a, b)) {
        return false;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (SeparatedOn(Cross(na, ea[i]), a, b) || SeparatedOn(Cross(nb, eb[i]), a, b) ||
        SeparatedOn(Cross(na, eb[i]), a, b) || SeparatedOn(Cross(nb, ea[i]), a, b)) {
      return false;
    }
  }
  return true;
}

// Ray (unit direction d) against a triangle, from either side unless culling:
// the distance t in 0..t_max and the barycentric u, v of the hit. A ray in
// the triangle's plane misses it.
inline bool RayTriangle(const VECTOR3& o, const VECTOR3& d, const VECTOR3 v[3], bool culling, float t_max,
                        float* t_out, float* u_out, float* v_out) {
  const VECTOR3 e1 = Sub(v[1], v[0]);
  const VECTOR3 e2 = Sub(v[2], v[0]);
  const VECTOR3 p = Cross(d, e2);
  const float det = Dot(e1, p);
  // det is -d.(e1 x e2): positive when the ray meets the front side.
  const VECTOR3 n = Cross(e1, e2);
  const float nn = Dot(n, n);
  if (!(det * det > 1e-14f * nn) || (culling && det <= 0)) {
    return false;
  }
  const float inv = 1.0f / det;
  const VECTOR3 s = Sub(o, v[0]);
  const float u = Dot(s, p) * inv;
  if (u < 0 || u > 1) {
    return false;
  }
  const VECTOR3 q = Cross(s, e1);
  const float w = Dot(d, q) * inv;
  if (w < 0 || u + w > 1) {
    return false;
  }
  const float t = Dot(e2, q) * inv;
  if (t < 0 || t > t_max) {
    return false;
  }
  *t_out = t;
  *u_out = u;
  *v_out = w;
  return true;
}

}  // namespace zqv::aabb::detail
