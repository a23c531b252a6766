#include "phy/sphere_mesh_query.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include <emmintrin.h>

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/contact_math.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh_frame.h"
#include "phy/mesh.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace sphere_mesh_detail {

using contact_math::LargestAbs;
using contact_math::TangentBasis;
using contact_math::Unit;

// A parameter whose divisor is too small to divide by is 0.
inline float Ratio(float numer, float denom) { return denom > FLT_EPSILON ? numer / denom : 0.0f; }

// The helpers of the per-triangle loop are forced inline: called, they
// spill the loop's state at every triangle.

[[gnu::always_inline]] inline VECTOR3 RotateByMatrix(const c_matrix4& m, const VECTOR3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// A point transformed by m, with the columns in lanes: each lane sums its
// row's products in the same order, ((m0 x + m1 y) + m2 z) + m3. The
// fourth lane is left over.
[[gnu::always_inline]] inline __m128 TransformLanes(const c_matrix4& m, const VECTOR3& p) {
  const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]);
  const __m128 low = _mm_unpacklo_ps(r0, r1);   // m00 m10 m01 m11
  const __m128 high = _mm_unpackhi_ps(r0, r1);  // m02 m12 m03 m13
  const __m128 c0 = _mm_movelh_ps(low, r2);
  const __m128 c1 = _mm_shuffle_ps(low, r2, _MM_SHUFFLE(1, 1, 3, 2));
  const __m128 c2 = _mm_shuffle_ps(high, r2, _MM_SHUFFLE(2, 2, 1, 0));
  const __m128 c3 = _mm_shuffle_ps(high, r2, _MM_SHUFFLE(3, 3, 3, 2));
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y))),
                               _mm_mul_ps(c2, _mm_set1_ps(p.z))),
                    c3);
}

// TransformLanes of a point held in the first three lanes of p.
[[gnu::always_inline]] inline __m128 TransformLanes(const c_matrix4& m, __m128 p) {
  const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]);
  const __m128 low = _mm_unpacklo_ps(r0, r1);
  const __m128 high = _mm_unpackhi_ps(r0, r1);
  const __m128 c0 = _mm_movelh_ps(low, r2);
  const __m128 c1 = _mm_shuffle_ps(low, r2, _MM_SHUFFLE(1, 1, 3, 2));
  const __m128 c2 = _mm_shuffle_ps(high, r2, _MM_SHUFFLE(2, 2, 1, 0));
  const __m128 c3 = _mm_shuffle_ps(high, r2, _MM_SHUFFLE(3, 3, 3, 2));
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0))),
                                          _mm_mul_ps(c1, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)))),
                               _mm_mul_ps(c2, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)))),
                    c3);
}

// The columns TransformLanes forms from m's rows, stored.
inline void StoreColumns(const c_matrix4& m, float columns[4][4]) {
  const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]);
  const __m128 low = _mm_unpacklo_ps(r0, r1);
  const __m128 high = _mm_unpackhi_ps(r0, r1);
  _mm_store_ps(columns[0], _mm_movelh_ps(low, r2));
  _mm_store_ps(columns[1], _mm_shuffle_ps(low, r2, _MM_SHUFFLE(1, 1, 3, 2)));
  _mm_store_ps(columns[2], _mm_shuffle_ps(high, r2, _MM_SHUFFLE(2, 2, 1, 0)));
  _mm_store_ps(columns[3], _mm_shuffle_ps(high, r2, _MM_SHUFFLE(3, 3, 3, 2)));
}

// TransformLanes from stored columns: the same sums.
[[gnu::always_inline]] inline __m128 TransformByColumns(const float columns[4][4], __m128 p) {
  return _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(columns[0]), _mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0))),
                            _mm_mul_ps(_mm_load_ps(columns[1]), _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)))),
                 _mm_mul_ps(_mm_load_ps(columns[2]), _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)))),
      _mm_load_ps(columns[3]));
}

[[gnu::always_inline]] inline __m128 Lanes(const VECTOR3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }

[[gnu::always_inline]] inline void StoreLanes(VECTOR3& out, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), v);
  out.z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
}

// Array elements read in place, one component at a time, straight into
// registers.
[[gnu::always_inline]] inline uint32_t LoadIndex(const unsigned char* at) {
  uint32_t i;
  std::memcpy(&i, at, sizeof(i));
  return i;
}

