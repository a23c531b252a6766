#include "aabb/colliders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "aabb/primitives.h"
#include "math/simd.h"

namespace zqv::aabb {

using namespace detail;

namespace {

constexpr uint32_t kNone = 0xffffffffu;

// Box tests against tree nodes are widened by this much (relative to the
// coordinates in play) so that rounding never prunes a triangle that the exact
// test would accept.
constexpr float kSlack = 4e-6f;

// A rigid placement: the rows of the rotation and the translation.
struct Frame {
  VECTOR3 r[3];
  VECTOR3 t;

  static Frame From(const MATRIX4* m) {
    if (m == nullptr) {
      return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    }
    const float* a = m->m;
    return {{{a[0], a[1], a[2]}, {a[4], a[5], a[6]}, {a[8], a[9], a[10]}}, {a[12], a[13], a[14]}};
  }
  VECTOR3 ToLocalDir(const VECTOR3& d) const { return {vec::dot(d, r[0]), vec::dot(d, r[1]), vec::dot(d, r[2])}; }
  VECTOR3 ToLocalPoint(const VECTOR3& p) const { return ToLocalDir(vec::sub(p, t)); }
  VECTOR3 ToWorldDir(const VECTOR3& d) const {
    return vec::add(vec::add(vec::scale(r[0], d.x), vec::scale(r[1], d.y)), vec::scale(r[2], d.z));
  }
  VECTOR3 ToWorldPoint(const VECTOR3& p) const { return vec::add(ToWorldDir(p), t); }
};

float MaxAbs(const VECTOR3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

float ModelScale(const Model& model) { return model.GetScale(); }

VECTOR3 BoxCentre(const float* mn, const float* mx) {
  return {0.5f * (mn[0] + mx[0]), 0.5f * (mn[1] + mx[1]), 0.5f * (mn[2] + mx[2])};
}
VECTOR3 BoxHalf(const float* mn, const float* mx) {
  return {0.5f * (mx[0] - mn[0]), 0.5f * (mx[1] - mn[1]), 0.5f * (mx[2] - mn[2])};
}

// An axis-aligned box (centre ca, half extents ea) against a box with centre
// cb, unit axes b[3] and half extents eb, by the fifteen separating axes.
bool BoxesOverlap(const VECTOR3& ca, const VECTOR3& ea, const VECTOR3& cb, const VECTOR3 b[3], const VECTOR3& eb,
                  float slack) {
  const VECTOR3 t = vec::sub(cb, ca);
  for (int i = 0; i < 3; ++i) {
    const float rb = eb.x * std::fabs(vec::component(b[0], i)) + eb.y * std::fabs(vec::component(b[1], i)) +
                     eb.z * std::fabs(vec::component(b[2], i));
    if (std::fabs(vec::component(t, i)) > vec::component(ea, i) + rb + slack) {
      return false;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea.x * std::fabs(b[j].x) + ea.y * std::fabs(b[j].y) + ea.z * std::fabs(b[j].z);
    if (std::fabs(vec::dot(t, b[j])) > ra + vec::component(eb, j) + slack) {
      return false;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const VECTOR3& v = b[j];
    const VECTOR3 axes[3] = {{0, -v.z, v.y}, {v.z, 0, -v.x}, {-v.y, v.x, 0}};
    for (const VECTOR3& l : axes) {
      const float ra = ea.x * std::fabs(l.x) + ea.y * std::fabs(l.y) + ea.z * std::fabs(l.z);
      const float rb = eb.x * std::fabs(vec::dot(l, b[0])) + eb.y * std::fabs(vec::dot(l, b[1])) +
                       eb.z * std::fabs(vec::dot(l, b[2]));
      const float len = std::fabs(l.x) + std::fabs(l.y) + std::fabs(l.z);
      if (std::fabs(vec::dot(t, l)) > ra + rb + slack * len) {
        return false;
      }
    }
  }
  return true;
}

struct SphereShape {
  VECTOR3 c;
  float r2;
  float prune2;
  float grow;  // the radius plus the slack

  SphereShape(const VECTOR3& centre, float radius, float slack)
      : c(centre), r2(radius * radius), prune2((radius + slack) * (radius + slack)), grow(radius + slack) {}
  // Half the width of a cube around the centre that holds every box passing
  // Box: a box beyond a face of it is at least half - (rounding of c + half)
  // away along that axis alone, which squares, rounded, to more than prune2
  // (unless prune2 overflows: then every box passes). Only the tree's entry
  // grids want it.
  float Half() const { return prune2 <= 3.40282347e38f ? grow * 1.001f + MaxAbs(c) * 1e-6f : INFINITY; }
  bool Box(const float* mn, const float* mx) const {
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float v = vec::component(c, k);
      const float e = v < mn[k] ? mn[k] - v : (v > mx[k] ? v - mx[k] : 0.0f);
      d2 += e * e;
    }
    return d2 <= prune2;
  }
  bool Triangle(const VECTOR3 v[3]) const { return PointTriangleDist2(c, v) <= r2; }
};

struct OBBShape {
  OBB box;  // in the model's space
  float slack;

  bool Box(const float* mn, const float* mx) const {
    return BoxesOverlap(BoxCentre(mn, mx), BoxHalf(mn, mx), box.center, box.axis, box.extents, slack);
  }
  bool Triangle(const VECTOR3 v[3]) const {
    VECTOR3 local[3];
    for (int k = 0; k < 3; ++k) {
      const VECTOR3 d = vec::sub(v[k], box.center);
      local[k] = {vec::dot(d, box.axis[0]), vec::dot(d, box.axis[1]), vec::dot(d, box.axis[2])};
    }
    return TriangleBoxOverlap(local, box.extents);
  }
};

struct LSSShape {
  VECTOR3 a, b;
  float r2;
  float grow;  // radius plus slack: boxes are widened by it
  VECTOR3 d, inv;

  LSSShape(const VECTOR3& p0, const VECTOR3& p1, float radius, float slack)
      : a(p0), b(p1), r2(radius * radius), grow(radius + slack), d(vec::sub(p1, p0)) {
    inv = {d.x != 0 ? 1.0f / d.x : 0.0f, d.y != 0 ? 1.0f / d.y : 0.0f, d.z != 0 ? 1.0f / d.z : 0.0f};
  }
  // The segment against the box grown by the radius on every side.
  bool Box(const float* mn, const float* mx) const {
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
      const float lo = mn[k] - grow, hi = mx[k] + grow, o = vec::component(a, k);
      if (vec::component(d, k) == 0) {
        if (o < lo || o > hi) {
          return false;
        }
        continue;
      }
      float ta = (lo - o) * vec::component(inv, k), tb = (hi - o) * vec::component(inv, k);
      if (ta > tb) {
        std::swap(ta, tb);
      }
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1 + 1e-6f) {
        return false;
      }
    }
    return true;
  }
  bool Triangle(const VECTOR3 v[3]) const { return SegmentTriangleDist2(a, b, v) <= r2; }
};

template <class Shape>
bool TestOne(const Model& model, const Shape& shape, uint32_t id, bool primitive_tests) {
  VECTOR3 v[3];
  model.GetMeshInterface().GetTriangle(id, v);
  if (primitive_tests) {
    return shape.Triangle(v);
  }
  float mn[3], mx[3];
  for (int k = 0; k < 3; ++k) {
    mn[k] = std::min(vec::component(v[0], k), std::min(vec::component(v[1], k), vec::component(v[2], k)));
    mx[k] = std::max(vec::component(v[0], k), std::max(vec::component(v[1], k), vec::component(v[2], k)));
  }
  return shape.Box(mn, mx);
}

// Walks the tree with a volume, appending what it touches in the order found.
template <class Shape>
void Walk(const Model& model, const Shape& shape, bool primitive_tests, bool first_contact,
          std::vector<uint32_t>& stack, std::vector<uint32_t>& out) {
  if (model.GetNbTriangles() == 0) {
    return;
  }
  const AABBNode* nodes = model.GetNodes();
  const MeshInterface& mesh = model.GetMeshInterface();
  // Entries are slots (node * 2 + side) whose boxes the shape already meets;
  // the header's root slot is the start. A pop makes room for the two pushes
  // after it, so the stack never holds more than the depth plus one: sized
  // once, it is walked through a plain pointer the compiler keeps in a register.
  if (!shape.Box(nodes[0].min[0], nodes[0].max[0])) {
    return;
  }
  const size_t room = static_cast<size_t>(model.GetDepth()) + 2;
  if (stack.size() < room) {
    stack.resize(room);
  }
  uint32_t* const base = stack.data();
  uint32_t* top = base;
  *top++ = 0;
  while (top != base) {
    const uint32_t slot = *--top;
    const uint32_t child = nodes[slot >> 1].child[slot & 1];
    if ((child & kLeafBit) == 0) {
      const AABBNode& n = nodes[child];
      const bool right = shape.Box(n.min[1], n.max[1]);
      const bool left = shape.Box(n.min[0], n.max[0]);
      if (right) {
        *top++ = child * 2 + 1;
      }
      if (left) {
        *top++ = child * 2;
      }
      continue;
    }
    const uint32_t id = child & ~kLeafBit;
    if (primitive_tests) {
      VECTOR3 v[3];
      mesh.GetTriangle(id, v);
      if (!shape.Triangle(v)) {
        continue;
      }
    }
    out.push_back(id);
    if (first_contact) {
      return;
    }
  }
}

// The sphere against a quad node's children: bit i set when child i's box
// passes SphereShape::Box. The lanes get the same squares as Box: the
// centre clamped to the box, less the centre, is Box's gap along the axis
// (min - c below the box, the exact negative of c - max above it, zero
// within; a box is never inverted), and the squares are added in Box's order.
struct SphereQuad {
  simd::f4 cx, cy, cz, prune2;

