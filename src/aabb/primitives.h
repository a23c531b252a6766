// Exact shape-against-triangle tests behind the colliders. Every test counts
// exact touching as an overlap. Internal to the AABB tree.
#pragma once

#include <algorithm>
#include <cmath>

#include "math/simd.h"
#include "math/vector.h"
#include "math/vector_ops.h"

namespace zqv::aabb::detail {

// Squared distance from p to the segment a - b.
inline float PointSegmentDist2(const VECTOR3& p, const VECTOR3& a, const VECTOR3& b) {
  const VECTOR3 ab = vec::sub(b, a);
  const VECTOR3 ap = vec::sub(p, a);
  const float t = vec::dot(ap, ab);
  if (t <= 0) {
    return vec::dot(ap, ap);
  }
  const float len2 = vec::dot(ab, ab);
  if (t >= len2) {
    const VECTOR3 bp = vec::sub(p, b);
    return vec::dot(bp, bp);
  }
  const VECTOR3 d = vec::sub(p, vec::add(a, vec::scale(ab, t / len2)));
  return vec::dot(d, d);
}

// A triangle's unnormalised normal, or false when the triangle is too thin
// for its plane to be trusted (its corner angle's sine below about 1e-6): such
// triangles are measured by their edges alone.
inline bool TriangleNormal(const VECTOR3 v[3], VECTOR3* n) {
  const VECTOR3 e0 = vec::sub(v[1], v[0]);
  const VECTOR3 e2 = vec::sub(v[2], v[0]);
  *n = vec::cross(e0, e2);
  const float nn = vec::dot(*n, *n);
  return nn > 0 && nn > 1e-12f * vec::dot(e0, e0) * vec::dot(e2, e2);
}

// p projects into the triangle (edges included) along its normal n.
inline bool ProjectsInside(const VECTOR3& p, const VECTOR3 v[3], const VECTOR3& n) {
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& a = v[k];
    const VECTOR3& b = v[k == 2 ? 0 : k + 1];
    if (vec::dot(vec::cross(vec::sub(b, a), vec::sub(p, a)), n) < 0) {
      return false;
    }
  }
  return true;
}

// PointSegmentDist2 on a triangle's three edges side by side: edge k runs
// from corner a (lane k) along u, w is p - a, len2 the edge's squared length.
// Every case is worked out and each lane's case picked after; the least of
// the three distances is returned.
__attribute__((always_inline)) inline float EdgeLanesDist2(simd::f4 px, simd::f4 py, simd::f4 pz, simd::f4 ax,
                                                           simd::f4 ay, simd::f4 az, simd::f4 ux, simd::f4 uy,
                                                           simd::f4 uz, simd::f4 wx, simd::f4 wy, simd::f4 wz,
                                                           simd::f4 len2) {
  using namespace simd;
  const f4 t = dot3(wx, wy, wz, ux, uy, uz);
  const f4 to_a = dot3(wx, wy, wz, wx, wy, wz);
  const f4 to_b = yzx(to_a);  // p - b is yzx(w), the next edge's
  const f4 s = div(t, len2);
  const f4 dx = sub(px, add(ax, mul(ux, s)));
  const f4 dy = sub(py, add(ay, mul(uy, s)));
  const f4 dz = sub(pz, add(az, mul(uz, s)));
  const f4 to_in = dot3(dx, dy, dz, dx, dy, dz);
  const f4 at_a = less_equal(t, zero());
  const f4 at_b = and_not(at_a, greater_equal(t, len2));
  const f4 in = and_not(bit_or(at_a, at_b), to_in);
  const f4 d = bit_or(bit_or(bit_and(at_a, to_a), bit_and(at_b, to_b)), in);
  alignas(16) float e[4];
  store(e, d);
  return std::min(e[0], std::min(e[1], e[2]));
}

