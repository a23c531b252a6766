#include "phy/ray_query.h"

#include <cmath>

#include "phy/collider.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/queries.h"

namespace zqv::phy {

// --- ray against mesh ---

bool c_ray_mesh_query::collide(c_geom_ray* ray, c_geom_mesh* mesh, bool make_contacts) {
  collider = nullptr;
  // Without mesh data or a wrapper the test cannot run; no wrapper is kept,
  // so the status of another pair's test is never read as this one's.
  if (ray == nullptr || mesh == nullptr || mesh->get_mesh() == nullptr) {
    test_ran = false;
    return false;
  }
  auto* wrapper = static_cast<c_collider_mesh_ray*>(select_dedicated_collider(ray, mesh, collider_kind_ray));
  if (wrapper == nullptr && ray->handler != nullptr) wrapper = ray->handler->default_mesh_ray;
  if (wrapper == nullptr) {
    test_ran = false;
    return false;
  }
  collider = wrapper;

  ray->update_pose();
  mesh->update_pose();
  wrapper->settings.max_distance = ray->get_length();
  wrapper->apply_settings();
  // The matrix is brought up to date here too: a cast between steps must not
  // see the mesh where it stood at the last update pass.
  const c_matrix4& world = mesh->get_world_matrix();
  const bool result = wrapper->collide(ray->get_ray(), *mesh->get_mesh(), world);

  test_ran = result;
  geom1 = ray;
  geom2 = mesh;
  if (result && wrapper->get_contact_status() && make_contacts) get_num_contacts();
  return result;
}

bool c_ray_mesh_query::get_contact_status() { return collider != nullptr && collider->get_contact_status(); }

int32_t c_ray_mesh_query::get_num_contacts() {
  if (!test_ran || !get_contact_status()) return 0;
  return static_cast<int32_t>(collider->get_faces().size());
}

bool c_ray_mesh_query::has_face() { return test_ran && get_contact_status() && !collider->get_faces().empty(); }

float c_ray_mesh_query::get_distance() { return has_face() ? collider->get_faces().front().distance : -1.0f; }

bool c_ray_mesh_query::get_contact(VECTOR3 triangle[3], int32_t indices[3], float uv[2]) {
  if (!has_face()) return false;
  const aabb::CollisionFace& face = collider->get_faces().front();
  auto* mesh_geom = static_cast<c_geom_mesh*>(geom2);
  const c_mesh* mesh = mesh_geom->get_mesh();
  uint32_t corners[3];
  mesh->get_triangle_indices(face.face_id, corners);
  VECTOR3 local[3];
  mesh->get_triangle(face.face_id, local);
  const c_matrix4& world = mesh_geom->get_world_matrix();
  for (int k = 0; k < 3; ++k) {
    indices[k] = static_cast<int32_t>(corners[k]);
    triangle[k] = transform_point(world, local[k]);
  }
  uv[0] = face.u;
  uv[1] = face.v;
  return true;
}

// --- ray against sphere ---

bool c_ray_sphere_query::collide(c_geom_ray* ray, c_geom_sphere* sphere, bool /*make_contacts*/) {
  hit = ray != nullptr && sphere != nullptr;
  if (!hit) return false;
  ray->update_pose();
  sphere->update_pose();
  const VECTOR3 o = ray->get_position();
  const VECTOR3 d = ray->get_world_direction();
  const VECTOR3 c = sphere->get_position();
  const float r = sphere->get_radius();
  const VECTOR3 oc = sub(o, c);
  const double a = dot(d, d);
  const double b = 2.0 * static_cast<double>(dot(d, oc));
  const double cc = dot(oc, oc) - r * r;
  const double disc = b * b - 4.0 * a * cc;
  if (disc < 0) {
    hit = false;
    return false;
  }
  const double t = (-b - std::sqrt(disc)) / (2.0 * a);
  distance = static_cast<float>(t);
  hit_point = add(o, scale(d, distance));
  return true;
}

// --- dispatch ---

bool ray_mesh_pair_test(c_collision_queries& queries, i_geom* ray, i_geom* mesh) {
  c_ray_mesh_query& query = queries.ray_mesh;
  query.collide(static_cast<c_geom_ray*>(ray), static_cast<c_geom_mesh*>(mesh), true);
  return query.get_contact_status();
}

}  // namespace zqv::phy
