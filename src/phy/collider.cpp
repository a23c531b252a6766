#include "phy/collider.h"

#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/mesh_frame.h"

namespace zqv::phy {

void collider_settings::apply(aabb::Collider& collider) const {
  collider.SetFirstContact(first_contact);
  collider.SetPrimitiveTests(primitive_tests);
  collider.SetTemporalCoherence(temporal_coherence);
}

void collider_settings::apply_ray(aabb::RayCollider& collider) const {
  apply(collider);
  collider.SetClosestHit(closest_hit);
  collider.SetClosestHit(ray_closest_hit);
  collider.SetMaxDist(max_distance);
  collider.SetCulling(false);
}

MATRIX4 to_aabb_matrix(const c_matrix4& m) {
  MATRIX4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out.m[4 * j + i] = m.m[i][j];
  }
  return out;
}

bool c_collider_mesh_mesh::collide(const c_mesh& mesh0, const c_matrix4& world0, const c_mesh& mesh1,
                                   const c_matrix4& world1) {
  cache.model0 = &mesh0.model;
  cache.model1 = &mesh1.model;
  const MATRIX4 w0 = to_aabb_matrix(world0);
  const MATRIX4 w1 = to_aabb_matrix(world1);
  return collider.Collide(cache, &w0, &w1);
}

bool c_collider_mesh_sphere::collide(const c_sphere_shape& sphere, const c_mesh& mesh, const c_matrix4& world) {
  // Collide's world-to-model step, read straight from the rigid matrix; a
  // non-finite centre stays non-finite, and is refused as Collide refuses it.
  return collider.CollideLocal(cache, sphere_in_rigid_frame(world, sphere.centre, sphere.radius), mesh.model);
}

bool c_collider_mesh_box::collide(const c_oriented_box& box, const c_mesh& mesh, const c_matrix4& world) {
  const MATRIX4 w = to_aabb_matrix(world);
  const aabb::OBB obb{box.position, box.half_extents, {box.axis_x, box.axis_y, box.axis_z}};
  return collider.Collide(cache, obb, mesh.model, &w);
}

void c_collider_mesh_ray::apply_settings() {
  settings.apply_ray(collider);
  collider.SetDestination(&faces);
  settings_valid = collider.ValidateSettings() == nullptr;
}

bool c_collider_mesh_ray::collide(const c_ray_shape& ray, const c_mesh& mesh, const c_matrix4& world) {
  // A copied wrapper must not write into the list of the one it came from.
  collider.SetDestination(&faces);
  const MATRIX4 w = to_aabb_matrix(world);
  return collider.Collide(aabb::Ray{ray.origin, ray.direction}, mesh.model, &w, &face_cache);
}

bool c_collider_mesh_lss::collide(const c_segment_shape& capsule, const c_mesh& mesh, const c_matrix4& world) {
  const MATRIX4 w = to_aabb_matrix(world);
  return collider.Collide(cache, aabb::LSS{capsule.from, capsule.to, capsule.radius}, mesh.model, &w);
}

}  // namespace zqv::phy