[[gnu::always_inline]] inline VECTOR3 LoadVector(const unsigned char* at) {
  float c[3];
  std::memcpy(&c[0], at, 4);
  std::memcpy(&c[1], at + 4, 4);
  std::memcpy(&c[2], at + 8, 4);
  return {c[0], c[1], c[2]};
}

[[gnu::always_inline]] inline float Distance(const VECTOR3& a, const VECTOR3& b) {
  return contact_math::Length(sub(a, b));
}

[[gnu::always_inline]] inline float FullDistance2(float a, float b, float c, float d, float e, float f, float s, float t) {
  return s * (a * s + b * t + 2 * d) + t * (b * s + c * t + 2 * e) + f;
}

// The closest point of the triangle p0 + s e1 + t e2 to a centre already
// known to lie on its front side; see sphere_triangle_contact. D is
// p0 - centre; a, b, c and det come from the edges alone (TriangleTerms).
// d, e and f are D.e1, D.e2 and D.D.
[[gnu::always_inline]] inline bool ClosestFromDots(float radius, const VECTOR3& D, const VECTOR3& e1,
                                                   const VECTOR3& e2, float a, float b, float c, float det, float d,
                                                   float e, float f, float& depth, float& s_out, float& t_out,
                                                   int32_t& region) {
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
  const float dist = contact_math::Sqrt(std::fabs(sqr));
  if (dist <= radius) {
    depth = radius - dist;
    return true;
  }
  depth = 0;
  return false;
}

[[gnu::always_inline]] inline bool ClosestOnTriangle(float radius, const VECTOR3& D, const VECTOR3& e1,
                                                     const VECTOR3& e2, float a, float b, float c, float det,
                                                     float& depth, float& s_out, float& t_out, int32_t& region) {
  return ClosestFromDots(radius, D, e1, e2, a, b, c, det, dot(D, e1), dot(D, e2), dot(D, D), depth, s_out, t_out,
                         region);
}

[[gnu::always_inline]] inline void TriangleTerms(const VECTOR3& e1, const VECTOR3& e2, float& a, float& b, float& c,
                                                 float& det) {
  a = dot(e1, e1);
  b = dot(e1, e2);
  c = dot(e2, e2);
  det = std::fabs(a * c - b * b);
}

const surface_pair kDefaultPair;

static_assert(sizeof(c_triangle_entry) == 256);

// Normal and face normal, and the two tangents, are copied as blocks.
static_assert(offsetof(c_triangle_entry, face_unit) == offsetof(c_triangle_entry, world_normal) + 12 &&
              offsetof(c_triangle_entry, tangent2) == offsetof(c_triangle_entry, tangent1) + 12);
static_assert(offsetof(c_contact, face_normal) == offsetof(c_contact, normal) + 12 &&
              offsetof(c_contact, tangent2) == offsetof(c_contact, tangent1) + 12);

// PointOf reads a fourth float past each corner.
static_assert(offsetof(c_triangle_entry, p1) == offsetof(c_triangle_entry, p0) + 12 &&
              offsetof(c_triangle_entry, p2) == offsetof(c_triangle_entry, p1) + 12 &&
              offsetof(c_triangle_entry, e1) == offsetof(c_triangle_entry, p2) + 12);

}  // namespace sphere_mesh_detail

bool sphere_triangle_contact(const float sphere[4], const float tri[9], float& depth, float& s, float& t,
                             int32_t& region) {
  region = -1;
  const VECTOR3 centre{sphere[0], sphere[1], sphere[2]};
  const VECTOR3 p0{tri[0], tri[1], tri[2]};
  const VECTOR3 e1 = sub({tri[3], tri[4], tri[5]}, p0);
  const VECTOR3 e2 = sub({tri[6], tri[7], tri[8]}, p0);
  const VECTOR3 n = sphere_mesh_detail::Unit(cross(e1, e2));
  if (dot(n, sub(centre, p0)) < 0.0f) return false;
  float a, b, c, det;
  sphere_mesh_detail::TriangleTerms(e1, e2, a, b, c, det);
  return sphere_mesh_detail::ClosestOnTriangle(sphere[3], sub(p0, centre), e1, e2, a, b, c, det, depth, s, t,
                                               region);
}