// PointTriangleDist2 with the three edges side by side in the lanes of SIMD
// registers (lane k: the edge from corner k to the next). Every lane does the
// scalar code's arithmetic in the scalar code's order, and what is taken from
// the lanes is combined as the scalar code does, so the result is the same to
// the bit.
// The corners come as rows (x, y, z, 0). TriangleNormal and the plane
// distance are worked out on the rows, the edges on their transpose. Always
// inlined: called, its vector arguments and results go through memory.
__attribute__((always_inline)) inline float PointTriangleDist2Rows(const VECTOR3& p, simd::f4 r0, simd::f4 r1,
                                                                   simd::f4 r2) {
  using namespace simd;
  const f4 e0 = sub(r1, r0), e2 = sub(r2, r0);
  const f4 n = cross_rows(e0, e2);
  const float nn = dot_rows(n, n);
  const bool flat = !(nn > 0 && nn > 1e-12f * dot_rows(e0, e0) * dot_rows(e2, e2));
  const f4 p_row = setr(p.x, p.y, p.z, 0.0f);
  const f4 w0 = sub(p_row, r0);
  // Corner k in lane k (a), and the next corner in lane k (b).
  f4 ax = r0, ay = r1, az = r2, unused = zero();
  transpose(ax, ay, az, unused);
  const f4 px = set1(p.x), py = set1(p.y), pz = set1(p.z);
  // u = b - a (the edge), w = p - a; p - b is then yzx(w).
  const f4 ux = sub(yzx(ax), ax), uy = sub(yzx(ay), ay), uz = sub(yzx(az), az);
  const f4 wx = sub(px, ax), wy = sub(py, ay), wz = sub(pz, az);
  if (!flat) {
    // ProjectsInside: vec::dot(vec::cross(u, w), n) < 0 on no edge.
    f4 cx, cy, cz;
    cross3(ux, uy, uz, wx, wy, wz, cx, cy, cz);
    const f4 side = dot3(cx, cy, cz, shuffle<order(0, 0, 0, 0)>(n, n), shuffle<order(1, 1, 1, 1)>(n, n),
                         shuffle<order(2, 2, 2, 2)>(n, n));
    if ((sign_mask(less(side, zero())) & 7) == 0) {
      const float h = dot_rows(n, w0);
      return h * h / nn;
    }
  }
  return EdgeLanesDist2(px, py, pz, ax, ay, az, ux, uy, uz, wx, wy, wz, dot3(ux, uy, uz, ux, uy, uz));
}

// What PointTriangleDist2Rows works out from the triangle alone: worked out
// once, it serves any number of points.
struct TriangleRowTerms {
  simd::f4 r0;          // corner 0 as a row
  simd::f4 n;           // TriangleNormal's normal as a row
  simd::f4 nx, ny, nz;  // its components, each in every lane
  simd::f4 ax, ay, az;  // corner k in lane k
  simd::f4 ux, uy, uz;  // edge k (the next corner less corner k) in lane k
  simd::f4 len2;        // edge k's squared length in lane k
  float nn;             // the normal's squared length
  bool flat;            // the normal is not trusted
};
// The terms as a model keeps them: the twelve rows in the order above, then
// (nn, all ones when flat, 0, 0).
inline constexpr int kTriangleTermRows = 13;

inline TriangleRowTerms MakeTriangleRowTerms(simd::f4 r0, simd::f4 r1, simd::f4 r2) {
  using namespace simd;
  TriangleRowTerms t;
  t.r0 = r0;
  const f4 e0 = sub(r1, r0), e2 = sub(r2, r0);
  t.n = cross_rows(e0, e2);
  t.nn = dot_rows(t.n, t.n);
  t.flat = !(t.nn > 0 && t.nn > 1e-12f * dot_rows(e0, e0) * dot_rows(e2, e2));
  t.nx = shuffle<order(0, 0, 0, 0)>(t.n, t.n);
  t.ny = shuffle<order(1, 1, 1, 1)>(t.n, t.n);
  t.nz = shuffle<order(2, 2, 2, 2)>(t.n, t.n);
  f4 ax = r0, ay = r1, az = r2, unused = zero();
  transpose(ax, ay, az, unused);
  t.ax = ax;
  t.ay = ay;
  t.az = az;
  t.ux = sub(yzx(ax), ax);
  t.uy = sub(yzx(ay), ay);
  t.uz = sub(yzx(az), az);
  t.len2 = dot3(t.ux, t.uy, t.uz, t.ux, t.uy, t.uz);
  return t;
}

inline void StoreTriangleRowTerms(const TriangleRowTerms& t, float rows[kTriangleTermRows][4]) {
  int r = 0;
  for (const simd::f4 x : {t.r0, t.n, t.nx, t.ny, t.nz, t.ax, t.ay, t.az, t.ux, t.uy, t.uz, t.len2}) {
    simd::storeu(rows[r++], x);
  }
  const float flat = t.flat ? -1.0f : 0.0f;  // its sign bit is what counts
  simd::storeu(rows[r], simd::setr(t.nn, flat, 0.0f, 0.0f));
}

