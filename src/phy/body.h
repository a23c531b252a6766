// The rigid-body record of a world. A plain structure: the game and the
// engine's own code read and write its fields directly.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "math/vector.h"
#include "phy/pooled_ref.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

class c_dynamic_system;
class i_geom_placeable;
struct c_body;

// Sets of bodies and geoms are walked in creation order, never by address,
// so every run (and every replay) visits them the same way.
struct by_body_serial {
  bool operator()(const c_body* a, const c_body* b) const;
};
struct by_geom_serial {
  bool operator()(const i_geom_placeable* a, const i_geom_placeable* b) const;
};

inline constexpr float kKinematicMass = 3.40282347e38f;

struct c_body {
  c_body() = default;
  c_body(const c_body&) = delete;
  c_body& operator=(const c_body&) = delete;

  // Motion, world frame. Whoever writes position or orientation must call
  // moved() afterwards so that cached placements notice.
  uint8_t dynamic = 1;  // 0: kinematic, never moved by impulses
  // The step reads and writes both velocities as six floats in a row.
  VECTOR3 linear_velocity{};
  VECTOR3 angular_velocity{};  // radians per second
  VECTOR3 position{};          // centre of mass
  QUATERNION orientation{0, 0, 0, 1};

  // Forces
  VECTOR3 local_force{};           // body frame
  VECTOR3 local_force_point{};     // body frame; its torque is point x force
  uint32_t force_flags = 0;        // per-step copy of aero_flags: 1 adds the force accumulator, 2 the torque one
  uint32_t local_force_flags = 0;  // 1: local_force is used
  uint32_t extra_force_flags = 0;  // 1: extra_force is added (only together with local_force)
  VECTOR3 force_accumulator{};     // world frame, cleared by begin_step
  VECTOR3 torque_accumulator{};
  VECTOR3 extra_force{};

  // Drag and lift, computed into the force accumulator by begin_step
  uint32_t aero_flags = 0;  // nonzero turns them on
  float linear_drag = 0;    // force = linear_drag x velocity; negative values damp
  float lift_coefficient = 0;
  float lift_speed_limit = 0;  // above it the lift uses a velocity clamped to this speed
  VECTOR3 lift_axis{};         // body frame

  // Cached by begin_step from orientation and position
  c_matrix34 transform = kIdentity34;
  c_matrix34 inverse_transform = kIdentity34;

  // Mass; the inertia is one scalar moment for all axes
  float mass = 0.05f;  // kinematic bodies: kKinematicMass
  float inverse_mass = 20.0f;
  float inertia = 0.0005f;

  // Step state
  int32_t contact_count = 0;  // colliding geom pairs of this body in the current step
  uint32_t in_solve = 0;      // pulled into the current solve by an active joint
  uint8_t awake = 1;          // sleeping bodies keep their velocities and do not move
  int32_t index = 0;          // 1-based position in the world's dynamic or kinematic list

  // Change tokens: state_token gets a fresh cell whenever the body moves
  PooledRefPtr state_token = fresh_token();
  PooledRefPtr transform_token = state_token;  // the state the transforms were computed from
  PooledRefPtr spare_token = state_token;

  c_dynamic_system* world = nullptr;

  // Sleep and touch bookkeeping
  uint8_t at_rest = 0;  // rest candidate
  float sleep_timer = 0;
  uint8_t auto_sleep = 1;
  uint8_t touched = 0;
  std::set<c_body*, by_body_serial> touching;

  std::string name;
  std::string user_text;  // not used by the engine

  std::set<i_geom_placeable*, by_geom_serial> geoms;  // attached geometries

  uint64_t serial = 0;  // creation order within the world

  // Marks a change of position or orientation.
  void moved() { state_token.renew(); }
};

// Both velocities as six floats in a row, linear first (angular_velocity
// follows linear_velocity): the fast path reads and writes them that way.
inline float* velocity_words(c_body& b) { return &b.linear_velocity.x; }
inline const float* velocity_words(const c_body& b) { return &b.linear_velocity.x; }

// Rebuilds the cached transforms from the body's pose. Both come from one
// rotation matrix, as transform_of and inverse_transform_of give them, bit
// for bit.
void rebuild_transform(c_body& b);

// Rebuilds the cached transforms when the body moved since they were made.
// The test is inlined everywhere: most calls find them current.
ZQV_PHY_INLINE void refresh_transform(c_body& b) {
  if (b.transform_token == b.state_token) return;
  rebuild_transform(b);
}

inline bool by_body_serial::operator()(const c_body* a, const c_body* b) const { return a->serial < b->serial; }

}  // namespace zqv::phy
