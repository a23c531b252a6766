// The fast sphere-mesh contacts: the same contacts as the reference
// (sphere_mesh_query.cpp), in the same order and to the bit, with the
// touched triangles' own terms kept from test to test in a table, the world
// normals kept per world matrix, merging on what each touch needs, and the
// points in SIMD lanes.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/contact_math.h"
#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/fast/mesh_frame.h"
#include "phy/fast/simd.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/sphere_mesh_query.h"
#include "phy/sphere_mesh_test.h"
#include "phy/sphere_triangle.h"
#include "phy/vector_ops.h"

namespace zqv::phy::fast {

namespace sphere_mesh_detail {

using namespace simd;
using namespace sphere_triangle;

// The one-instruction square root, for what is never negative.
struct c_lane_sqrt {
  float operator()(float x) const { return sqrt_of(x); }
};
[[gnu::always_inline]] inline float LaneLength(const VECTOR3& a) { return contact_math::LengthBy<c_lane_sqrt>(a); }
[[gnu::always_inline]] inline VECTOR3 Unit(const VECTOR3& a) { return contact_math::Unit<c_lane_sqrt>(a); }
[[gnu::always_inline]] inline void TangentBasis(const VECTOR3& n, VECTOR3& t1, VECTOR3& t2) {
  contact_math::TangentBasis<c_lane_sqrt>(n, t1, t2);
}
using contact_math::LargestAbs;

// An interior touch as merging reads it: its triangle and its point in the
// mesh's frame, with the offsets made when first read (its contact, or an
// edge touch near it). Interior touches are never changed by merging: each
// becomes its contact as soon as it is found.
struct c_interior_touch {
  c_interior_touch() {}  // made blank: the query writes every field it reads
  int32_t face_vertices[3];
  bool have_offsets;
  VECTOR3 point;
  VECTOR3 offset1;
  VECTOR3 offset2;
};

// A merged edge or corner touch.
struct c_mesh_touch {
  int32_t face_vertices[3];
  float depth;
  VECTOR3 offset1;
  VECTOR3 offset2;
  VECTOR3 normal;  // world, not yet normalised
  VECTOR3 face_normal;
};

// An edge or corner touch waiting to be merged, in the mesh's frame: its
// world point and normal are made only if it is kept or absorbed.
struct c_edge_touch {
  c_edge_touch() {}  // made blank, as an interior touch
  int32_t face_vertices[3];
  float depth;
  VECTOR3 point;        // closest point
  VECTOR3 normal;       // leaning normal, not yet normalised; made while merging
  VECTOR3 face_normal;  // unit
};

// A touched triangle with what the contact test works out from its corners
// alone, in the mesh's frame. Tagged with the build of the tree it was read
// under: a mesh's arrays stay unchanged between builds, and build ids are
// never reused, so a matching tag means the same corners. The face normal
// in the world and its tangents are kept too, tagged by the world matrix
// they were turned by (frame ids are never reused either).
struct c_triangle_entry {
  alignas(16) float rows[3][4] = {};  // x, y and z of up, e1, e2 (and 0) in lanes
  uint64_t build = 0;                 // 0: empty
  uint32_t triangle = 0;
  int32_t ids[3] = {};
  VECTOR3 p0{}, p1{}, p2{};   // followed by e1: the corners are read four floats at a time
  VECTOR3 e1{}, e2{};         // p1 - p0, p2 - p0
  VECTOR3 up{};               // unit front normal (the x axis for a sliver)
  float a = 0, b = 0, c = 0;  // e1.e1, e1.e2, e2.e2
  float det = 0;              // |ac - b^2|
  bool no_face = false;       // back normal too short for an interior touch
  uint64_t frame = 0;         // 0: none
  // In a contact's order.
  VECTOR3 world_normal{};  // unit, face_unit turned into the world
  VECTOR3 face_unit{};     // unit back normal, the face normal of a contact
  VECTOR3 tangent1{}, tangent2{};
  float unused[8] = {};  // to 256 bytes: a slot's place is its index shifted
};

// A world matrix seen recently, by the bits of its upper three rows.
struct c_frame_slot {
  uint64_t id = 0;  // 0: empty
  float rows[12] = {};
  // Its columns, the translation last, for turning points in SIMD lanes.
  alignas(16) float columns[4][4] = {};
};

const surface_pair kDefaultPair;

static_assert(sizeof(c_triangle_entry) == 256);

// PointOf reads a fourth float past each corner.
static_assert(offsetof(c_triangle_entry, p1) == offsetof(c_triangle_entry, p0) + 12 &&
              offsetof(c_triangle_entry, p2) == offsetof(c_triangle_entry, p1) + 12 &&
              offsetof(c_triangle_entry, e1) == offsetof(c_triangle_entry, p2) + 12);

// The helpers of the per-triangle loop are forced inline: called, they
// spill the loop's state at every triangle.

[[gnu::always_inline]] inline VECTOR3 RotateByMatrix(const c_matrix4& m, const VECTOR3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// A point transformed by m, with the columns in lanes: each lane sums its
// row's products in the same order, ((m0 x + m1 y) + m2 z) + m3. The
// fourth lane is left over.
[[gnu::always_inline]] inline f4 TransformLanes(const c_matrix4& m, const VECTOR3& p) {
  const f4 r0 = loadu(m.m[0]), r1 = loadu(m.m[1]), r2 = loadu(m.m[2]);
  const f4 low = unpack_low(r0, r1);    // m00 m10 m01 m11
  const f4 high = unpack_high(r0, r1);  // m02 m12 m03 m13
  const f4 c0 = low_halves(low, r2);
  const f4 c1 = shuffle<order(1, 1, 3, 2)>(low, r2);
  const f4 c2 = shuffle<order(2, 2, 1, 0)>(high, r2);
  const f4 c3 = shuffle<order(3, 3, 3, 2)>(high, r2);
  return add(add(add(mul(c0, set1(p.x)), mul(c1, set1(p.y))), mul(c2, set1(p.z))), c3);
}

// TransformLanes of a point held in the first three lanes of p.
[[gnu::always_inline]] inline f4 TransformLanes(const c_matrix4& m, f4 p) {
  const f4 r0 = loadu(m.m[0]), r1 = loadu(m.m[1]), r2 = loadu(m.m[2]);
  const f4 low = unpack_low(r0, r1);
  const f4 high = unpack_high(r0, r1);
  const f4 c0 = low_halves(low, r2);
  const f4 c1 = shuffle<order(1, 1, 3, 2)>(low, r2);
  const f4 c2 = shuffle<order(2, 2, 1, 0)>(high, r2);
  const f4 c3 = shuffle<order(3, 3, 3, 2)>(high, r2);
  return add(add(add(mul(c0, shuffle<order(0, 0, 0, 0)>(p, p)), mul(c1, shuffle<order(1, 1, 1, 1)>(p, p))),
                 mul(c2, shuffle<order(2, 2, 2, 2)>(p, p))),
             c3);
}

// The columns TransformLanes forms from m's rows, stored.
inline void StoreColumns(const c_matrix4& m, float columns[4][4]) {
  const f4 r0 = loadu(m.m[0]), r1 = loadu(m.m[1]), r2 = loadu(m.m[2]);
  const f4 low = unpack_low(r0, r1);
  const f4 high = unpack_high(r0, r1);
  store(columns[0], low_halves(low, r2));
  store(columns[1], shuffle<order(1, 1, 3, 2)>(low, r2));
  store(columns[2], shuffle<order(2, 2, 1, 0)>(high, r2));
  store(columns[3], shuffle<order(3, 3, 3, 2)>(high, r2));
}

// TransformLanes from stored columns: the same sums.
[[gnu::always_inline]] inline f4 TransformByColumns(const float columns[4][4], f4 p) {
  return add(add(add(mul(load(columns[0]), shuffle<order(0, 0, 0, 0)>(p, p)),
                     mul(load(columns[1]), shuffle<order(1, 1, 1, 1)>(p, p))),
                 mul(load(columns[2]), shuffle<order(2, 2, 2, 2)>(p, p))),
             load(columns[3]));
}

[[gnu::always_inline]] inline f4 Lanes(const VECTOR3& v) { return setr(v.x, v.y, v.z, 0.0f); }

[[gnu::always_inline]] inline void StoreLanes(VECTOR3& out, f4 v) {
  store2(&out.x, v);
  out.z = first(high_halves(v, v));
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
  return contact_math::LengthBy<c_lane_sqrt>(sub(a, b));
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
[[gnu::always_inline]] inline f4 CornerLanes(const int32_t a[3]) { return bits(a[0], a[1], a[2], a[2]); }

// Neighbours share an edge: two or more of the nine corner pairs of a and b
// match (a counted as CornerLanes gives it). One bit per matching pair.
[[gnu::always_inline]] inline bool SharesEdge(f4 a, const int32_t b[3]) {
  const int m0 = sign_mask(same_bits(a, bits1(b[0]))) & 7;
  const int m1 = sign_mask(same_bits(a, bits1(b[1]))) & 7;
  const int m2 = sign_mask(same_bits(a, bits1(b[2]))) & 7;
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
    const f4 at = TransformLanes(world, point);
    StoreLanes(offset1, sub(at, Lanes(sphere_position)));
    StoreLanes(offset2, sub(at, Lanes(mesh_position)));
  }
  [[gnu::always_inline]] VECTOR3 world_normal(const VECTOR3& n) const { return RotateByMatrix(world, Unit(n)); }
};

// Folds an edge or corner touch into the records: the interior touches,
// then the edge touches kept so far. Matches as MergeTouch does for an edge
// candidate; its world point and normal are made only when read. Its
// leaning normal is made only once no interior touch has dropped it: a
// touch whose normal is too short to use is left out, and a dropped one
// leaves nothing behind either way.
inline void MergeEdgeTouch(std::vector<c_interior_touch>& interior, std::vector<c_mesh_touch>& records, c_edge_touch& c,
                           const c_touch_frame& frame, const VECTOR3& centre, float w, float w_rest) {
  const f4 corners = CornerLanes(c.face_vertices);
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
[[gnu::always_inline]] inline f4 PointOf(const c_triangle_entry& T, float s, float t) {
  return add(add(mul(loadu(&T.p0.x), set1(1.0f - s - t)), mul(loadu(&T.p1.x), set1(s))), mul(loadu(&T.p2.x), set1(t)));
}

// A body's position in the first three lanes; the fourth is read from the
// orientation declared after it, inside the body.
[[gnu::always_inline]] inline f4 PositionLanes(const c_body& body) { return loadu(&body.position.x); }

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

}  // namespace sphere_mesh_detail

// The working copies of one query: the touches of one test (interior ones,
// edge ones before merging, the merged edge ones), kept so a steady scene
// allocates nothing; the triangles of recent tests, direct-mapped by build
// and index (a ball meets the same few triangles step after step); world
// matrices of recent tests, direct-mapped by mesh geom; and the model of
// each contact handed to the world, whose fields no query writes keep their
// defaults.
struct c_sphere_mesh_scratch {
  std::vector<sphere_mesh_detail::c_interior_touch> interior;
  std::vector<sphere_mesh_detail::c_edge_touch> raw;
  std::vector<sphere_mesh_detail::c_mesh_touch> candidates;
  std::vector<sphere_mesh_detail::c_triangle_entry> triangles =
      std::vector<sphere_mesh_detail::c_triangle_entry>(sphere_mesh_detail::kTriangleSlots);
  sphere_mesh_detail::c_frame_slot frames[16];
  uint64_t last_frame = 0;
  c_contact contact;
};

c_sphere_mesh_scratch* make_sphere_mesh_scratch() { return new c_sphere_mesh_scratch; }
void free_sphere_mesh_scratch(c_sphere_mesh_scratch* scratch) { delete scratch; }

namespace sphere_mesh_detail {

// The slot of this world matrix: its id for the triangle table's world
// normals, and its columns.
const c_frame_slot& FrameSlot(c_sphere_mesh_scratch& scratch, const i_geom* mesh, const c_matrix4& world) {
  c_frame_slot& slot = scratch.frames[(reinterpret_cast<uintptr_t>(mesh) * 0x9E3779B97F4A7C15ull) >> 60];
  const f4 same = bit_and(bit_and(same_bits(loadu(&slot.rows[0]), loadu(&world.m[0][0])),
                                  same_bits(loadu(&slot.rows[4]), loadu(&world.m[1][0]))),
                          same_bits(loadu(&slot.rows[8]), loadu(&world.m[2][0])));
  if (slot.id != 0 && sign_mask(same) == 15) return slot;
  std::memcpy(&slot.rows[0], &world.m[0][0], 4 * sizeof(float));
  std::memcpy(&slot.rows[4], &world.m[1][0], 4 * sizeof(float));
  std::memcpy(&slot.rows[8], &world.m[2][0], 4 * sizeof(float));
  StoreColumns(world, slot.columns);
  slot.id = ++scratch.last_frame;
  return slot;
}

}  // namespace sphere_mesh_detail

namespace sphere_mesh_detail {

void MakeContacts(c_sphere_mesh_query& query, c_sphere_mesh_scratch& scratch, const c_matrix4& world,
                  const VECTOR3& sphere_centre, float radius, c_body* sphere_body, c_body* mesh_body) {
  auto* sphere = static_cast<c_geom_sphere*>(query.geom1);
  auto* mesh_geom = static_cast<c_geom_mesh*>(query.geom2);
  const std::vector<uint32_t>& touched = query.collider->get_touched();
  std::vector<c_interior_touch>& m_interior = scratch.interior;
  std::vector<c_edge_touch>& m_raw = scratch.raw;
  std::vector<c_mesh_touch>& m_candidates = scratch.candidates;
  std::vector<c_triangle_entry>& m_triangles = scratch.triangles;

  const c_touch_frame frame{world, sphere_body->position, mesh_body->position};
  const c_matrix4& inverse = mesh_geom->get_inverse_world_matrix();
  // The centre in the mesh's frame; its fourth lane is never read.
  const f4 centre_lanes = TransformLanes(inverse, loadu(&sphere_centre.x));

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
  const bool judge_motion = mesh_body->dynamic == 0 && LaneLength(relative) > kMeshContactRestSpeed;
  // Unjudged, the motion is zero: its dot with any normal is a zero or a
  // NaN, never below 0, so the touch stays without a test of its own.
  const VECTOR3 motion = judge_motion ? Unit(relative) : VECTOR3{};
  c_dynamic_system& target = *sphere_body->world;
  // The model of this test's contacts: the fields they all share are
  // written once, before the first contact (most tests make none); the
  // rest per touch, in the placed copy (interior touches) or here (edge
  // touches). Those this query never writes (bounds, rows, flags) keep the
  // defaults the record was made with.
  c_contact& c = scratch.contact;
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
    if (slot == nullptr) slot = &FrameSlot(scratch, mesh_geom, world);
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
    const f4 Dv = sub(loadu(&T.p0.x), centre_lanes);
    const f4 dots = add(add(mul(load(T.rows[0]), shuffle<order(0, 0, 0, 0)>(Dv, Dv)),
                            mul(load(T.rows[1]), shuffle<order(1, 1, 1, 1)>(Dv, Dv))),
                        mul(load(T.rows[2]), shuffle<order(2, 2, 2, 2)>(Dv, Dv)));
    if (first(dots) > 0.0f) return;
    float lanes[4];
    storeu(lanes, Dv);
    const VECTOR3 D{lanes[0], lanes[1], lanes[2]};
    storeu(lanes, dots);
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
    if (!ClosestFromDots<c_lane_sqrt>(radius, D, T.e1, T.e2, T.a, T.b, T.c, T.det, lanes[1], lanes[2], dot(D, D), depth,
                                      s, t, region)) {
      return;
    }

    const f4 point = PointOf(T, s, t);
    if (region != 0) {
      // Merging drops a touch sharing an edge with an interior one: one
      // already found drops it here.
      const f4 corners = CornerLanes(T.ids);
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
    const f4 at = TransformByColumns(slot->columns, point);
    const f4 offset1 = sub(at, PositionLanes(*sphere_body));
    const f4 offset2 = sub(at, PositionLanes(*mesh_body));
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
    placed.normal = T.world_normal;
    placed.face_normal = T.face_unit;
    placed.tangent1 = T.tangent1;
    placed.tangent2 = T.tangent2;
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

}  // namespace sphere_mesh_detail

void make_sphere_mesh_contacts(c_sphere_mesh_query& query, c_sphere_mesh_scratch& scratch, const c_matrix4& world,
                               const VECTOR3& sphere_centre, float radius, c_body* sphere_body, c_body* mesh_body) {
  sphere_mesh_detail::MakeContacts(query, scratch, world, sphere_centre, radius, sphere_body, mesh_body);
}

// The whole test in one body: the dispatch calls this once per pair.
[[gnu::flatten]] bool sphere_mesh_collide(c_sphere_mesh_query& query, c_sphere_mesh_scratch& scratch, i_geom* sphere,
                                          i_geom* mesh, bool make_contacts) {
  return sphere_mesh_test::run(
      query, sphere, mesh, make_contacts, &sphere_in_rigid_frame,
      [&](const c_matrix4& world, const VECTOR3& centre, float radius, c_body* sphere_body, c_body* mesh_body) {
        sphere_mesh_detail::MakeContacts(query, scratch, world, centre, radius, sphere_body, mesh_body);
      });
}

// The dispatch's sphere/mesh test on the fast path: collide with contact
// making, then the status, in one body.
[[gnu::flatten]] bool sphere_mesh_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* mesh) {
  c_sphere_mesh_query& query = queries.sphere_mesh;
  c_sphere_mesh_scratch& scratch = query.fast_scratch();
  sphere_mesh_test::run(
      query, sphere, mesh, true, &sphere_in_rigid_frame,
      [&](const c_matrix4& world, const VECTOR3& centre, float radius, c_body* sphere_body, c_body* mesh_body) {
        sphere_mesh_detail::MakeContacts(query, scratch, world, centre, radius, sphere_body, mesh_body);
      });
  return query.get_contact_status();
}

}  // namespace zqv::phy::fast
