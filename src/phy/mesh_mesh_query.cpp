// Mesh against mesh and capsule against mesh.
#include "phy/mesh_mesh_query.h"

#include <cfloat>
#include <cmath>

#include "phy/collider_choice.h"
#include "phy/contact_math.h"
#include "phy/contact_record.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"
#include "phy/simulation_context.h"
#include "phy/sphere_triangle.h"

namespace zqv::phy {

namespace mesh_mesh_detail {

// One third as the centroid's factor: the corner sum times this.
constexpr float kThird = 0.33333334f;

void PlaceTriangle(const c_mesh& mesh, uint32_t index, const c_matrix4& world, VECTOR3 out[3]) {
  mesh.get_triangle(index, out);
  for (int k = 0; k < 3; ++k) out[k] = transform_point(world, out[k]);
}

}  // namespace mesh_mesh_detail

bool probe_triangle_contact(const VECTOR3& centre, float radius, const VECTOR3& a, const VECTOR3& b, const VECTOR3& c,
                            float& depth, float& s, float& t, bool& interior) {
  using namespace sphere_triangle;
  interior = false;
  const VECTOR3 e1 = sub(b, a);
  const VECTOR3 e2 = sub(c, a);
  const float h = dot(normalize(cross(e1, e2)), sub(centre, a));
  if (h < 0.0f) return false;  // behind
  float ea, eb, ec, det;
  TriangleTerms(e1, e2, ea, eb, ec, det);
  const VECTOR3 D = sub(a, centre);
  float within = 0;
  int32_t region = -1;
  const bool near = ClosestOnTriangle(radius, D, e1, e2, ea, eb, ec, det, within, s, t, region);
  interior = region == 0;
  if (!near) {
    depth = length(add(D, add(scale(e1, s), scale(e2, t))));
    return false;
  }
  // Measured from the plane, not from the closest point.
  depth = radius - h;
  return true;
}

// --- mesh against mesh ---

bool c_mesh_mesh_query::collide(i_geom* a, i_geom* b, bool make_contacts) {
  collider = nullptr;
  auto* mesh1 = static_cast<c_geom_mesh*>(a);
  auto* mesh2 = static_cast<c_geom_mesh*>(b);
  c_collider_mesh_mesh* wrapper =
      prepare_collider(mesh1, mesh2, collider_kind_mesh_mesh, &c_geom_handler::default_mesh_mesh);
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;
  if (mesh1->get_mesh() == nullptr || mesh2->get_mesh() == nullptr) return false;

  const bool result =
      wrapper->collide(*mesh1->get_mesh(), mesh1->get_world_matrix(), *mesh2->get_mesh(), mesh2->get_world_matrix());
  geom1 = mesh1;
  test_ran = result;
  geom2 = mesh2;
  if (result && wrapper->get_contact_status() && make_contacts) get_num_contacts();
  return result;
}

bool c_mesh_mesh_query::get_contact_status() { return collider != nullptr && collider->get_contact_status(); }

int32_t c_mesh_mesh_query::get_num_contacts() {
  using namespace mesh_mesh_detail;
  if (collider == nullptr || !test_ran) return 0;
  const uint32_t pairs = collider->get_num_pairs();
  if (pairs == 0) return 0;
  auto* mesh1 = static_cast<c_geom_mesh*>(geom1);
  auto* mesh2 = static_cast<c_geom_mesh*>(geom2);
  if (mesh1->get_mesh() == nullptr || mesh2->get_mesh() == nullptr) return 0;
  const c_matrix4& world1 = mesh1->get_world_matrix();
  const c_matrix4& world2 = mesh2->get_world_matrix();

  m_candidates.clear();
  const aabb::Pair* pair = collider->get_pairs();
  for (uint32_t p = 0; p < pairs; ++p) {
    VECTOR3 T1[3], T2[3];
    PlaceTriangle(*mesh1->get_mesh(), pair[p].id0, world1, T1);
    PlaceTriangle(*mesh2->get_mesh(), pair[p].id1, world2, T2);
    const VECTOR3 front = normalize(cross(sub(T1[1], T1[0]), sub(T1[2], T1[0])));
    // Mesh 2's triangle probed by a small sphere at its centroid.
    const VECTOR3 centre = scale(add(add(T2[0], T2[1]), T2[2]), kThird);
    float depth = 0, s = 0, t = 0;
    bool interior = false;
    const bool hit = probe_triangle_contact(centre, kProbeRadius, T1[0], T1[1], T1[2], depth, s, t, interior);
    const VECTOR3 closest = add(add(scale(T1[0], 1.0f - s - t), scale(T1[1], s)), scale(T1[2], t));
    const VECTOR3 toward = interior ? scale(front, -1.0f) : sub(closest, centre);
    if (!hit || contact_math::LargestAbs(toward) <= FLT_EPSILON) continue;
    m_candidates.push_back({normalize(toward), closest, depth});
  }

  c_contact_sink sink(mesh1, mesh2);
  if (!sink.ready()) return 0;
  sink.set_friction_rows(6);
  for (const c_candidate& c : m_candidates) sink.add(c.point, scale(c.normal, -1.0f), c.depth);
  return static_cast<int32_t>(m_candidates.size());
}

// --- capsule against mesh ---

bool c_lss_mesh_query::collide(i_geom* capsule_geom, i_geom* mesh_geom, bool make_contacts) {
  collider = nullptr;
  auto* capsule = static_cast<c_geom_lss*>(capsule_geom);
  auto* mesh = static_cast<c_geom_mesh*>(mesh_geom);
  c_collider_mesh_lss* wrapper = prepare_collider(capsule, mesh, collider_kind_lss, &c_geom_handler::default_mesh_lss);
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;
  if (mesh->get_mesh() == nullptr) return false;

  const c_matrix4& world = mesh->get_world_matrix();
  const bool result = wrapper->collide(capsule->get_segment(), *mesh->get_mesh(), world);
  geom1 = capsule;
  test_ran = result;
  geom2 = mesh;
  if (result && wrapper->get_contact_status() && make_contacts) get_num_contacts();

  // The debug view: the touched triangles, in the world.
  const c_geom_handler* handler = capsule->handler != nullptr ? capsule->handler : mesh->handler;
  i_debug_drawer* drawer =
      handler != nullptr && handler->context != nullptr ? handler->context->get_debug_drawer() : nullptr;
  if (drawer != nullptr && wrapper->get_contact_status()) {
    for (const uint32_t index : wrapper->get_touched()) {
      VECTOR3 corner[3];
      mesh_mesh_detail::PlaceTriangle(*mesh->get_mesh(), index, world, corner);
      const float corners[9] = {corner[0].x, corner[0].y, corner[0].z, corner[1].x, corner[1].y,
                                corner[1].z, corner[2].x, corner[2].y, corner[2].z};
      drawer->draw_triangle(corners);
    }
  }
  return result;
}

bool c_lss_mesh_query::get_contact_status() { return collider != nullptr && collider->get_contact_status(); }

// --- dispatch ---

bool mesh_mesh_pair_test(c_collision_queries& queries, i_geom* mesh1, i_geom* mesh2) {
  c_mesh_mesh_query& query = queries.mesh_mesh;
  query.collide(mesh1, mesh2, true);
  return query.get_contact_status();
}

bool lss_mesh_pair_test(c_collision_queries& queries, i_geom* capsule, i_geom* mesh) {
  c_lss_mesh_query& query = queries.lss_mesh;
  query.collide(capsule, mesh, true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
