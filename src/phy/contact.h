// Contact records, the collision query interface and the detector callback.
#pragma once

#include <cfloat>
#include <cstdint>

#include "math/vector.h"
#include "util/ref_count.h"

namespace zqv::phy {

struct c_body;
class i_geom;

// One contact point between two bodies, as a query hands it to the world.
// Vectors are in the world frame; the normal points from geom1 toward geom2.
struct c_contact {
  // Mesh triangle the contact lies on, kept for merging; not read by the solver
  int32_t face_vertices[3] = {0, 0, 0};
  int32_t interior_flag = 0;  // 0 inside the triangle, 1 on an edge or corner

  // The pair
  c_body* body1 = nullptr;
  i_geom* geom1 = nullptr;
  c_body* body2 = nullptr;
  i_geom* geom2 = nullptr;

  // The touch
  float depth = 0;        // 0 or more
  VECTOR3 offset1{};      // contact point minus body1's position
  VECTOR3 offset2{};      // contact point minus body2's position
  VECTOR3 normal{};       // unit
  VECTOR3 face_normal{};  // mesh frame, kept for merging; not read by the solver

  // Impulse bounds and surface
  float lo = 0;  // bounds of the normal impulse in the velocity pass
  float hi = FLT_MAX;
  uint8_t reserved_flag = 0;
  float friction = 0;
  float anisotropy = 1.0f;  // friction along tangent2 relative to tangent1
  float restitution = 0;
  int32_t friction_rows = 2;  // 0, or even from 2 to 10
  VECTOR3 tangent1{};         // (tangent1, tangent2, normal) is orthonormal
  VECTOR3 tangent2{};

  // Optional rows
  uint32_t flags = 0;  // 1: one reserved row; 2: spin row about the normal; 4: friction aims at surface_speed
  float spin_target = 0;
  float spin_limit = 0;
  float surface_speed = 0;  // sliding speed along tangent2 under flag 4
  int32_t contact_value = 0;
};

// The friction rows the solver builds for a record: friction_rows held to
// an even count from 0 to 10.
inline int32_t solver_friction_rows(const c_contact& c) {
  if (c.friction_rows <= 0) return 0;
  return c.friction_rows >= 10 ? 10 : (c.friction_rows & ~1);
}

// Rows a record adds beside its normal and friction rows: one for flag 1
// (reserved, left unwritten) and one for flag 2 (spin).
inline int32_t solver_extra_rows(const c_contact& c) { return ((c.flags & 1) ? 1 : 0) + ((c.flags & 2) ? 1 : 0); }

// Hears every contact record at the moment the world stores it, in the
// order the queries submit them. Process-wide; the default does nothing.
using contact_hook_fn = void (*)(c_contact* stored);
extern contact_hook_fn contact_added_hook;

// A collision test between two kinds of geometry. Each query keeps the
// result of its last test only; every geometry handler has its own set.
class i_collision_query : public util::i_ref_<0> {
 public:
  // Writes the contacts of the last test into the world of the first geom's
  // body and answers how many (see each query for what it counts).
  virtual int32_t get_num_contacts() = 0;
  // The last test was carried out.
  virtual bool is_collided() = 0;
  // The last test found contact.
  virtual bool get_contact_status() = 0;

  i_geom* geom1 = nullptr;  // the pair of the last test
  i_geom* geom2 = nullptr;
};

// Told about colliding pairs in which a geom carries the report flag.
class i_detector_callback : public util::i_ref_<0> {
 public:
  virtual void on_collide(i_geom* first, i_geom* second) = 0;
  // Once per step iteration, after the first collision pass.
  virtual void after_collide() {}
  // Once after all iterations of a step.
  virtual void end_step() {}
};

}  // namespace zqv::phy