  explicit SphereQuad(const SphereShape& s)
      : cx(simd::set1(s.c.x)), cy(simd::set1(s.c.y)), cz(simd::set1(s.c.z)), prune2(simd::set1(s.prune2)) {}
  // Unused slots hold inverted boxes (min FLT_MAX, max -FLT_MAX), whose gap
  // along an axis is FLT_MAX less the centre: with a finite prune2 the slack
  // keeps the centre far below that, so they never pass and their bits need
  // no mask; an infinite centre gives an infinite slack and prune2.
  template <bool kMasked = true, class Node>
  uint32_t Hits(const Node& n) const {
    using namespace simd;
    const auto gap = [&](int k, f4 c) { return sub(max(load(n.min[k]), min(c, load(n.max[k]))), c); };
    const f4 ex = gap(0, cx), ey = gap(1, cy), ez = gap(2, cz);
    const f4 d2 = dot3(ex, ey, ez, ex, ey, ez);
    const uint32_t hits = static_cast<uint32_t>(sign_mask(less_equal(d2, prune2)));
    return kMasked ? hits & ((1u << n.count) - 1) : hits;
  }
};

// Corner k of triangles ids[0..n), the last repeated up to four, as x, y and z
// across the lanes, and the normals' components k as n[k]: each corner row is
// loaded whole and the four are transposed.
void GatherTriangles(const AABBCornerRows* rows, const uint32_t* ids, size_t n, simd::f4 x[3], simd::f4 y[3],
                     simd::f4 z[3], simd::f4 nk[3]) {
  const AABBCornerRows* t[4];
  for (size_t j = 0; j < 4; ++j) {
    t[j] = rows + ids[j < n ? j : n - 1];
  }
  for (int k = 0; k < 3; ++k) {
    simd::f4 row[4];
    for (size_t j = 0; j < 4; ++j) {
      row[j] = simd::load(t[j]->corner[k]);
    }
    simd::transpose(row[0], row[1], row[2], row[3]);
    x[k] = row[0];
    y[k] = row[1];
    z[k] = row[2];
    nk[k] = row[3];
  }
}

// Keeps the listed triangles from first on that pass the exact test, in
// their order.
void SiftTriangles(const Model& model, const SphereShape& shape, std::vector<uint32_t>& out, size_t first) {
  uint32_t* kept = out.data() + first;
  const uint32_t* const end = out.data() + out.size();
  const AABBCornerRows* const rows = model.GetCornerRows();
  // Four triangles a test, the last group filled up with its last one; one
  // or two left over are cheaper tested one by one. Inlined in the walk, this
  // loop shares its registers: taking the leftovers' normals from the rows
  // too, or setting up the centre's lanes once before the loop, saved work
  // here but cost more in the node loop; kept out of line, it cost more still.
  for (const uint32_t* it = kept; it < end; it += 4) {
    const size_t n = std::min<size_t>(4, static_cast<size_t>(end - it));
    if (n <= 2) {
      for (size_t j = 0; j < n; ++j) {
        const AABBCornerRows& t = rows[it[j]];
        if (PointTriangleDist2Rows(shape.c, simd::load(t.corner[0]), simd::load(t.corner[1]),
                                   simd::load(t.corner[2])) <= shape.r2) {
          *kept++ = it[j];
        }
      }
      break;
    }
    simd::f4 x[3], y[3], z[3], nk[3];
    GatherTriangles(rows, it, n, x, y, z, nk);
    // The corners are read from memory from here on: held in registers they
    // would crowd out the test's working values and be spilled anyway.
    simd::keep_in_memory(x, y, z, nk);
    const simd::f4 d2 = PointTriangleDist2x4(shape.c, x, y, z, nk[0], nk[1], nk[2]);
    const uint32_t pass = static_cast<uint32_t>(simd::sign_mask(simd::less_equal(d2, simd::set1(shape.r2))));
    for (size_t j = 0; j < n; ++j) {
      if (pass & (1u << j)) {
        *kept++ = it[j];
      }
    }
  }
  out.resize(static_cast<size_t>(kept - out.data()));
}

// Model::GetEntryNode for the cube around the sphere. The lanes do the same
// arithmetic (max and min pick as CellOf's comparisons do), sum whole
// numbers below 2^24, and pick the first grid to try by the cube's nominal
// width: any grid tried answers rightly or not at all.
uint32_t EntryNode(const Model& model, const SphereShape& shape) {
  using namespace simd;
  const AABBEntryGrid* grid = model.GetEntryGrids();
  const AABBEntryGrid* const end = grid + model.GetNbEntryGrids();
  const float half = shape.Half();
  const float width = half + half;
  for (; grid != end && !(grid->reach * (kEntryBlock - 1) >= width); ++grid) {
  }
  if (grid == end) {
    return 0;
  }
  const f4 c = setr(shape.c.x, shape.c.y, shape.c.z, 0.0f);
  const f4 h = set1(half);
  const f4 lo = sub(c, h), hi = add(c, h);
  const f4 zeros = zero();
  for (; grid != end; ++grid) {
    const AABBEntryGrid& g = *grid;
    const f4 origin = load(g.origin), inv = load(g.inv), top = load(g.top);
    const auto cell = [&](f4 x) { return min(max(mul(sub(x, origin), inv), zeros), top); };
    const f4 a = truncate_to_int(cell(lo));
    const f4 b = truncate_to_int(cell(hi));
    if (sign_mask(greater_int(sub_int(b, a), bits1(kEntryBlock - 1))) != 0) {
      continue;
    }
    const f4 steps = mul(int_to_float(a), load(g.stride));
    const f4 sum = add(steps, high_halves(steps, steps));  // x + z, y + 0
    const float index = first(add_first(sum, shuffle<1>(sum, sum)));
    return model.GetEntryNodes()[g.first + static_cast<uint32_t>(index)];
  }
  return 0;
}

// A small model's walk: the boxes of each flat quad, then the exact test on
// the triangles whose boxes pass, from their kept terms. The quads hold the
// tree's triangles in ascending order, so the list comes out ascending.
// Inlined in CollideLocal, whose plain run holds little else.
// A triangle surely out of reach is passed over before the exact test (see
// TriangleSurelyFarther; margin is its margin for this sphere).
__attribute__((always_inline)) inline void FlatWalk(const Model& model, const SphereShape& shape, float radius,
                                                    float margin, bool primitive_tests, std::vector<uint32_t>& out) {
  const SphereQuad quad(shape);
  const AABBFlatQuad* const quads = model.GetFlatQuads();
  const uint32_t nb_quads = model.GetNbFlatQuads();
  // Each quad's touches, listed only once every test is done.
  uint32_t touches[kFlatMaxTriangles / 4];
  for (uint32_t k = 0; k < nb_quads; ++k) {
    const AABBFlatQuad* const q = quads + k;
    uint32_t& hits = touches[k];
    hits = quad.Hits(*q);
    if (hits == 0) {
      continue;
    }
    if (primitive_tests) {
      const simd::f4 px = simd::set1(shape.c.x), py = simd::set1(shape.c.y), pz = simd::set1(shape.c.z);
      for (uint32_t left = hits; left != 0; left &= left - 1) {
        const uint32_t i = static_cast<uint32_t>(__builtin_ctz(left));
        if (TriangleSurelyFarther(px, py, pz, q->outs[i], radius, margin) ||
            !(PointTriangleDist2Rows(shape.c, q->terms[i]) <= shape.r2)) {
          hits ^= 1u << i;
        }
      }
    }
  }
  for (uint32_t k = 0; k < nb_quads; ++k) {
    for (uint32_t hits = touches[k]; hits != 0; hits &= hits - 1) {
      out.push_back(quads[k].id[__builtin_ctz(hits)]);
    }
  }
}

// The sphere's walk, over the quad tree. It meets the leaves that the binary
// walk meets: a leaf's box passes only if every box above it does (they
// contain it, and the test grows with the box). What was tried on it is in
// PERFORMANCE.md.
void Walk(const Model& model, const SphereShape& shape, bool primitive_tests, bool first_contact,
          std::vector<uint32_t>& stack, std::vector<uint32_t>& out) {
  if (model.GetNbTriangles() == 0) {
    return;
  }
  const AABBQuadNode* nodes = model.GetQuadNodes();
  const MeshInterface& mesh = model.GetMeshInterface();
  const SphereQuad quad(shape);
  // A node's pop makes room for one of its four pushes: at most three more
  // entries per level.
  const size_t room = 3 * static_cast<size_t>(model.GetQuadDepth()) + 2;
  if (stack.size() < room) {
    stack.resize(room);
  }
  // The walk may start below the root, at a node over every leaf whose box
  // meets the cube around the sphere.
  const uint32_t entry = EntryNode(model, shape);
  if (entry == kNoEntry) {
    return;
  }
  uint32_t* const base = stack.data();
  uint32_t* top = base;
  *top++ = entry;
  if (first_contact) {
    // Entries are children whose boxes the sphere meets, the leaves among
    // them too, so that they are met in the binary walk's left-to-right order.
    while (top != base) {
      const uint32_t child = *--top;
      if ((child & kLeafBit) == 0) {
        const AABBQuadNode& n = nodes[child];
        // Last first, so that the first child is walked first.
        for (uint32_t hits = quad.Hits(n); hits != 0;) {
          const int i = 31 - __builtin_clz(hits);
          hits ^= 1u << i;
          *top++ = n.child[i];
        }
        continue;
      }
      const uint32_t id = child & ~kLeafBit;
      VECTOR3 v[3];
      mesh.GetTriangle(id, v);
      if (!primitive_tests || shape.Triangle(v)) {
        out.push_back(id);
        return;
      }
    }
    return;
  }
  // Every touch is wanted, in any order: the walk lists the triangles whose
  // boxes the sphere meets, then the exact test sifts the list in place.
  const size_t first = out.size();
  const auto walk = [&](auto masked) {
    while (top != base) {
      const AABBQuadNode& n = nodes[*--top];
      for (uint32_t hits = quad.template Hits<decltype(masked)::value>(n); hits != 0; hits &= hits - 1) {
        const uint32_t child = n.child[__builtin_ctz(hits)];
        if (child & kLeafBit) {
          out.push_back(child & ~kLeafBit);
        } else {
          *top++ = child;
        }
      }
    }
  };
  if (shape.prune2 <= 3.40282347e38f) {
    walk(std::false_type{});
  } else {
    walk(std::true_type{});
  }
  if (primitive_tests) {
    SiftTriangles(model, shape, out, first);
  }
}

// Ascending; a tree holds a triangle once, so the ids are distinct and any
// sort gives the same list. The lists are mostly a handful long.
void SortIds(std::vector<uint32_t>& ids) {
  if (ids.size() > 16) {
    std::sort(ids.begin(), ids.end());
    return;
  }
  // Three or four by a fixed set of swaps, without branches.
  const auto order = [](uint32_t& a, uint32_t& b) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
  };
  uint32_t* const v = ids.data();
  if (ids.size() == 3) {
    order(v[0], v[1]);
    order(v[1], v[2]);
    order(v[0], v[1]);
    return;
  }
  if (ids.size() == 4) {
    order(v[0], v[1]);
    order(v[2], v[3]);
    order(v[0], v[2]);
    order(v[1], v[3]);
    order(v[1], v[2]);
    return;
  }
  for (size_t i = 1; i < ids.size(); ++i) {
    const uint32_t id = ids[i];
    size_t j = i;
    for (; j > 0 && ids[j - 1] > id; --j) {
      ids[j] = ids[j - 1];
    }
    ids[j] = id;
  }
}

// The common run of the sphere, box and capsule tests (see SphereCache).
// contains(cache) says whether the shape lies inside the cache's fat shape;
// make_fat(cache) stores a fat shape in the cache and returns it.
template <class Shape, class Cache, class Contains, class MakeFat>
void RunVolume(const Model& model, Cache& cache, const Shape& shape, bool first_contact, bool coherence,
               bool primitive_tests, std::vector<uint32_t>& stack, Contains contains, MakeFat make_fat) {
  const bool same = cache.model == &model && cache.build_id == model.GetBuildId();
  const uint32_t previous = same && cache.touched.size() == 1 ? cache.touched[0] : kNone;
  if (!same) {
    cache.fat_valid = false;
  }
  cache.model = &model;
  cache.build_id = model.GetBuildId();
  cache.touched.clear();

  if (first_contact) {
    if (coherence && previous != kNone && TestOne(model, shape, previous, primitive_tests)) {
      cache.touched.push_back(previous);
      return;
    }
    Walk(model, shape, primitive_tests, true, stack, cache.touched);
    return;
  }
  if (coherence) {
    if (!cache.fat_valid || !contains(cache)) {
      // The fat shape keeps every triangle whose box it meets: a superset of
      // what any shape inside it touches, with or without primitive tests.
      const Shape fat = make_fat(cache);
      cache.fat_touched.clear();
      Walk(model, fat, false, false, stack, cache.fat_touched);
      std::sort(cache.fat_touched.begin(), cache.fat_touched.end());
      cache.fat_valid = true;
    }
    for (const uint32_t id : cache.fat_touched) {
      if (TestOne(model, shape, id, primitive_tests)) {
        cache.touched.push_back(id);
      }
    }
    return;
  }
  Walk(model, shape, primitive_tests, false, stack, cache.touched);
  SortIds(cache.touched);
}

// RunVolume for the sphere. Kept out of CollideLocal, whose plain run then
// saves and restores fewer registers.
__attribute__((noinline)) void RunSphereVolume(const Model& model, SphereCache& cache, const Sphere& sphere,
                                               float slack, bool first_contact, bool coherence, bool primitive_tests,
                                               std::vector<uint32_t>& stack) {
  const VECTOR3 c = sphere.center;
  RunVolume(
      model, cache, SphereShape(c, sphere.radius, slack), first_contact, coherence, primitive_tests, stack,
      [&](const SphereCache& k) {
        const VECTOR3 d = vec::sub(c, k.center);
        return std::sqrt(vec::dot(d, d)) + sphere.radius <= std::sqrt(k.fat_radius2) - slack;
      },
      [&](SphereCache& k) {
        const float fat = sphere.radius * k.fat_coeff;
        k.center = c;
        k.fat_radius2 = fat * fat;
        return SphereShape(c, fat, slack);
      });
}

bool UsableRadius(float r) { return r >= 0; }  // NaN fails too

// A non-finite coordinate would pass every box test and walk the whole tree.
bool Finite(const VECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool SphereCollider::Collide(SphereCache& cache, const Sphere& sphere, const Model& model, const MATRIX4* world) {
  contact_ = false;
  if (!model.IsBuilt()) {
    return false;
  }
  if (!UsableRadius(sphere.radius) || !Finite(sphere.center)) {
    cache.touched.clear();
    return true;
  }
  return CollideLocal(cache, Sphere{Frame::From(world).ToLocalPoint(sphere.center), sphere.radius}, model);
}

// Testing the centre's finiteness and magnitude in SIMD lanes cost more here
// than the three scalar tests.
bool SphereCollider::CollideLocal(SphereCache& cache, const Sphere& local, const Model& model) {
  contact_ = false;
  if (!model.IsBuilt()) {
    return false;
  }
  const VECTOR3 c = local.center;
  const Sphere& sphere = local;
  if (!UsableRadius(sphere.radius) || !Finite(c)) {
    cache.touched.clear();
    return true;
  }
  const float slack = kSlack * (1 + ModelScale(model) + MaxAbs(c) + sphere.radius);
  const SphereShape shape(c, sphere.radius, slack);
  if (!first_contact_ && !temporal_coherence_) {
    // Every touch and nothing to reuse: RunVolume's plain run, with small
    // models tested whole.
    if (cache.model != &model || cache.build_id != model.GetBuildId()) {
      cache.fat_valid = false;
      cache.model = &model;
      cache.build_id = model.GetBuildId();
    }
    cache.touched.clear();
    if (model.GetNbFlatQuads() != 0) {
      // 1e-5 (1 + radius + |c| + scale), as TriangleSurelyFarther wants it;
      // none is taken where its sums could overflow.
      const float margin = slack < 1e12f ? 2.5f * slack : INFINITY;
      FlatWalk(model, shape, sphere.radius, margin, primitive_tests_, cache.touched);
    } else {
      Walk(model, shape, primitive_tests_, false, stack_, cache.touched);
      // Mostly one or two: those are put in order here.
      std::vector<uint32_t>& ids = cache.touched;
      if (ids.size() == 2) {
        if (ids[0] > ids[1]) {
          std::swap(ids[0], ids[1]);
        }
      } else if (ids.size() > 2) {
        SortIds(ids);
      }
    }
    contact_ = !cache.touched.empty();
    return true;
  }
  RunSphereVolume(model, cache, sphere, slack, first_contact_, temporal_coherence_, primitive_tests_, stack_);
  contact_ = !cache.touched.empty();
  return true;
}

bool OBBCollider::Collide(OBBCache& cache, const OBB& box, const Model& model, const MATRIX4* world) {
  contact_ = false;
  if (!model.IsBuilt()) {
    return false;
  }
  if (!Finite(box.center) || !Finite(box.extents)) {
    cache.touched.clear();
    return true;
  }
  const Frame frame = Frame::From(world);
  OBB local;
  local.center = frame.ToLocalPoint(box.center);
  local.extents = box.extents;
  for (int k = 0; k < 3; ++k) {
    local.axis[k] = frame.ToLocalDir(box.axis[k]);
  }
  const float slack = kSlack * (1 + ModelScale(model) + MaxAbs(local.center) + MaxAbs(box.extents));
  const OBBShape shape{local, slack};
  RunVolume(
      model, cache, shape, first_contact_, temporal_coherence_, primitive_tests_, stack_,
      [&](const OBBCache& k) {
        const VECTOR3 d = vec::sub(local.center, k.fat_box.center);
        for (int i = 0; i < 3; ++i) {
          const VECTOR3& f = k.fat_box.axis[i];
          float reach = std::fabs(vec::dot(d, f));
          for (int j = 0; j < 3; ++j) {
            reach += vec::component(local.extents, j) * std::fabs(vec::dot(local.axis[j], f));
          }
          if (reach > vec::component(k.fat_box.extents, i) - slack) {
            return false;
          }
        }
        return true;
      },
      [&](OBBCache& k) {
        k.fat_box = local;
        k.fat_box.extents = vec::scale(local.extents, k.fat_coeff);
        return OBBShape{k.fat_box, slack};
      });
  contact_ = !cache.touched.empty();
  return true;
}

bool LSSCollider::Collide(LSSCache& cache, const LSS& capsule, const Model& model, const MATRIX4* world) {
  contact_ = false;
  if (!model.IsBuilt()) {
    return false;
  }
  if (!UsableRadius(capsule.radius) || !Finite(capsule.p0) || !Finite(capsule.p1)) {
    cache.touched.clear();
    return true;
  }
  const Frame frame = Frame::From(world);
  const VECTOR3 a = frame.ToLocalPoint(capsule.p0);
  const VECTOR3 b = frame.ToLocalPoint(capsule.p1);
  const float slack = kSlack * (1 + ModelScale(model) + std::max(MaxAbs(a), MaxAbs(b)) + capsule.radius);
  const LSSShape shape(a, b, capsule.radius, slack);
  RunVolume(
      model, cache, shape, first_contact_, temporal_coherence_, primitive_tests_, stack_,
      [&](const LSSCache& k) {
        const float room = k.previous.radius - capsule.radius - slack;
        if (room < 0) {
          return false;
        }
        return PointSegmentDist2(a, k.previous.p0, k.previous.p1) <= room * room &&
               PointSegmentDist2(b, k.previous.p0, k.previous.p1) <= room * room;
      },
      [&](LSSCache& k) {
        k.previous = {a, b, capsule.radius * k.fat_coeff};
        return LSSShape(a, b, k.previous.radius, slack);
      });
  contact_ = !cache.touched.empty();
  return true;
}

const char* RayCollider::ValidateSettings() const {
  if (temporal_coherence_ && !first_contact_) {
    return "temporal coherence needs first contact";
  }
  return nullptr;
}

namespace {

struct RayShape {
  VECTOR3 o, d, inv;
  bool flat[3];  // the direction has no component along this axis
  float slack;

  // Where the ray enters the (slightly widened) box within 0..t_max.
  bool Box(const float* mn, const float* mx, float t_max, float* enter) const {
    float t0 = 0, t1 = t_max;
    for (int k = 0; k < 3; ++k) {
      const float lo = mn[k] - slack, hi = mx[k] + slack, p = vec::component(o, k);
      if (flat[k]) {
        if (p < lo || p > hi) {
          return false;
        }
        continue;
      }
      float ta = (lo - p) * vec::component(inv, k), tb = (hi - p) * vec::component(inv, k);
      if (ta > tb) {
        std::swap(ta, tb);
      }
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) {
        return false;
      }
    }
    *enter = t0;
    return true;
  }
};

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

namespace {

// The ray in the model's space, unit length, with its inverse direction and
// slack; false when there is nothing to test (a degenerate ray or distance,
// an empty model).
bool LocalRay(const Ray& ray, const Frame& frame, const Model& model, float max_dist, RayShape* r) {
  r->o = frame.ToLocalPoint(ray.origin);
  r->d = frame.ToLocalDir(ray.direction);
  const float len = std::sqrt(vec::dot(r->d, r->d));
  if (!(len > 0) || !std::isfinite(len) || !Finite(r->o) || !(max_dist >= 0) || model.GetNbTriangles() == 0) {
    return false;
  }
  r->d = vec::scale(r->d, 1.0f / len);
  for (int k = 0; k < 3; ++k) {
    r->flat[k] = vec::component(r->d, k) == 0;
    (&r->inv.x)[k] = r->flat[k] ? 0.0f : 1.0f / vec::component(r->d, k);
  }
  r->slack = kSlack * (1 + ModelScale(model) + MaxAbs(r->o));
  return true;
}

// The cached face, when the tree holds it and the ray hits it.
bool HitsCachedFace(const MeshInterface& mesh, const RayShape& r, uint32_t face, bool culling, float max_dist,
                    CollisionFace* f) {
  if (face >= mesh.GetNbTriangles()) {
    return false;
  }
  // Only a face the tree holds may be read.
  uint32_t ids[3];
  mesh.GetTriangleIndices(face, ids);
  const uint32_t nv = mesh.GetNbVertices();
  if (ids[0] >= nv || ids[1] >= nv || ids[2] >= nv) {
    return false;
  }
  VECTOR3 v[3];
  mesh.GetTriangle(face, v);
  *f = CollisionFace{face, 0, 0, 0};
  return RayTriangle(r.o, r.d, v, culling, max_dist, &f->distance, &f->u, &f->v) && std::isfinite(f->distance);
}

// The children of an inner node the ray enters, the farther pushed first so
// the nearer is walked first. Entries are (slot, entry distance) pairs.
void PushChildren(std::vector<uint32_t>& stack, const AABBNode* nodes, uint32_t child, const RayShape& r, float limit) {
  const AABBNode& c = nodes[child];
  float e0 = 0, e1 = 0;
  const bool h0 = r.Box(c.min[0], c.max[0], limit, &e0);
  const bool h1 = r.Box(c.min[1], c.max[1], limit, &e1);
  const uint32_t order[2] = {e0 <= e1 ? 1u : 0u, e0 <= e1 ? 0u : 1u};
  for (const uint32_t s : order) {
    if (s == 0 ? h0 : h1) {
      stack.push_back(child * 2 + s);
      stack.push_back(FloatBits(s == 0 ? e0 : e1));
    }
  }
}

// The ray's hit on the face within reach.
bool HitsFace(const MeshInterface& mesh, const RayShape& r, uint32_t id, bool culling, float reach, CollisionFace* f) {
  VECTOR3 v[3];
  mesh.GetTriangle(id, v);
  *f = CollisionFace{id, 0, 0, 0};
  return RayTriangle(r.o, r.d, v, culling, reach, &f->distance, &f->u, &f->v);
}

// The hit replaces the nearest so far: none yet, nearer, or as near on a
// lower face.
bool Nearer(const CollisionFace& f, const CollisionFace& best) {
  return best.face_id == kNone || f.distance < best.distance ||
         (f.distance == best.distance && f.face_id < best.face_id);
}

// Nearest first, ties by face.
void SortByDistance(CollisionFaces& faces, size_t first) {
  std::sort(faces.begin() + static_cast<std::ptrdiff_t>(first), faces.end(),
            [](const CollisionFace& a, const CollisionFace& b) {
              return a.distance < b.distance || (a.distance == b.distance && a.face_id < b.face_id);
            });
}

}  // namespace

bool RayCollider::Collide(const Ray& ray, const Model& model, const MATRIX4* world, uint32_t* face_cache) {
  contact_ = false;
  if (destination_ != nullptr) {
    destination_->clear();
  }
  if (!model.IsBuilt() || ValidateSettings() != nullptr) {
    return false;
  }
  RayShape r;
  if (!LocalRay(ray, Frame::From(world), model, max_dist_, &r)) {
    return true;
  }
  const MeshInterface& mesh = model.GetMeshInterface();

  CollisionFace best{kNone, max_dist_, 0, 0};
  auto record = [&](const CollisionFace& f) {
    contact_ = true;
    if (destination_ != nullptr) {
      destination_->push_back(f);
    }
  };

  CollisionFace cached;
  if (first_contact_ && temporal_coherence_ && face_cache != nullptr &&
      HitsCachedFace(mesh, r, *face_cache, culling_, max_dist_, &cached)) {
    record(cached);
    return true;
  }

  const bool closest = closest_hit_ && !first_contact_;
  const AABBNode* nodes = model.GetNodes();
  stack_.clear();
  stack_.push_back(0);
  stack_.push_back(FloatBits(0));
  const size_t first_hit = destination_ != nullptr ? destination_->size() : 0;
  while (!stack_.empty()) {
    const float enter = BitsFloat(stack_.back());
    stack_.pop_back();
    const uint32_t slot = stack_.back();
    stack_.pop_back();
    const float reach = closest ? best.distance : max_dist_;
    if (enter > reach + r.slack) {
      continue;
    }
    const AABBNode& n = nodes[slot >> 1];
    const uint32_t child = n.child[slot & 1];
    if ((child & kLeafBit) == 0) {
      PushChildren(stack_, nodes, child, r, reach + r.slack);
      continue;
    }
    // A tree of one triangle: its box was never tested.
    float e;
    if (slot == 0 && !r.Box(n.min[0], n.max[0], reach + r.slack, &e)) {
      continue;
    }
    const uint32_t id = child & ~kLeafBit;
    CollisionFace f;
    if (!HitsFace(mesh, r, id, culling_, reach, &f)) {
      continue;
    }
    if (closest) {
      best = Nearer(f, best) ? f : best;
      continue;
    }
    record(f);
    if (first_contact_) {
      if (face_cache != nullptr) {
        *face_cache = id;
      }
      return true;
    }
  }
  if (closest && best.face_id != kNone) {
    record(best);
  } else if (!closest && destination_ != nullptr) {
    SortByDistance(*destination_, first_hit);
  }
  return true;
}

namespace {

// The second model's space expressed in the first's.
Frame RelativeFrame(const MATRIX4* world0, const MATRIX4* world1) {
  const Frame f0 = Frame::From(world0);
  const Frame f1 = Frame::From(world1);
  Frame rel;
  for (int k = 0; k < 3; ++k) {
    rel.r[k] = f0.ToLocalDir(f1.r[k]);
  }
  rel.t = f0.ToLocalPoint(f1.t);
  return rel;
}

// Whether a face of the first mesh overlaps one of the second, placed by rel.
struct TrianglePairTest {
  const MeshInterface& mesh0;
  const MeshInterface& mesh1;
  const Frame& rel;

  bool operator()(uint32_t id0, uint32_t id1) const {
    VECTOR3 a[3], b[3];
    mesh0.GetTriangle(id0, a);
    mesh1.GetTriangle(id1, b);
    for (VECTOR3& p : b) {
      p = rel.ToWorldPoint(p);
    }
    return TriangleTriangleOverlap(a, b);
  }
};

// The face's corners are all vertices of the mesh.
bool FaceInMesh(const MeshInterface& mesh, uint32_t face) {
  uint32_t ids[3];
  mesh.GetTriangleIndices(face, ids);
  const uint32_t nv = mesh.GetNbVertices();
  return ids[0] < nv && ids[1] < nv && ids[2] < nv;
}

}  // namespace

bool AABBTreeCollider::Collide(BVTCache& cache, const MATRIX4* world0, const MATRIX4* world1) {
  contact_ = false;
  pairs_.clear();
  if (cache.model0 == nullptr || cache.model1 == nullptr || !cache.model0->IsBuilt() || !cache.model1->IsBuilt()) {
    return false;
  }
  const Model& m0 = *cache.model0;
  const Model& m1 = *cache.model1;
  if (m0.GetNbTriangles() == 0 || m1.GetNbTriangles() == 0) {
    return true;
  }
  const Frame rel = RelativeFrame(world0, world1);
  const float slack = kSlack * (1 + ModelScale(m0) + ModelScale(m1) + MaxAbs(rel.t));
  const MeshInterface& mesh0 = m0.GetMeshInterface();
  const MeshInterface& mesh1 = m1.GetMeshInterface();
  const TrianglePairTest overlap{mesh0, mesh1, rel};

  if (first_contact_ && temporal_coherence_ && cache.id0 < mesh0.GetNbTriangles() &&
      cache.id1 < mesh1.GetNbTriangles()) {
    if (FaceInMesh(mesh0, cache.id0) && FaceInMesh(mesh1, cache.id1) && primitive_tests_ &&
        overlap(cache.id0, cache.id1)) {
      pairs_.push_back({cache.id0, cache.id1});
      contact_ = true;
      return true;
    }
  }

  const AABBNode* n0 = m0.GetNodes();
  const AABBNode* n1 = m1.GetNodes();
  pair_stack_.clear();
  pair_stack_.push_back(0);
  pair_stack_.push_back(0);
  while (!pair_stack_.empty()) {
    const uint32_t s1 = pair_stack_.back();
    pair_stack_.pop_back();
    const uint32_t s0 = pair_stack_.back();
    pair_stack_.pop_back();
    const AABBNode& a = n0[s0 >> 1];
    const AABBNode& b = n1[s1 >> 1];
    const uint32_t sa = s0 & 1, sb = s1 & 1;
    const VECTOR3 ca = BoxCentre(a.min[sa], a.max[sa]), ea = BoxHalf(a.min[sa], a.max[sa]);
    const VECTOR3 cb = rel.ToWorldPoint(BoxCentre(b.min[sb], b.max[sb])), eb = BoxHalf(b.min[sb], b.max[sb]);
    if (!BoxesOverlap(ca, ea, cb, rel.r, eb, slack)) {
      continue;
    }
    const uint32_t c0 = a.child[sa], c1 = b.child[sb];
    const bool leaf0 = (c0 & kLeafBit) != 0, leaf1 = (c1 & kLeafBit) != 0;
    if (leaf0 && leaf1) {
      const uint32_t id0 = c0 & ~kLeafBit, id1 = c1 & ~kLeafBit;
      if (primitive_tests_ && !overlap(id0, id1)) {
        continue;
      }
      pairs_.push_back({id0, id1});
      if (first_contact_) {
        cache.id0 = id0;
        cache.id1 = id1;
        break;
      }
      continue;
    }
    // Open the bigger box (or the one that is not a triangle).
    const bool open0 = leaf1 || (!leaf0 && MaxAbs(ea) >= MaxAbs(eb));
    for (uint32_t s = 2; s-- > 0;) {
      pair_stack_.push_back(open0 ? c0 * 2 + s : s0);
      pair_stack_.push_back(open0 ? s1 : c1 * 2 + s);
    }
  }
  if (!first_contact_) {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const Pair& x, const Pair& y) { return x.id0 < y.id0 || (x.id0 == y.id0 && x.id1 < y.id1); });
  }
  contact_ = !pairs_.empty();
  return true;
}

}  // namespace zqv::aabb
