// A ray-cast wheel against a triangle mesh: the whole ground model of a
// vehicle wheel. The suspension ray finds the ground and makes one contact
// whose normal-impulse bounds act as a spring and damper, with a tyre grip
// that depends on the ground speed and an optional drive; the wheel's sphere
// finds everything the tyre rubs against and makes one contact per touched
// triangle. The query also writes the wheel's target spin and its two
// ground-speed fields. Each handler has its own (queries.h).
#pragma once

#include <cstdint>

#include "phy/contact.h"

namespace zqv::phy {

class c_collider_mesh_ray;
class c_collider_mesh_sphere;
class c_geom_mesh;
class c_geom_rcwheel;
struct c_collision_queries;

class c_rcwheel_mesh_query : public i_collision_query {
 public:
  // Runs the ray and the sphere test; true when both could run. A mesh geom
  // without mesh data, or a pair with no wrapper to run them, answers false
  // and keeps neither wrapper nor result.
  bool collide(c_geom_rcwheel* wheel, c_geom_mesh* mesh, bool make_contacts);

  // Makes the contacts of the last test and shortens the wheel's
  // current_length to the ground; answers the ray's faces plus the touched
  // triangles, whether or not contacts were made.
  int32_t get_num_contacts() override;
  bool is_collided() override { return ray_ran && sphere_ran; }
  // The ray's contact status, else the sphere's.
  bool get_contact_status() override;

  c_collider_mesh_ray* ray_collider = nullptr;  // the wrappers of the last test, not owned
  c_collider_mesh_sphere* sphere_collider = nullptr;
  bool ray_ran = false;
  bool sphere_ran = false;
};

// The dispatch's wheel/mesh test: collide with contact making, then the status.
bool rcwheel_mesh_pair_test(c_collision_queries& queries, i_geom* wheel, i_geom* mesh);

}  // namespace zqv::phy
