// The sphere-mesh query, the reference path: the plain contact making of
// every touched triangle. fast/sphere_mesh.cpp makes the same contacts with
// the triangles' terms kept from test to test and the vectors in SIMD lanes.
#include "phy/sphere_mesh_query.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/contact_math.h"
#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/mesh_frame.h"
#include "phy/queries.h"
#include "phy/sphere_mesh_test.h"
#include "phy/sphere_triangle.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace sphere_mesh_detail {

using namespace sphere_triangle;

[[gnu::always_inline]] inline float Distance(const VECTOR3& a, const VECTOR3& b) {
  return contact_math::LengthBy(sub(a, b));
}

const surface_pair kDefaultPair;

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

}  // namespace sphere_mesh_detail

bool sphere_triangle_contact(const float sphere[4], const float tri[9], float& depth, float& s, float& t,
                             int32_t& region) {
  using namespace sphere_mesh_detail;
  region = -1;
  const VECTOR3 centre{sphere[0], sphere[1], sphere[2]};
  const VECTOR3 p0{tri[0], tri[1], tri[2]};
  const VECTOR3 e1 = sub({tri[3], tri[4], tri[5]}, p0);
  const VECTOR3 e2 = sub({tri[6], tri[7], tri[8]}, p0);
  const VECTOR3 n = contact_math::Unit(cross(e1, e2));
  if (dot(n, sub(centre, p0)) < 0.0f) return false;
  float a, b, c, det;
  TriangleTerms(e1, e2, a, b, c, det);
  return ClosestOnTriangle(sphere[3], sub(p0, centre), e1, e2, a, b, c, det, depth, s, t, region);
}

void merge_mesh_contact(std::vector<c_contact>& records, const c_contact& c) {
  sphere_mesh_detail::MergeTouch(records, c);
}

// --- the query ---

bool c_sphere_mesh_query::collide(i_geom* sphere_geom, i_geom* mesh_geom, bool make_contacts) {
  if constexpr (kFastPathBuilt) {
    if (fast_path) return fast::sphere_mesh_collide(*this, fast_scratch(), sphere_geom, mesh_geom, make_contacts);
  }
  return sphere_mesh_test::run(
      *this, sphere_geom, mesh_geom, make_contacts, &sphere_in_rigid_frame,
      [this](const c_matrix4& world, const VECTOR3& centre, float radius, c_body* sphere_body, c_body* mesh_body) {
        this->make_contacts(world, centre, radius, sphere_body, mesh_body);
      });
}