namespace sphere_mesh_detail {

template <class Record>
void MergeTouch(std::vector<Record>& records, const Record& c) {
  const bool c_interior = c.interior_flag == 0;
  for (Record& e : records) {
    // Neighbours share an edge: two of the nine corner pairs match,
    // whatever order each triangle lists its corners in.
    int shared = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) shared += c.face_vertices[i] == e.face_vertices[j] ? 1 : 0;
    }
    const float near1 = Distance(e.offset1, c.offset1);
    const float near2 = Distance(e.offset2, c.offset2);
    bool matched = shared > 1;
    if (!matched) {
      matched = near1 < 0.1f && near2 < 0.1f && Distance(e.face_normal, c.face_normal) < 0.01f;
    }
    // An interior touch and an edge touch close together are one touch,
    // whichever comes first: the interior one wins.
    if (!matched) matched = (c_interior != (e.interior_flag == 0)) && near1 < 0.5f && near2 < 0.5f;
    if (!matched) continue;
    const bool e_interior = e.interior_flag == 0;
    if (c_interior && e_interior) break;  // both stay
    if (c_interior) {
      const float depth = std::fmin(c.depth, e.depth);
      e = c;
      e.depth = depth;
      return;
    }
    if (!e_interior) {
      e.offset1 = scale(add(e.offset1, c.offset1), 0.5f);
      e.offset2 = scale(add(e.offset2, c.offset2), 0.5f);
      e.depth = std::fmin(e.depth, c.depth);
      e.normal = add(e.normal, c.normal);  // normalised in the final pass
    }
    return;  // absorbed, or dropped beside an interior touch
  }
  if (records.size() == records.capacity()) records.reserve(records.empty() ? 8 : records.size() * 2);
  records.push_back(c);
}

// A blank record at the end of v, for the caller to fill in.
template <class T>
[[gnu::always_inline]] inline T& AppendBlank(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.empty() ? 8 : v.size() * 2);
  return v.emplace_back();
}

template <class T>
[[gnu::always_inline]] inline void PushKeepingCapacity(std::vector<T>& v, const T& value) {
  if (v.size() == v.capacity()) v.reserve(v.empty() ? 8 : v.size() * 2);
  v.push_back(value);
}

// A triangle's corner ids in the first three lanes.
[[gnu::always_inline]] inline __m128i CornerLanes(const int32_t a[3]) { return _mm_setr_epi32(a[0], a[1], a[2], a[2]); }

// Neighbours share an edge: two or more of the nine corner pairs of a and b
// match (a counted as CornerLanes gives it). One bit per matching pair.
[[gnu::always_inline]] inline bool SharesEdge(__m128i a, const int32_t b[3]) {
  const int m0 = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_set1_epi32(b[0])))) & 7;
  const int m1 = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_set1_epi32(b[1])))) & 7;
  const int m2 = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_set1_epi32(b[2])))) & 7;
  const int pairs = m0 | (m1 << 3) | (m2 << 6);
  return (pairs & (pairs - 1)) != 0;
}

// What the contact making needs of the sphere, the mesh and their bodies:
// the mesh's world matrix and the bodies' positions, read in place (none
// changes while contacts are made; a copy costs more than it saves).
struct c_touch_frame {
  const c_matrix4& world;
  const VECTOR3& sphere_position;
  const VECTOR3& mesh_position;

  // The contact point in the world, relative to each body.
  [[gnu::always_inline]] void offsets(const VECTOR3& point, VECTOR3& offset1, VECTOR3& offset2) const {
    const __m128 at = TransformLanes(world, point);
    StoreLanes(offset1, _mm_sub_ps(at, Lanes(sphere_position)));
    StoreLanes(offset2, _mm_sub_ps(at, Lanes(mesh_position)));
  }
  [[gnu::always_inline]] VECTOR3 world_normal(const VECTOR3& n) const { return RotateByMatrix(world, Unit(n)); }
};