// PointTriangleDist2Rows above with the triangle's own terms worked out
// before and read from a model's rows (16-byte aligned): the same arithmetic
// in the same order, so the same bits. Each row is read where it is used.
inline float PointTriangleDist2Rows(const VECTOR3& p, const float rows[kTriangleTermRows][4]) {
  using namespace simd;
  const auto row = [&](int i) { return load(rows[i]); };
  enum { kR0, kN, kNx, kNy, kNz, kAx, kAy, kAz, kUx, kUy, kUz, kLen2, kLast };
  const f4 px = set1(p.x), py = set1(p.y), pz = set1(p.z);
  const f4 wx = sub(px, row(kAx)), wy = sub(py, row(kAy)), wz = sub(pz, row(kAz));
  if (!std::signbit(rows[kLast][1])) {
    f4 cx, cy, cz;
    cross3(row(kUx), row(kUy), row(kUz), wx, wy, wz, cx, cy, cz);
    const f4 side = dot3(cx, cy, cz, row(kNx), row(kNy), row(kNz));
    if ((sign_mask(less(side, zero())) & 7) == 0) {
      const f4 w0 = sub(setr(p.x, p.y, p.z, 0.0f), row(kR0));
      const float h = dot_rows(row(kN), w0);
      return h * h / rows[kLast][0];
    }
  }
  return EdgeLanesDist2(px, py, pz, row(kAx), row(kAy), row(kAz), row(kUx), row(kUy), row(kUz), wx, wy, wz, row(kLen2));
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
__attribute__((always_inline)) inline bool TriangleSurelyFarther(simd::f4 px, simd::f4 py, simd::f4 pz,
                                                                 const float rows[kTriangleOutRows][4], float r,
                                                                 float margin) {
  using namespace simd;
  const f4 g = sub(dot3(px, py, pz, load(rows[0]), load(rows[1]), load(rows[2])), load(rows[3]));
  const float reach = rows[3][3] + (r + margin * rows[0][3]);
  return (sign_mask(less(g, set1(-reach))) & 7) != 0;
}

// PointTriangleDist2 of one point to four triangles at once, one triangle a
// lane. Each lane does the scalar code's
// arithmetic in its order, both ways through it worked out and the lane's
// way picked after, so every distance is the scalar one to the bit.
// ax[k], ay[k], az[k]: corner k of the four triangles, one triangle a lane;
// nx, ny, nz: TriangleNormal's normals, (v1 - v0) x (v2 - v0).
inline simd::f4 PointTriangleDist2x4(const VECTOR3& p, const simd::f4 ax[3], const simd::f4 ay[3], const simd::f4 az[3],
                                     simd::f4 nx, simd::f4 ny, simd::f4 nz) {
  using namespace simd;
  const f4 zeros = zero();
  const f4 px = set1(p.x), py = set1(p.y), pz = set1(p.z);
  const f4 nn = dot3(nx, ny, nz, nx, ny, nz);
  // The plane distance, from w0 = p - v0.
  f4 to_plane, to_a0;
  {
    const f4 wx = sub(px, ax[0]), wy = sub(py, ay[0]), wz = sub(pz, az[0]);
    const f4 h = dot3(nx, ny, nz, wx, wy, wz);
    to_plane = div(mul(h, h), nn);
    to_a0 = dot3(wx, wy, wz, wx, wy, wz);
  }
  // Edge k runs from corner k to the next: u = b - a, w = p - a. Each edge
  // adds its ProjectsInside test and gives its PointSegmentDist2, whose
  // distance to the end b is the next edge's distance to its start. The
  // edges go last to first, the order std::min(e0, std::min(e1, e2)) takes
  // them in (std::min(x, y) is simd::min(y, x), NaNs included).
  // TriangleNormal's squared lengths of v1 - v0 and v2 - v0 are those of
  // edges 0 and 2 (the second negated, which squares the same).
  f4 to_edges = zeros, to_next = to_a0, outside = zeros, len2_0 = zeros, len2_2 = zeros;
  for (int k = 2; k >= 0; --k) {
    const int b = k == 2 ? 0 : k + 1;
    const f4 ux = sub(ax[b], ax[k]), uy = sub(ay[b], ay[k]), uz = sub(az[b], az[k]);
    const f4 wx = sub(px, ax[k]), wy = sub(py, ay[k]), wz = sub(pz, az[k]);
    f4 cx, cy, cz;
    cross3(ux, uy, uz, wx, wy, wz, cx, cy, cz);
    const f4 behind = less(dot3(cx, cy, cz, nx, ny, nz), zeros);
    outside = k == 2 ? behind : bit_or(outside, behind);

    const f4 to_a = k == 0 ? to_a0 : dot3(wx, wy, wz, wx, wy, wz);
    const f4 t = dot3(wx, wy, wz, ux, uy, uz);
    const f4 len2 = dot3(ux, uy, uz, ux, uy, uz);
    if (k == 2) {
      len2_2 = len2;
    } else if (k == 0) {
      len2_0 = len2;
    }
    const f4 s = div(t, len2);
    const f4 dx = sub(px, add(ax[k], mul(ux, s)));
    const f4 dy = sub(py, add(ay[k], mul(uy, s)));
    const f4 dz = sub(pz, add(az[k], mul(uz, s)));
    const f4 to_in = dot3(dx, dy, dz, dx, dy, dz);
    const f4 at_a = less_equal(t, zeros);
    const f4 at_b = and_not(at_a, greater_equal(t, len2));
    const f4 between = and_not(bit_or(at_a, at_b), to_in);
    const f4 to_edge = bit_or(bit_or(bit_and(at_a, to_a), bit_and(at_b, to_next)), between);
    to_edges = k == 2 ? to_edge : min(to_edges, to_edge);
    to_next = to_a;
  }
  // TriangleNormal trusts the plane, and the point projects into it.
  const f4 thin = mul(mul(set1(1e-12f), len2_0), len2_2);
  const f4 inside = and_not(outside, bit_and(greater(nn, zeros), greater(nn, thin)));
  return bit_or(bit_and(inside, to_plane), and_not(inside, to_edges));
}

// The same with the normals worked out here.
inline simd::f4 PointTriangleDist2x4(const VECTOR3& p, const simd::f4 ax[3], const simd::f4 ay[3],
                                     const simd::f4 az[3]) {
  using namespace simd;
  const f4 e0x = sub(ax[1], ax[0]), e0y = sub(ay[1], ay[0]), e0z = sub(az[1], az[0]);
  const f4 e2x = sub(ax[2], ax[0]), e2y = sub(ay[2], ay[0]), e2z = sub(az[2], az[0]);
  f4 nx, ny, nz;
  cross3(e0x, e0y, e0z, e2x, e2y, e2z, nx, ny, nz);
  return PointTriangleDist2x4(p, ax, ay, az, nx, ny, nz);
}

// The same with triangle j's corners in v[j].
inline void PointTriangleDist2x4(const VECTOR3& p, const VECTOR3 v[4][3], float out[4]) {
  using namespace simd;
  f4 ax[3], ay[3], az[3];
  for (int k = 0; k < 3; ++k) {
    ax[k] = setr(v[0][k].x, v[1][k].x, v[2][k].x, v[3][k].x);
    ay[k] = setr(v[0][k].y, v[1][k].y, v[2][k].y, v[3][k].y);
    az[k] = setr(v[0][k].z, v[1][k].z, v[2][k].z, v[3][k].z);
  }
  storeu(out, PointTriangleDist2x4(p, ax, ay, az));
}

// The point-triangle distance written out plainly, one edge after another:
// the rule the lane forms above follow to the bit.
inline float PointTriangleDist2Plain(const VECTOR3& p, const VECTOR3 v[3]) {
  VECTOR3 n;
  if (TriangleNormal(v, &n) && ProjectsInside(p, v, n)) {
    const float h = vec::dot(n, vec::sub(p, v[0]));
    return h * h / vec::dot(n, n);
  }
  return std::min(PointSegmentDist2(p, v[0], v[1]),
                  std::min(PointSegmentDist2(p, v[1], v[2]), PointSegmentDist2(p, v[2], v[0])));
}

inline float PointTriangleDist2(const VECTOR3& p, const VECTOR3 v[3]) {
  return PointTriangleDist2Rows(p, simd::setr(v[0].x, v[0].y, v[0].z, 0.0f), simd::setr(v[1].x, v[1].y, v[1].z, 0.0f),
                                simd::setr(v[2].x, v[2].y, v[2].z, 0.0f));
}

// Squared distance between the segments p1 - q1 and p2 - q2.
inline float SegmentSegmentDist2(const VECTOR3& p1, const VECTOR3& q1, const VECTOR3& p2, const VECTOR3& q2) {
  const VECTOR3 d1 = vec::sub(q1, p1);
  const VECTOR3 d2 = vec::sub(q2, p2);
  const VECTOR3 r = vec::sub(p1, p2);
  const float a = vec::dot(d1, d1);
  const float e = vec::dot(d2, d2);
  const float f = vec::dot(d2, r);
  float s = 0, t = 0;
  if (a <= 0 && e <= 0) {
    return vec::dot(r, r);
  }
  if (a <= 0) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = vec::dot(d1, r);
    if (e <= 0) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = vec::dot(d1, d2);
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
  const VECTOR3 d = vec::sub(vec::add(p1, vec::scale(d1, s)), vec::add(p2, vec::scale(d2, t)));
  return vec::dot(d, d);
}

// Squared distance between the segment a - b and a triangle.
inline float SegmentTriangleDist2(const VECTOR3& a, const VECTOR3& b, const VECTOR3 v[3]) {
  VECTOR3 n;
  if (TriangleNormal(v, &n)) {
    const float da = vec::dot(n, vec::sub(a, v[0]));
    const float db = vec::dot(n, vec::sub(b, v[0]));
    if (((da <= 0 && db >= 0) || (da >= 0 && db <= 0)) && da != db) {
      const VECTOR3 q = vec::add(a, vec::scale(vec::sub(b, a), da / (da - db)));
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
    const float a = vec::component(v[0], k), b = vec::component(v[1], k), c = vec::component(v[2], k);
    if (std::min(a, std::min(b, c)) > vec::component(h, k) || std::max(a, std::max(b, c)) < -vec::component(h, k)) {
      return false;
    }
  }
  const VECTOR3 e[3] = {vec::sub(v[1], v[0]), vec::sub(v[2], v[1]), vec::sub(v[0], v[2])};
  const VECTOR3 n = vec::cross(e[0], e[1]);
  const float rn = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
  if (std::fabs(vec::dot(n, v[0])) > rn) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    // Box axis x cross e, y cross e, z cross e.
    const VECTOR3 axes[3] = {{0, -e[k].z, e[k].y}, {e[k].z, 0, -e[k].x}, {-e[k].y, e[k].x, 0}};
    for (const VECTOR3& ax : axes) {
      const float p0 = vec::dot(ax, v[0]), p1 = vec::dot(ax, v[1]), p2 = vec::dot(ax, v[2]);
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
  const float a0 = vec::dot(axis, a[0]), a1 = vec::dot(axis, a[1]), a2 = vec::dot(axis, a[2]);
  const float b0 = vec::dot(axis, b[0]), b1 = vec::dot(axis, b[1]), b2 = vec::dot(axis, b[2]);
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
  const VECTOR3 a[3] = {vec::sub(a_in[0], o), vec::sub(a_in[1], o), vec::sub(a_in[2], o)};
  const VECTOR3 b[3] = {vec::sub(b_in[0], o), vec::sub(b_in[1], o), vec::sub(b_in[2], o)};
  const VECTOR3 ea[3] = {vec::sub(a[1], a[0]), vec::sub(a[2], a[1]), vec::sub(a[0], a[2])};
  const VECTOR3 eb[3] = {vec::sub(b[1], b[0]), vec::sub(b[2], b[1]), vec::sub(b[0], b[2])};
  const VECTOR3 na = vec::cross(ea[0], ea[1]);
  const VECTOR3 nb = vec::cross(eb[0], eb[1]);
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
      if (SeparatedOn(vec::cross(ea[i], eb[j]), a, b)) {
        return false;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (SeparatedOn(vec::cross(na, ea[i]), a, b) || SeparatedOn(vec::cross(nb, eb[i]), a, b) ||
        SeparatedOn(vec::cross(na, eb[i]), a, b) || SeparatedOn(vec::cross(nb, ea[i]), a, b)) {
      return false;
    }
  }
  return true;
}

// Ray (unit direction d) against a triangle, from either side unless culling:
// the distance t in 0..t_max and the barycentric u, v of the hit. A ray in
// the triangle's plane misses it.
inline bool RayTriangle(const VECTOR3& o, const VECTOR3& d, const VECTOR3 v[3], bool culling, float t_max, float* t_out,
                        float* u_out, float* v_out) {
  const VECTOR3 e1 = vec::sub(v[1], v[0]);
  const VECTOR3 e2 = vec::sub(v[2], v[0]);
  const VECTOR3 p = vec::cross(d, e2);
  const float det = vec::dot(e1, p);
  // det is -d.(e1 x e2): positive when the ray meets the front side.
  const VECTOR3 n = vec::cross(e1, e2);
  const float nn = vec::dot(n, n);
  if (!(det * det > 1e-14f * nn) || (culling && det <= 0)) {
    return false;
  }
  const float inv = 1.0f / det;
  const VECTOR3 s = vec::sub(o, v[0]);
  const float u = vec::dot(s, p) * inv;
  if (u < 0 || u > 1) {
    return false;
  }
  const VECTOR3 q = vec::cross(s, e1);
  const float w = vec::dot(d, q) * inv;
  if (w < 0 || u + w > 1) {
    return false;
  }
  const float t = vec::dot(e2, q) * inv;
  if (t < 0 || t > t_max) {
    return false;
  }
  *t_out = t;
  *u_out = u;
  *v_out = w;
  return true;
}

}  // namespace zqv::aabb::detail