fast::c_sphere_mesh_scratch& c_sphere_mesh_query::fast_scratch() {
  if constexpr (kFastPathBuilt) {
    if (m_fast.get() == nullptr) [[unlikely]] {
      m_fast.set(fast::make_sphere_mesh_scratch(), &fast::free_sphere_mesh_scratch);
    }
  }
  return *m_fast.get();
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

namespace {

// The sphere (centre and radius in the mesh's frame) against the mesh.
struct c_sphere_in_mesh {
  VECTOR3 centre;
  float ball[4];
  float lean;  // edge and corner normals lean from the face toward the centre by this
};

// One candidate per touched triangle, in the mesh's frame, then placed.
void GatherCandidates(std::vector<c_contact>& candidates, const c_mesh& mesh, const std::vector<uint32_t>& touched,
                      const c_sphere_in_mesh& sphere, const c_matrix4& world, const c_body* sphere_body,
                      const c_body* mesh_body) {
  const float w = sphere.lean;
  candidates.clear();
  for (const uint32_t tri : touched) {
    uint32_t corners[3];
    VECTOR3 p[3];
    mesh.get_triangle_indices(tri, corners);
    mesh.get_triangle(tri, p);
    const float triangle[9] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z};
    float depth = 0, s = 0, t = 0;
    int32_t region = -1;
    if (!sphere_triangle_contact(sphere.ball, triangle, depth, s, t, region)) continue;
    const VECTOR3 point = add(add(scale(p[0], 1.0f - s - t), scale(p[1], s)), scale(p[2], t));
    const VECTOR3 face = scale(cross(sub(p[1], p[0]), sub(p[2], p[0])), -1.0f);
    VECTOR3 n = face;
    if (region != 0) n = add(scale(normalize(face), w), scale(normalize(sub(point, sphere.centre)), 1.0f - w));
    // Too short a normal has no direction: the touch is left out.
    if (contact_math::LargestAbs(n) <= FLT_EPSILON) continue;
    const VECTOR3 at = transform_point(world, point);
    c_contact& c = candidates.emplace_back();
    for (int k = 0; k < 3; ++k) c.face_vertices[k] = static_cast<int32_t>(corners[k]);
    c.interior_flag = region == 0 ? 0 : 1;
    c.depth = depth;
    c.offset1 = sub(at, sphere_body->position);
    c.offset2 = sub(at, mesh_body->position);
    c.normal = rotate_by(world, normalize(n));
    c.face_normal = normalize(face);
  }
}

// Interior touches first, so an edge touch beside one is dropped whatever
// the triangles' order.
void MergeCandidates(const std::vector<c_contact>& candidates, std::vector<c_contact>& merged) {
  merged.clear();
  for (const c_contact& c : candidates) {
    if (c.interior_flag == 0) merge_mesh_contact(merged, c);
  }
  for (const c_contact& c : candidates) {
    if (c.interior_flag != 0) merge_mesh_contact(merged, c);
  }
}

// The merged touches into the sphere's world. A still or kinematic surface
// keeps only the touches the ball moves toward or rests on. Judged after
// merging: an edge touch hidden by the face beside it must not come back
// when the ball lifts off that face. Too slow a relative motion has no
// direction: such touches all stay.
void AddMergedContacts(const std::vector<c_contact>& merged, const surface_pair& pair, c_geom_sphere* sphere,
                       c_geom_mesh* mesh_geom, c_body* sphere_body, c_body* mesh_body) {
  const VECTOR3 relative = sub(sphere_body->linear_velocity, mesh_body->linear_velocity);
  const bool judge_motion = mesh_body->dynamic == 0 && length(relative) > kMeshContactRestSpeed;
  const VECTOR3 motion = normalize(relative);
  c_dynamic_system& target = *sphere_body->world;
  for (const c_contact& m : merged) {
    const VECTOR3 n = normalize(m.normal);
    if (judge_motion && dot(motion, n) < 0.0f) continue;
    c_contact c;
    for (int k = 0; k < 3; ++k) c.face_vertices[k] = m.face_vertices[k];
    c.interior_flag = m.interior_flag;
    c.body1 = sphere_body;
    c.geom1 = sphere;
    c.body2 = mesh_body;
    c.geom2 = mesh_geom;
    c.depth = m.depth;
    c.offset1 = m.offset1;
    c.offset2 = m.offset2;
    c.normal = n;
    c.face_normal = m.face_normal;
    c.friction = pair.friction;
    c.anisotropy = pair.anisotropy;
    c.restitution = pair.restitution;
    compute_tangent_basis(n, c.tangent1, c.tangent2);
    target.add_contact(c);
  }
}

}  // namespace

void c_sphere_mesh_query::make_contacts(const c_matrix4& world, const VECTOR3& sphere_centre, float radius,
                                        c_body* sphere_body, c_body* mesh_body) {
  if constexpr (kFastPathBuilt) {
    if (fast_path) {
      return fast::make_sphere_mesh_contacts(*this, fast_scratch(), world, sphere_centre, radius, sphere_body,
                                             mesh_body);
    }
  }
  auto* sphere = static_cast<c_geom_sphere*>(geom1);
  auto* mesh_geom = static_cast<c_geom_mesh*>(geom2);
  const c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh_geom->handler;
  const surface_pair& pair = handler != nullptr ? handler->get_surface_pair(sphere->material, mesh_geom->material)
                                                : sphere_mesh_detail::kDefaultPair;
  const VECTOR3 centre = transform_point(mesh_geom->get_inverse_world_matrix(), sphere_centre);
  const c_sphere_in_mesh shape{centre, {centre.x, centre.y, centre.z, radius}, pair.restitution};
  GatherCandidates(m_candidates, *mesh_geom->get_mesh(), collider->get_touched(), shape, world, sphere_body, mesh_body);
  MergeCandidates(m_candidates, m_merged);
  AddMergedContacts(m_merged, pair, sphere, mesh_geom, sphere_body, mesh_body);
}

// --- dispatch ---

bool sphere_mesh_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* mesh) {
  c_sphere_mesh_query& query = queries.sphere_mesh;
  query.collide(sphere, mesh, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