// Folds an edge or corner touch into the records: the interior touches,
// then the edge touches kept so far. Matches as MergeTouch does for an edge
// candidate; its world point and normal are made only when read. Its
// leaning normal is made only once no interior touch has dropped it: a
// touch whose normal is too short to use is left out, and a dropped one
// leaves nothing behind either way.
inline void MergeEdgeTouch(std::vector<c_interior_touch>& interior, std::vector<c_mesh_touch>& records,
                           c_edge_touch& c, const c_touch_frame& frame, const VECTOR3& centre, float w,
                           float w_rest) {
  const __m128i corners = CornerLanes(c.face_vertices);
  // Beside an interior touch (near enough for the coinciding test is near
  // enough for this one): dropped. The shared edge, the usual case, is
  // looked for first; either way the touch is dropped.
  for (const c_interior_touch& e : interior) {
    if (SharesEdge(corners, e.face_vertices)) return;
  }
  VECTOR3 offset1{}, offset2{};
  bool have_offsets = false;
  auto make_offsets = [&]() {
    if (!have_offsets) {
      frame.offsets(c.point, offset1, offset2);
      have_offsets = true;
    }
  };
  auto near = [&](const VECTOR3& e_offset1, const VECTOR3& e_offset2, float limit) {
    make_offsets();
    return Distance(e_offset1, offset1) < limit && Distance(e_offset2, offset2) < limit;
  };
  for (c_interior_touch& e : interior) {
    if (!e.have_offsets) {
      frame.offsets(e.point, e.offset1, e.offset2);
      e.have_offsets = true;
    }
    if (near(e.offset1, e.offset2, 0.5f)) return;
  }
  // Too short a normal: the touch is left out.
  c.normal = add(scale(c.face_normal, w), scale(Unit(sub(c.point, centre)), w_rest));
  if (LargestAbs(c.normal) <= FLT_EPSILON) return;
  for (c_mesh_touch& e : records) {
    // Beside an edge touch: a neighbour, or the same touch again.
    if (!SharesEdge(corners, e.face_vertices) &&
        !(near(e.offset1, e.offset2, 0.1f) && Distance(e.face_normal, c.face_normal) < 0.01f)) {
      continue;
    }
    make_offsets();
    e.offset1 = scale(add(e.offset1, offset1), 0.5f);
    e.offset2 = scale(add(e.offset2, offset2), 0.5f);
    e.depth = std::fmin(e.depth, c.depth);
    e.normal = add(e.normal, frame.world_normal(c.normal));  // normalised in the final pass
    return;
  }
  make_offsets();
  PushKeepingCapacity(records, c_mesh_touch{{c.face_vertices[0], c.face_vertices[1], c.face_vertices[2]},
                                            c.depth,
                                            offset1,
                                            offset2,
                                            frame.world_normal(c.normal),
                                            c.face_normal});
}

// Slots of the triangle table: a power of two, many times the triangles
// all balls touch in one step. Neighbouring triangles of a grid lie a row
// length apart in index, so the index is scattered (Fibonacci hashing).
inline constexpr uint32_t kTriangleSlotBits = 10;
inline constexpr uint32_t kTriangleSlots = 1u << kTriangleSlotBits;

inline uint32_t TriangleSlot(uint64_t build, uint32_t triangle) {
  const auto key = triangle ^ static_cast<uint32_t>(build * 0x9E3779B97F4A7C15ull >> 32);
  return (key * 0x9E3779B1u) >> (32 - kTriangleSlotBits);
}

// p0 (1 - s - t) + p1 s + p2 t, in the lanes of one register: each lane
// sums its three products in the same order. The loads read one float past
// each corner, which the entry holds (p1, p2, then e1).
[[gnu::always_inline]] inline __m128 PointOf(const c_triangle_entry& T, float s, float t) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&T.p0.x), _mm_set1_ps(1.0f - s - t)),
                               _mm_mul_ps(_mm_loadu_ps(&T.p1.x), _mm_set1_ps(s))),
                    _mm_mul_ps(_mm_loadu_ps(&T.p2.x), _mm_set1_ps(t)));
}

// A body's position in the first three lanes; the fourth is read from the
// orientation declared after it, inside the body.
[[gnu::always_inline]] inline __m128 PositionLanes(const c_body& body) { return _mm_loadu_ps(&body.position.x); }

[[gnu::always_inline]] inline void CopyIds(int32_t out[3], const int32_t ids[3]) {
  out[0] = ids[0];
  out[1] = ids[1];
  out[2] = ids[2];
}

