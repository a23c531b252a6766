// The sphere-mesh query's test, shared by both paths: the wrapper for the
// pair, the collider's walk of the mesh's tree with the sphere moved into
// the mesh's frame, and the contacts. Internal to the query and its fast form.
#pragma once

#include "phy/body.h"
#include "phy/collider.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/sphere_mesh_query.h"

namespace zqv::phy::sphere_mesh_test {

// select_dedicated_collider for the pair, reading the wrapper fields of a
// sphere and a mesh directly (the usual kinds here).
[[gnu::always_inline]] inline i_collider* SelectSphereCollider(const i_geom* a, const i_geom* b) {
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

// c_sphere_mesh_query::collide with to_local(world, centre, radius) moving
// the sphere into the mesh's frame and contacts(world, centre, radius,
// sphere_body, mesh_body) making the contacts of a test that touched.
template <class ToLocal, class Contacts>
inline bool run(c_sphere_mesh_query& query, i_geom* sphere_geom, i_geom* mesh_geom, bool make_contacts,
                ToLocal to_local, Contacts contacts) {
  query.collider = nullptr;
  auto* sphere = static_cast<c_geom_sphere*>(sphere_geom);
  auto* mesh = static_cast<c_geom_mesh*>(mesh_geom);
  auto* wrapper = static_cast<c_collider_mesh_sphere*>(SelectSphereCollider(sphere, mesh));
  if (wrapper == nullptr) {
    c_geom_handler* handler = sphere->handler != nullptr ? sphere->handler : mesh->handler;
    if (handler != nullptr) wrapper = handler->default_mesh_sphere;
  }
  // Without a wrapper the test cannot run; nothing is kept, so another
  // pair's status is never read as this one's.
  if (wrapper == nullptr) {
    query.test_ran = false;
    return false;
  }
  query.collider = wrapper;
  wrapper->apply_settings();
  if (mesh->get_mesh() == nullptr) return false;

  // The sphere's pose brought up to date; its position is followed by its
  // world matrix, so it is read four floats at a time.
  const VECTOR3& centre = sphere->get_position();
  const float radius = sphere->get_radius();
  const c_matrix4& world = mesh->get_world_matrix();
  // The wrapper's collide, with the pose and matrix already at hand.
  const bool result =
      wrapper->collider.CollideLocal(wrapper->cache, to_local(world, centre, radius), mesh->get_mesh()->model);

  query.geom2 = mesh;
  query.test_ran = result;
  query.geom1 = sphere;
  // The pose and matrix just brought up to date are handed on as they are;
  // the checks are build_contacts' own.
  if (result && make_contacts && wrapper->get_contact_status() && !wrapper->get_touched().empty()) {
    c_body* sphere_body = sphere->get_body();
    c_body* mesh_body = mesh->get_body();
    if (sphere_body != nullptr && mesh_body != nullptr && !sphere->sensor && !mesh->sensor &&
        sphere_body->world != nullptr) {
      contacts(world, centre, radius, sphere_body, mesh_body);
    }
  }
  return result;
}

}  // namespace zqv::phy::sphere_mesh_test
