// Terms of the world's step that both paths read: the constants, how a row
// names a body, and the friction rows' directions.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "phy/body.h"
#include "phy/solver.h"
#include "phy/vector_ops.h"

namespace zqv::phy::step_terms {

inline constexpr float kContactSoftness = 0.1f;
inline constexpr float kRestSpeedSquared = 0.0001f;  // slower bodies are not moved by the integrator

// A contact names a dynamic body by its 0-based index, any other by minus
// its 1-based kinematic index, no body by -1.
inline int32_t contact_slot(const c_body* body) {
  if (body == nullptr) return -1;
  return body->dynamic ? body->index - 1 : -body->index;
}

inline float inverse_inertia(const c_body& body) { return body.inertia > 0.0f ? 1.0f / body.inertia : 0.0f; }

// The list of the bodies' response scales, with room for count bodies.
inline c_body_response_scale* room_for_scales(std::vector<c_body_response_scale>& scales, size_t count) {
  if (scales.size() < count) {
    scales.reserve(std::bit_ceil(count));
    scales.resize(count);
  }
  return scales.data();
}

// The force and torque on a body this step: the accumulators, or its local
// force turned into the world (with the accumulators and the extra force
// its flags add).
inline void applied_force(const c_body& b, VECTOR3& force, VECTOR3& torque) {
  force = b.force_accumulator;
  torque = b.torque_accumulator;
  if (b.local_force_flags & 1) {
    const c_rotation R = rotation_of(b.orientation);
    force = apply(R, b.local_force);
    if (b.force_flags & 1) force = add(force, b.force_accumulator);
    if (b.extra_force_flags & 1) force = add(force, b.extra_force);
    torque = apply(R, cross(b.local_force_point, b.local_force));
    if (b.force_flags & 2) torque = add(torque, b.torque_accumulator);
  }
}

// The gravity a body feels: fast bodies feel less of its z component, so a
// ball racing down the slope is not pressed into the playfield as hard.
inline VECTOR3 felt_gravity(const c_body& b, const VECTOR3& gravity) {
  const float relief = std::min(std::max(0.0f, length(b.linear_velocity) + 0.7f * gravity.z) / 10.0f, 0.999f);
  return {gravity.x, gravity.y, gravity.z * (1.0f - relief)};
}

// Friction row f of R (R up to 10) points along cos(f pi / R) tangent1 +
// sin(f pi / R) tangent2; the cosines and sines are worked out once, in
// double.
struct c_friction_directions {
  float cosine[11][10];
  float sine[11][10];
};
const c_friction_directions& friction_directions();

}  // namespace zqv::phy::step_terms