// Reads triangle tri from the arrays and works out its terms.
[[gnu::noinline]] void FillTriangle(c_triangle_entry& entry, uint64_t build, uint32_t tri,
                                    const aabb::MeshInterface& arrays) {
  const auto* triangles = static_cast<const unsigned char*>(arrays.GetTriangles());
  const auto* vertices = static_cast<const unsigned char*>(arrays.GetVertices());
  const size_t vertex_stride = arrays.GetVertexStride();
  const unsigned char* row = triangles + tri * arrays.GetTriangleStride();
  const uint32_t corners[3] = {LoadIndex(row), LoadIndex(row + 4), LoadIndex(row + 8)};
  for (int k = 0; k < 3; ++k) entry.ids[k] = static_cast<int32_t>(corners[k]);
  entry.p0 = LoadVector(vertices + corners[0] * vertex_stride);
  entry.p1 = LoadVector(vertices + corners[1] * vertex_stride);
  entry.p2 = LoadVector(vertices + corners[2] * vertex_stride);
  entry.e1 = sub(entry.p1, entry.p0);
  entry.e2 = sub(entry.p2, entry.p0);
  // The normal of sphere_triangle_contact's front-side test, and the back
  // normal, normalised by the same length.
  const VECTOR3 front = cross(entry.e1, entry.e2);
  const float len = std::sqrt(front.x * front.x + front.y * front.y + front.z * front.z);
  const bool flat = len <= FLT_EPSILON;
  entry.up = flat ? VECTOR3{1.0f, 0.0f, 0.0f} : VECTOR3{front.x / len, front.y / len, front.z / len};
  const VECTOR3 face = scale(front, -1.0f);
  entry.face_unit = flat ? VECTOR3{1.0f, 0.0f, 0.0f} : VECTOR3{face.x / len, face.y / len, face.z / len};
  entry.no_face = LargestAbs(face) <= FLT_EPSILON;
  TriangleTerms(entry.e1, entry.e2, entry.a, entry.b, entry.c, entry.det);
  const VECTOR3 lanes[3] = {entry.up, entry.e1, entry.e2};
  for (int k = 0; k < 3; ++k) {
    entry.rows[0][k] = lanes[k].x;
    entry.rows[1][k] = lanes[k].y;
    entry.rows[2][k] = lanes[k].z;
  }
  entry.build = build;
  entry.triangle = tri;
  entry.frame = 0;
}

// select_dedicated_collider for the pair, reading the wrapper fields of a
// sphere and a mesh directly (the usual kinds here).
[[gnu::always_inline]] inline i_collider* SelectCollider(const i_geom* a, const i_geom* b) {
  auto own = [](const i_geom* g) -> i_collider* {
    if (g == nullptr) return nullptr;
    const uint32_t kind = geom_kind_of(g->type);
    if (kind == geom_kind_sphere) return static_cast<const c_geom_sphere*>(g)->collider;
    if (kind == geom_kind_mesh) return static_cast<const c_geom_mesh*>(g)->collider;
    return dedicated_collider(g);
  };
  i_collider* first = own(a);
  if (first != nullptr && first->kind == collider_kind_sphere && first->partner == b) return first;
  i_collider* second = own(b);
  if (second != nullptr && second->kind == collider_kind_sphere && second->partner == a) return second;
  return nullptr;
}

}  // namespace sphere_mesh_detail

void merge_mesh_contact(std::vector<c_contact>& records, const c_contact& c) {
  sphere_mesh_detail::MergeTouch(records, c);
}

// --- the query ---

c_sphere_mesh_query::c_sphere_mesh_query() : m_triangles(sphere_mesh_detail::kTriangleSlots) {}

bool c_sphere_mesh_query::collide(i_geom* sphere_geom, i_geom* mesh_geom, bool make_contacts) {
  collider = nullptr;
  auto* sphere = static_cast<c_geom_sphere*>(sphere_geom);
  auto* mesh = static_cast<c_geom_mesh*>(mesh_geom);
  auto* wrapper = static_cast<c_collider_mesh_sphere*>(sphere_mesh_detail::SelectCollider(sphere, mesh));
  if (wrapper == nullptr) {
    c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh->handler;
    if (handler != nullptr) wrapper = handler->default_mesh_sphere;
  }
  // Without a wrapper the test cannot run; nothing is kept, so another
  // pair's status is never read as this one's.
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;
  wrapper->apply_settings();
  if (mesh->get_mesh() == nullptr) return false;

  // The sphere's pose brought up to date; its position is followed by its
  // world matrix, so it is read four floats at a time.
  const VECTOR3& centre = sphere->get_position();
  const float radius = sphere->get_radius();
  const c_matrix4& world = mesh->get_world_matrix();
  // The wrapper's collide, with the pose and matrix already at hand.
  const bool result = wrapper->collider.CollideLocal(wrapper->cache, sphere_in_rigid_frame(world, centre, radius),
                                                     mesh->get_mesh()->model);

  geom2 = mesh;
  test_ran = result;
  geom1 = sphere;
  // The pose and matrix just brought up to date are handed on as they are;
  // the checks are build_contacts' own.
  if (result && make_contacts && wrapper->get_contact_status() && !wrapper->get_touched().empty()) {
    c_body* sphere_body = sphere->get_body();
    c_body* mesh_body = mesh->get_body();
    if (sphere_body != nullptr && mesh_body != nullptr && !sphere->sensor && !mesh->sensor &&
        sphere_body->world != nullptr) {
      this->make_contacts(world, centre, radius, sphere_body, mesh_body);
    }
  }
  return result;
}

