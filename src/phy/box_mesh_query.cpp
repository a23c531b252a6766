// Box against triangle mesh: the broad stage through the box collider
// wrapper, then a separating-axis test per touched triangle.
#include "phy/box_mesh_query.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "phy/body.h"
#include "phy/box_frame.h"
#include "phy/collider_choice.h"
#include "phy/contact_record.h"
#include "phy/geom_handler.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"

namespace zqv::phy {

namespace box_mesh_detail {

// Room for the clipped polygons: a quad clipped by four planes has at most
// eight points; the clip may add two per plane before it stops.
constexpr int kClipRoom = 16;

// Two contacts closer than this (squared) with normals this parallel are one.
constexpr float kRepeatDistance2 = FLT_EPSILON;
constexpr float kRepeatCosine = 0.99999988f;

inline VECTOR3 Axis(int i, float sign) { return {i == 0 ? sign : 0.0f, i == 1 ? sign : 0.0f, i == 2 ? sign : 0.0f}; }

// The unit axis b crossed with e.
inline VECTOR3 AxisCross(int b, const VECTOR3& e) {
  if (b == 0) return {0, -e.z, e.y};
  if (b == 1) return {e.z, 0, -e.x};
  return {-e.y, e.x, 0};
}

// The polygon clipped by each plane (normal, offset) in turn; answers the
// count kept, the points in out.
int ClipByPlanes(const VECTOR3* in, int count, const VECTOR3* normals, const float* offsets, int planes,
                 VECTOR3 out[kClipRoom]) {
  VECTOR3 buffers[2][kClipRoom];
  const VECTOR3* from = in;
  for (int k = 0; k < planes; ++k) {
    VECTOR3* to = buffers[k % 2];
    count = clip_polygon(from, count, normals[k], offsets[k], to);
    from = to;
  }
  for (int i = 0; i < count; ++i) out[i] = from[i];
  return count;
}

}  // namespace box_mesh_detail

int32_t clip_polygon(const VECTOR3* in, int32_t count, const VECTOR3& n, float offset, VECTOR3* out) {
  int32_t kept = 0;
  for (int32_t i = 0; i < count && kept <= count; ++i) {
    // The edge from the previous point: the first edge runs from the last
    // point to the first.
    const VECTOR3& p = in[i == 0 ? count - 1 : i - 1];
    const VECTOR3& q = in[i];
    const float dp = dot(n, p) - offset;
    const float dq = dot(n, q) - offset;
    if (dp >= 0.0f) out[kept++] = p;
    if ((dp > 0.0f && dq < 0.0f) || (dp < 0.0f && dq > 0.0f)) {
      const float gap = dp - dq;
      out[kept++] = std::fabs(gap) <= FLT_EPSILON ? scale(add(p, q), 0.5f) : add(p, scale(sub(q, p), dp / gap));
    }
  }
  return kept;
}

void add_box_triangle_contact(std::vector<c_box_triangle_contact>& list, const VECTOR3& position, const VECTOR3& normal,
                              float depth) {
  using namespace box_mesh_detail;
  bool repeated = false;
  for (c_box_triangle_contact& c : list) {
    const VECTOR3 gap = sub(c.position, position);
    if (dot(gap, gap) > kRepeatDistance2 || std::fabs(dot(c.normal, normal)) < kRepeatCosine) continue;
    repeated = true;
    if (c.depth < depth) c.depth = depth;
  }
  if (!repeated) list.push_back({normal, position, depth});
}

namespace box_mesh_detail {

// The best separating axis found so far: its depth, its code and the axis
// (box frame, from the box toward the triangle).
struct c_axis_search {
  float best = -FLT_MAX;
  int code = 0;
  VECTOR3 n{};
};

// Box axis b against the edges V0 -> V1, V2 -> V0, V1 -> V2.
constexpr int kEdgeStart[3] = {0, 2, 1};

// The box's face axes; false once one separates.
bool SearchFaceAxes(const VECTOR3 V[3], const float he[3], c_axis_search& axis) {
  for (int i = 0; i < 3; ++i) {
    const float a = component(V[0], i), b = component(V[1], i), c = component(V[2], i);
    const float lo = std::min(a, std::min(b, c));
    const float hi = std::max(a, std::max(b, c));
    const bool positive = lo + hi >= 0.0f;
    const float s = positive ? lo - he[i] : -hi - he[i];
    if (s > 0.0f) return false;
    if (s > axis.best) {
      axis.best = s;
      axis.n = Axis(i, positive ? 1.0f : -1.0f);
      axis.code = 1 + i;
    }
  }
  return true;
}

// The triangle's normal: the box wholly in front of the plane or wholly
// behind it touches nothing.
bool SearchTriangleNormal(const VECTOR3 V[3], const float he[3], c_axis_search& axis) {
  const VECTOR3 m = cross(sub(V[1], V[0]), sub(V[2], V[0]));
  const float rad = he[0] * std::fabs(m.x) + he[1] * std::fabs(m.y) + he[2] * std::fabs(m.z);
  const float s = -rad - dot(m, V[0]);
  if (s > FLT_EPSILON || s < -2.0f * rad) return false;
  const float l = length(m);
  if (l > FLT_EPSILON && s / l > axis.best) {
    axis.best = s / l;
    axis.n = scale(m, -1.0f / l);
    axis.code = 4;
  }
  return true;
}

// The edge pairs: each box axis crossed with each triangle edge.
bool SearchEdgePairs(const VECTOR3 V[3], const float he[3], c_axis_search& axis) {
  for (int b = 0; b < 3; ++b) {
    const int k1 = b == 0 ? 1 : 0, k2 = b == 2 ? 1 : 2;
    for (int place = 0; place < 3; ++place) {
      const int ia = kEdgeStart[place];
      const VECTOR3& Va = V[ia];
      const VECTOR3& Vb = V[(ia + 1) % 3];
      const VECTOR3& Vc = V[(ia + 2) % 3];
      const VECTOR3 a = AxisCross(b, sub(Vb, Va));
      const float pab = dot(a, Va);
      const float pc = dot(a, Vc);
      const float r = he[k1] * std::fabs(component(a, k1)) + he[k2] * std::fabs(component(a, k2));
      const float s = std::max(std::min(pab, pc) - r, -r - std::max(pab, pc));
      if (s > FLT_EPSILON) return false;
      const float l = length(a);
      if (l > FLT_EPSILON && s / l > axis.best) {
        axis.best = s / l;
        axis.n = scale(a, (pab >= 0.0f ? 1.0f : -1.0f) / l);
        axis.code = 5 + 3 * b + place;
      }
    }
  }
  return true;
}

// Edge against edge: the box edge along b through the corner turned toward
// the triangle, against the triangle edge's line.
void EdgeEdgeContact(const VECTOR3& h, const c_rotation& Rb, const VECTOR3& cb, const c_mesh_triangle& tri,
                     const c_rotation& Rm, const VECTOR3& tm, const c_axis_search& axis, const VECTOR3& normal,
                     float depth, std::vector<c_box_triangle_contact>& out) {
  const VECTOR3& n = axis.n;
  const int b = (axis.code - 5) / 3;
  const int start = kEdgeStart[(axis.code - 5) % 3];
  const VECTOR3 corner{n.x >= 0.0f ? h.x : -h.x, n.y >= 0.0f ? h.y : -h.y, n.z >= 0.0f ? h.z : -h.z};
  const VECTOR3 Pc = add(apply(Rb, corner), cb);
  const VECTOR3 u = column_of(Rb, b);
  const VECTOR3 Pt = add(apply(Rm, tri.corner[start]), tm);
  const VECTOR3 d = normalize(apply(Rm, sub(tri.corner[(start + 1) % 3], tri.corner[start])));
  const VECTOR3 w = sub(Pt, Pc);
  const float c = dot(d, u);
  const float k = 1.0f - c * c;
  const float t = k > 0.0001f ? (dot(w, u) - c * dot(d, w)) / k : 0.5f * dot(w, u);
  out.push_back({normal, add(Pc, scale(u, t)), depth});
}

// The box face turned toward the triangle: the triangle clipped to the
// face's slab, each point inside the face by its depth.
void BoxFaceContacts(const VECTOR3 V[3], const float he[3], const c_axis_search& axis, const c_rotation& Rb,
                     const VECTOR3& cb, const VECTOR3& normal, std::vector<c_box_triangle_contact>& out) {
  VECTOR3 clipped[kClipRoom];
  const int f = axis.code - 1;
  const int j = f == 0 ? 1 : 0, k = f == 2 ? 1 : 2;
  const VECTOR3 normals[4] = {Axis(j, 1), Axis(j, -1), Axis(k, 1), Axis(k, -1)};
  const float offsets[4] = {-he[j], -he[j], -he[k], -he[k]};
  const int count = ClipByPlanes(V, 3, normals, offsets, 4, clipped);
  for (int i = 0; i < count; ++i) {
    const float dist = he[f] - dot(axis.n, clipped[i]);
    if (dist > 0.0f) add_box_triangle_contact(out, add(apply(Rb, clipped[i]), cb), normal, dist);
  }
}

// The face of the box most along n, counter-clockwise seen from outside.
void BoxFaceAlong(const VECTOR3& n, const float he[3], VECTOR3 quad[4]) {
  int f;
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (ax >= ay && ax > az) {
    f = 0;
  } else if (ay > ax && ay > az) {
    f = 1;
  } else {
    f = 2;
  }
  const int a = f == 0 ? 1 : 0, b = f == 2 ? 1 : 2;
  const float F = component(n, f) >= 0.0f ? he[f] : -he[f];
  auto face_corner = [&](float sa, float sb) {
    float p[3];
    p[f] = F;
    p[a] = sa * he[a];
    p[b] = sb * he[b];
    return VECTOR3{p[0], p[1], p[2]};
  };
  // e_a x e_b is +e_f for x and z, -e_f for y.
  const bool ccw = (f == 1) == (F < 0.0f);
  quad[0] = face_corner(-1, -1);
  quad[1] = face_corner(1, -1);
  quad[2] = face_corner(1, 1);
  quad[3] = face_corner(-1, 1);
  if (!ccw) std::swap(quad[1], quad[3]);
}

// The triangle's face: the box face most along n, clipped to the part
// behind the triangle's plane and inside its edges.
void TriangleFaceContacts(const VECTOR3 V[3], const float he[3], const VECTOR3& n, const c_rotation& Rb,
                          const VECTOR3& cb, const VECTOR3& normal, std::vector<c_box_triangle_contact>& out) {
  VECTOR3 quad[4];
  BoxFaceAlong(n, he, quad);
  VECTOR3 normals[4];
  float offsets[4];
  normals[0] = n;
  offsets[0] = dot(n, V[0]);
  for (int e = 0; e < 3; ++e) {
    const VECTOR3& from = V[e];
    const VECTOR3& to = V[(e + 1) % 3];
    normals[1 + e] = cross(normalize(sub(to, from)), n);
    offsets[1 + e] = dot(normals[1 + e], from);
  }
  VECTOR3 clipped[kClipRoom];
  const int count = ClipByPlanes(quad, 4, normals, offsets, 4, clipped);
  for (int i = 0; i < count; ++i) {
    const float dist = dot(sub(V[0], clipped[i]), n);
    if (dist < 0.0f) add_box_triangle_contact(out, add(apply(Rb, clipped[i]), cb), normal, -dist);
  }
}

}  // namespace box_mesh_detail

int32_t box_triangle_contacts(const VECTOR3& h, const c_rotation& Rb, const VECTOR3& cb, const c_mesh_triangle& tri,
                              const c_rotation& Rm, const VECTOR3& tm, std::vector<c_box_triangle_contact>& out,
                              int32_t* code_out) {
  using namespace box_mesh_detail;
  out.clear();
  if (code_out != nullptr) *code_out = 0;
  const float he[3] = {h.x, h.y, h.z};
  // The triangle in the box's frame.
  VECTOR3 V[3];
  for (int k = 0; k < 3; ++k) V[k] = apply_transposed(Rb, sub(add(apply(Rm, tri.corner[k]), tm), cb));

  c_axis_search axis;
  if (!SearchFaceAxes(V, he, axis) || !SearchTriangleNormal(V, he, axis) || !SearchEdgePairs(V, he, axis)) return 0;
  if (axis.code == 0) return 0;
  if (code_out != nullptr) *code_out = axis.code;

  const float depth = -axis.best;
  const VECTOR3 normal = apply(Rb, axis.n);
  if (axis.code >= 5) {
    EdgeEdgeContact(h, Rb, cb, tri, Rm, tm, axis, normal, depth, out);
    return 1;
  }
  if (axis.code <= 3) {
    BoxFaceContacts(V, he, axis, Rb, cb, normal, out);
  } else {
    TriangleFaceContacts(V, he, axis.n, Rb, cb, normal, out);
  }
  return static_cast<int32_t>(out.size());
}

// --- the query ---

bool c_box_mesh_query::collide(i_geom* box_geom, i_geom* mesh_geom, bool /*make_contacts*/) {
  touching = false;
  collider = nullptr;
  auto* box = static_cast<c_geom_box*>(box_geom);
  auto* mesh = static_cast<c_geom_mesh*>(mesh_geom);
  c_collider_mesh_box* wrapper = prepare_collider(box, mesh, collider_kind_box, &c_geom_handler::default_mesh_box);
  // Without a wrapper the test cannot run; nothing is kept, so another
  // pair's status is never read as this one's.
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;
  if (mesh->get_mesh() == nullptr) return false;

  box_obb = box->get_oriented_box();
  const bool result = wrapper->collide(box_obb, *mesh->get_mesh(), mesh->get_world_matrix());
  test_ran = result;
  geom1 = box;
  geom2 = mesh;
  if (!result || !wrapper->get_contact_status() || wrapper->get_touched().empty()) return false;
  // Without bodies the touch is neither reported nor made into contacts.
  if (box->get_body() == nullptr || mesh->get_body() == nullptr) return true;

  const c_mesh& data = *mesh->get_mesh();
  triangles.clear();
  for (const uint32_t index : wrapper->get_touched()) {
    c_mesh_triangle& t = triangles.emplace_back();
    data.get_triangle(index, t.corner);
  }
  touching = true;
  get_num_contacts();
  return test_ran;
}

int32_t c_box_mesh_query::get_num_contacts() {
  if (triangles.empty()) return 0;
  auto* box = static_cast<c_geom_box*>(geom1);
  auto* mesh = static_cast<c_geom_mesh*>(geom2);
  const c_matrix4& world = mesh->get_world_matrix();
  const c_rotation Rm = rotation_part(world);
  const VECTOR3 tm = translation_part(world);
  const c_rotation Rb{{{box_obb.axis_x.x, box_obb.axis_y.x, box_obb.axis_z.x},
                       {box_obb.axis_x.y, box_obb.axis_y.y, box_obb.axis_z.y},
                       {box_obb.axis_x.z, box_obb.axis_y.z, box_obb.axis_z.z}}};
  const c_contact_sink sink(box, mesh);
  int32_t made = 0;
  // Neighbouring triangles report the points on their shared edges and
  // corners each: such repeats are merged across the whole test, as within
  // one triangle. Counted twice, they would make the resting box's rows twice
  // as stiff, and the position pass would lift it clear of the mesh, where
  // the next velocity pass finds no contact to stop its fall.
  m_merged.clear();
  for (const c_mesh_triangle& tri : triangles) {
    box_triangle_contacts(box_obb.half_extents, Rb, box_obb.position, tri, Rm, tm, m_contacts);
    for (const c_box_triangle_contact& c : m_contacts)
      add_box_triangle_contact(m_merged, c.position, c.normal, c.depth);
  }
  if (sink.ready()) {
    for (const c_box_triangle_contact& c : m_merged) {
      sink.add(c.position, c.normal, c.depth);
      ++made;
    }
  }
  triangles.clear();
  return made;
}

bool box_mesh_pair_test(c_collision_queries& queries, i_geom* box, i_geom* mesh) {
  c_box_mesh_query& query = queries.box_mesh;
  query.collide(box, mesh, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
