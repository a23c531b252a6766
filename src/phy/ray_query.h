// Ray tests: a ray geom against a mesh geom (through the ray collider
// wrapper) and against a sphere geom. Neither makes contact records; the
// callers read the hit back. Each query keeps its last test only; every
// geometry handler has its own (queries.h).
#pragma once

#include <cstdint>

#include "math/vector.h"
#include "phy/contact.h"

namespace zqv::phy {

class c_collider_mesh_ray;
class c_geom_ray;
class c_geom_mesh;
class c_geom_sphere;
struct c_collision_queries;

class c_ray_mesh_query : public i_collision_query {
 public:
  // The collider's result: whether the test could run. A mesh geom without
  // mesh data, or a pair with no wrapper to run it, answers false.
  bool collide(c_geom_ray* ray, c_geom_mesh* mesh, bool make_contacts);

  // Faces of the last test when it ran and hit, else 0. Builds nothing.
  int32_t get_num_contacts() override;
  bool is_collided() override { return test_ran; }
  bool get_contact_status() override;

  // Distance of the first face, or -1 without one.
  float get_distance();
  // The first face: its world-space corners, its vertex indices and the
  // barycentric u, v of the hit (point = p0 + u (p1 - p0) + v (p2 - p0)).
  // False without a face.
  bool get_contact(VECTOR3 triangle[3], int32_t indices[3], float uv[2]);

  c_collider_mesh_ray* collider = nullptr;  // the wrapper of the last test, not owned
  bool test_ran = false;

 private:
  bool has_face();
};

class c_ray_sphere_query : public i_collision_query {
 public:
  // Whether the ray's line meets the sphere; the ray's length is not read
  // and a sphere behind the origin hits with a negative distance. The flag
  // is ignored.
  bool collide(c_geom_ray* ray, c_geom_sphere* sphere, bool make_contacts);

  int32_t get_num_contacts() override { return hit ? 1 : 0; }
  bool is_collided() override { return hit; }
  bool get_contact_status() override { return hit; }

  VECTOR3 hit_point{};  // where the line enters the sphere
  float distance = 0;   // ray parameter of hit_point
  bool hit = false;
};

// The dispatch's ray/mesh test: collide with contact making, then the status.
bool ray_mesh_pair_test(c_collision_queries& queries, i_geom* ray, i_geom* mesh);

}  // namespace zqv::phy