bool c_sphere_mesh_query::get_contact_status() { return collider != nullptr && collider->get_contact_status(); }

int32_t c_sphere_mesh_query::get_num_contacts() { return build_contacts(nullptr, nullptr); }

int32_t c_sphere_mesh_query::build_contacts(const c_matrix4* current_world, const c_sphere_shape* current_sphere) {
  if (collider == nullptr || !test_ran || !collider->get_contact_status()) return 0;
  const std::vector<uint32_t>& touched = collider->get_touched();
  if (touched.empty()) return 0;
  const int32_t count = static_cast<int32_t>(touched.size());

  auto* sphere = static_cast<c_geom_sphere*>(geom1);
  auto* mesh_geom = static_cast<c_geom_mesh*>(geom2);
  c_body* sphere_body = sphere->get_body();
  c_body* mesh_body = mesh_geom->get_body();
  // A sphere without a body is a probe: it hears of hits, makes no contacts.
  if (sphere_body == nullptr || mesh_body == nullptr) return count;
  if (sphere->sensor || mesh_geom->sensor) return 0;
  // No world to hand contacts to, or the mesh data was taken since the test.
  if (sphere_body->world == nullptr || mesh_geom->get_mesh() == nullptr) return count;

  const c_matrix4& world = current_world != nullptr ? *current_world : mesh_geom->get_world_matrix();
  const c_sphere_shape shape = current_sphere != nullptr ? *current_sphere : sphere->get_sphere();
  make_contacts(world, shape.centre, shape.radius, sphere_body, mesh_body);
  return count;
}

const sphere_mesh_detail::c_frame_slot& c_sphere_mesh_query::frame_slot(const i_geom* mesh, const c_matrix4& world) {
  using sphere_mesh_detail::c_frame_slot;
  c_frame_slot& slot = m_frames[(reinterpret_cast<uintptr_t>(mesh) * 0x9E3779B97F4A7C15ull) >> 60];
  const __m128i same = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&slot.rows[0])),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(&world.m[0][0]))),
                    _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&slot.rows[4])),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(&world.m[1][0])))),
      _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&slot.rows[8])),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(&world.m[2][0]))));
  if (slot.id != 0 && _mm_movemask_epi8(same) == 0xFFFF) return slot;
  std::memcpy(&slot.rows[0], &world.m[0][0], 4 * sizeof(float));
  std::memcpy(&slot.rows[4], &world.m[1][0], 4 * sizeof(float));
  std::memcpy(&slot.rows[8], &world.m[2][0], 4 * sizeof(float));
  sphere_mesh_detail::StoreColumns(world, slot.columns);
  slot.id = ++m_last_frame;
  return slot;
}

