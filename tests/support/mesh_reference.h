// Brute-force references for the mesh and AABB-tree tests: distances and overlaps of
// triangles, segments, boxes and points computed in double precision by
// other means than the tree's own tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "math/vector.h"

namespace zqv {

namespace mesh_ref {

// How far a shape may grow or shrink before a borderline answer must agree.
inline constexpr double kEps = 1e-4;

struct D3 {
  double x, y, z;
};
inline D3 ToD(const VECTOR3& v) { return {v.x, v.y, v.z}; }
inline D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(D3 a) { return std::sqrt(Dot(a, a)); }

// Closest point on a triangle by its Voronoi regions.
inline D3 ClosestOnTriangle(D3 p, D3 a, D3 b, D3 c) {
  const D3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const D3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0 && d1 - d3 > 0) return a + ab * (d1 / (d1 - d3));
  const D3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0 && d2 - d6 > 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0 && (d4 - d3) + (d5 - d6) > 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double den = va + vb + vc;
  if (den <= 0) {  // flat triangle: nearest of its edges
    D3 best = a;
    double bd = 1e300;
    for (auto [s, e] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      const D3 d = e - s;
      const double l = Dot(d, d);
      const double t = l > 0 ? std::clamp(Dot(p - s, d) / l, 0.0, 1.0) : 0.0;
      const D3 q = s + d * t;
      if (Len(p - q) < bd) bd = Len(p - q), best = q;
    }
    return best;
  }
  return a + ab * (vb / den) + ac * (vc / den);
}

inline double PointTri(D3 p, const D3 t[3]) { return Len(p - ClosestOnTriangle(p, t[0], t[1], t[2])); }

// Segment against segment by sampling-free minimisation of the quadratic.
inline double SegSeg(D3 p1, D3 q1, D3 p2, D3 q2) {
  const D3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  double best = 1e300;
  auto eval = [&](double s, double t) { best = std::min(best, Len((p1 + d1 * s) - (p2 + d2 * t))); };
  // Interior stationary point and every edge of the parameter square.
  const double den = a * e - b * b;
  if (den > 1e-18 * a * e) {
    const double s = (b * f - c * e) / den, t = (a * f - b * c) / den;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) eval(s, t);
  }
  for (double s : {0.0, 1.0}) eval(s, e > 0 ? std::clamp((b * s + f) / e, 0.0, 1.0) : 0.0);
  for (double t : {0.0, 1.0}) eval(a > 0 ? std::clamp((b * t - c) / a, 0.0, 1.0) : 0.0, t);
  return best;
}

inline double SegTri(D3 a, D3 b, const D3 t[3]) {
  const D3 n = Cross(t[1] - t[0], t[2] - t[0]);
  const double da = Dot(n, a - t[0]), db = Dot(n, b - t[0]);
  if (Dot(n, n) > 0 && da * db < 0) {
    const D3 q = a + (b - a) * (da / (da - db));
    if (PointTri(q, t) < 1e-12) return 0;
  }
  double d = std::min(PointTri(a, t), PointTri(b, t));
  for (int k = 0; k < 3; ++k) d = std::min(d, SegSeg(a, b, t[k], t[(k + 1) % 3]));
  return d;
}

// The part of a triangle inside a box (box frame, half extents h), by clipping.
inline bool BoxTriRef(const D3 tri[3], const D3& h) {
  std::vector<D3> poly(tri, tri + 3);
  for (int axis = 0; axis < 3; ++axis) {
    for (double sign : {1.0, -1.0}) {
      const double lim = axis == 0 ? h.x : axis == 1 ? h.y : h.z;
      std::vector<D3> out;
      for (size_t i = 0; i < poly.size(); ++i) {
        const D3 p = poly[i], q = poly[(i + 1) % poly.size()];
        const double cp = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        const double cq = axis == 0 ? q.x : axis == 1 ? q.y : q.z;
        const double dp = lim - sign * cp, dq = lim - sign * cq;  // inside when >= 0
        if (dp >= 0) out.push_back(p);
        if ((dp > 0 && dq < 0) || (dp < 0 && dq > 0)) out.push_back(p + (q - p) * (dp / (dp - dq)));
      }
      poly = out;
      if (poly.empty()) return false;
    }
  }
  return true;
}

inline double TriTri(const D3 a[3], const D3 b[3]) {
  double d = 1e300;
  for (int k = 0; k < 3; ++k) {
    d = std::min(d, SegTri(a[k], a[(k + 1) % 3], b));
    d = std::min(d, SegTri(b[k], b[(k + 1) % 3], a));
  }
  return d;
}

// Each corner moved kEps towards the centre.
inline void Shrink(const D3 in[3], D3 out[3]) {
  const D3 c = (in[0] + in[1] + in[2]) * (1.0 / 3);
  for (int k = 0; k < 3; ++k) {
    const double l = Len(c - in[k]);
    out[k] = l > kEps ? in[k] + (c - in[k]) * (kEps / l) : c;
  }
}

}  // namespace mesh_ref

}  // namespace zqv