void c_sphere_mesh_query::make_contacts(const c_matrix4& world, const VECTOR3& sphere_centre, float radius,
                                        c_body* sphere_body, c_body* mesh_body) {
  using namespace sphere_mesh_detail;
  auto* sphere = static_cast<c_geom_sphere*>(geom1);
  auto* mesh_geom = static_cast<c_geom_mesh*>(geom2);
  const std::vector<uint32_t>& touched = collider->get_touched();

  const c_touch_frame frame{world, sphere_body->position, mesh_body->position};
  const c_matrix4& inverse = mesh_geom->get_inverse_world_matrix();
  // The centre in the mesh's frame; its fourth lane is never read.
  const __m128 centre_lanes = TransformLanes(inverse, _mm_loadu_ps(&sphere_centre.x));

  // The triangles come from the arrays the tree was built on, through the
  // table of recently touched ones.
  const c_mesh& mesh = *mesh_geom->get_mesh();
  const aabb::MeshInterface& arrays = mesh.mesh_interface;
  const uint64_t build = mesh.model.GetBuildId();
  // Looked up at the first interior touch.
  const c_frame_slot* slot = nullptr;

  // A still or kinematic surface keeps only the touches the ball moves
  // toward or rests on. Judged after merging: an edge touch hidden by the
  // face beside it must not come back when the ball lifts off that face.
  // Too slow a relative motion has no direction: such touches all stay.
  const VECTOR3 relative = sub(sphere_body->linear_velocity, mesh_body->linear_velocity);
  const bool judge_motion = mesh_body->dynamic == 0 && contact_math::Length(relative) > kMeshContactRestSpeed;
  // Unjudged, the motion is zero: its dot with any normal is a zero or a
  // NaN, never below 0, so the touch stays without a test of its own.
  const VECTOR3 motion = judge_motion ? Unit(relative) : VECTOR3{};
  c_dynamic_system& target = *sphere_body->world;
  // The model of this test's contacts: the fields they all share are
  // written once, before the first contact (most tests make none); the
  // rest per touch, in the placed copy (interior touches) or here (edge
  // touches). Those this query never writes (bounds, rows, flags) keep the
  // defaults the record was made with.
  c_contact& c = m_contact;
  bool model_ready = false;
  auto ready_model = [&]() {
    if (model_ready) return;
    const c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh_geom->handler;
    const surface_pair& pair =
        handler != nullptr ? handler->get_surface_pair(sphere->material, mesh_geom->material) : kDefaultPair;
    c.body1 = sphere_body;
    c.geom1 = sphere;
    c.body2 = mesh_body;
    c.geom2 = mesh_geom;
    c.friction = pair.friction;
    c.anisotropy = pair.anisotropy;
    c.restitution = pair.restitution;
    model_ready = true;
  };

  // Interior touches never merge with one another, and merging never
  // changes them: each becomes its contact as it comes, ahead of the edge
  // touches. Edge and corner touches are folded in after them, so one
  // beside an interior touch is dropped whatever the triangle order.
  m_interior.clear();
  m_raw.clear();
  // The face normal in the world and its tangents, made current for this
  // test's world matrix.
  auto refresh_face = [&](c_triangle_entry& T) {
    if (slot == nullptr) slot = &frame_slot(mesh_geom, world);
    if (T.frame != slot->id) {
      T.world_normal = Unit(RotateByMatrix(frame.world, T.face_unit));
      TangentBasis(T.world_normal, T.tangent1, T.tangent2);
      T.frame = slot->id;
    }
  };
  // One triangle; lone is fixed per instance, so a lone touch runs its
  // own copy with the merging bookkeeping left out.
  auto visit = [&](const uint32_t tri, auto lone_tag) {
    constexpr bool lone = decltype(lone_tag)::value;
    c_triangle_entry& T = m_triangles[TriangleSlot(build, tri)];
    // Build 0 (no tree) is the empty tag: never trusted.
    if (T.build != build || T.triangle != tri || build == 0) FillTriangle(T, build, tri, arrays);

    // Behind the front side: up . (centre - p0) < 0. p0 - centre is its
    // exact negation, and so is every product and sum made from it.
    // The lanes of the rows hold up, e1 and e2: one pass makes up.D, D.e1
    // and D.e2, each summed x, y, z in order.
    const __m128 Dv = _mm_sub_ps(_mm_loadu_ps(&T.p0.x), centre_lanes);
    const __m128 dots = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(T.rows[0]), _mm_shuffle_ps(Dv, Dv, _MM_SHUFFLE(0, 0, 0, 0))),
                   _mm_mul_ps(_mm_load_ps(T.rows[1]), _mm_shuffle_ps(Dv, Dv, _MM_SHUFFLE(1, 1, 1, 1)))),
        _mm_mul_ps(_mm_load_ps(T.rows[2]), _mm_shuffle_ps(Dv, Dv, _MM_SHUFFLE(2, 2, 2, 2))));
    if (_mm_cvtss_f32(dots) > 0.0f) return;
    float lanes[4];
    _mm_storeu_ps(lanes, Dv);
    const VECTOR3 D{lanes[0], lanes[1], lanes[2]};
    _mm_storeu_ps(lanes, dots);
    if (lone) {
      // A lone triangle's interior touch is kept for nothing but its
      // contact: one that would make none is dropped before its closest
      // point is worked out. Interior: region 0 of ClosestFromDots.
      const float s0 = T.b * lanes[2] - T.c * lanes[1];
      const float t0 = T.b * lanes[1] - T.a * lanes[2];
      if (s0 + t0 <= T.det && !(s0 < 0) && !(t0 < 0)) {
        if (T.no_face) return;
        refresh_face(T);
        if (dot(motion, T.world_normal) < 0.0f) return;
      }
    }
    float depth = 0, s = 0, t = 0;
    int32_t region = -1;
    if (!ClosestFromDots(radius, D, T.e1, T.e2, T.a, T.b, T.c, T.det, lanes[1], lanes[2], dot(D, D), depth, s, t,
                         region)) {
      return;
    }

    const __m128 point = PointOf(T, s, t);
    if (region != 0) {
      // Merging drops a touch sharing an edge with an interior one: one
      // already found drops it here.
      const __m128i corners = CornerLanes(T.ids);
      bool beside = false;
      for (const c_interior_touch& e : m_interior) beside = beside || SharesEdge(corners, e.face_vertices);
      if (beside) return;
      c_edge_touch& k = AppendBlank(m_raw);
      CopyIds(k.face_vertices, T.ids);
      k.depth = depth;
      StoreLanes(k.point, point);
      k.face_normal = T.face_unit;
      return;
    }
    // Kept for merging whether or not it makes a contact (unless it is the
    // only touch, with nothing to merge, and judged above); its offsets are
    // made here only for a contact, else when merging reads them.
    c_interior_touch* k = nullptr;
    if (!lone) {
      if (T.no_face) return;
      refresh_face(T);
      k = &AppendBlank(m_interior);
      CopyIds(k->face_vertices, T.ids);
      StoreLanes(k->point, point);
      k->have_offsets = false;
      if (dot(motion, T.world_normal) < 0.0f) return;
    }
    const __m128 at = TransformByColumns(slot->columns, point);
    const __m128 offset1 = _mm_sub_ps(at, PositionLanes(*sphere_body));
    const __m128 offset2 = _mm_sub_ps(at, PositionLanes(*mesh_body));
    if (k != nullptr) {
      k->have_offsets = true;
      StoreLanes(k->offset1, offset1);
      StoreLanes(k->offset2, offset2);
    }
    ready_model();
    c_contact& placed = target.place_contact(c);
    CopyIds(placed.face_vertices, T.ids);
    placed.interior_flag = 0;
    placed.depth = depth;
    StoreLanes(placed.offset1, offset1);
    StoreLanes(placed.offset2, offset2);
    std::memcpy(&placed.normal, &T.world_normal, 2 * sizeof(VECTOR3));
    std::memcpy(&placed.tangent1, &T.tangent1, 2 * sizeof(VECTOR3));
    target.contact_placed(placed);
  };
  if (touched.size() == 1) {
    visit(touched[0], std::true_type{});
  } else {
    for (const uint32_t tri : touched) visit(tri, std::false_type{});
  }
  if (m_raw.empty()) return;
  ready_model();

  VECTOR3 centre;
  StoreLanes(centre, centre_lanes);
  m_candidates.clear();
  // Edge normals lean by the restitution, read back from the model.
  const float w = c.restitution;
  const float w_rest = 1.0f - w;
  for (c_edge_touch& k : m_raw) MergeEdgeTouch(m_interior, m_candidates, k, frame, centre, w, w_rest);
  for (const c_mesh_touch& k : m_candidates) {
    const VECTOR3 n = Unit(k.normal);
    if (dot(motion, n) < 0.0f) continue;
    c.face_vertices[0] = k.face_vertices[0];
    c.face_vertices[1] = k.face_vertices[1];
    c.face_vertices[2] = k.face_vertices[2];
    c.interior_flag = 1;
    c.depth = k.depth;
    c.offset1 = k.offset1;
    c.offset2 = k.offset2;
    c.normal = n;
    c.face_normal = k.face_normal;
    TangentBasis(n, c.tangent1, c.tangent2);
    target.add_contact(c);
  }
}

// --- instance and dispatch ---

c_sphere_mesh_query& sphere_mesh_query() {
  static c_sphere_mesh_query query;
  return query;
}

// The whole test in one body: the dispatch calls this once per pair.
// Tried without gain: the motion test answered by the sign of the
// unnormalised dot when it is clear of rounding (the bound costs more than
// the unit it saves); the triangle tag check without its build-0 test (a
// tag no entry holds instead); the contact status handed back by the test
// itself; a lone edge touch made without the merging lists; skipping the
// beside-an-interior check in the lone copy. Each moved the register
// allocation of the triangle step for the worse. Nor did these pay: the
// lone interior touch's closest point worked out from the s and t of its
// interior check (the compiler already shares most of it); branch hints
// meant to have the lone contact's model copied in blocks rather than a
// word at a time (the copy stayed as it was).
[[gnu::flatten]] bool sphere_mesh_pair_test(i_geom* sphere, i_geom* mesh) {
  c_sphere_mesh_query& query = sphere_mesh_query();
  query.collide(sphere, mesh, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
