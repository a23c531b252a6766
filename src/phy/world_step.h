// Terms of the world's step that both paths read: the constants, how a row
// names a body, and the friction rows' directions.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "phy/body.h"
#include "phy/solver.h"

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

// Friction row f of R (R up to 10) points along cos(f pi / R) tangent1 +
// sin(f pi / R) tangent2; the cosines and sines are worked out once, in
// double.
struct c_friction_directions {
  float cosine[11][10];
  float sine[11][10];
};
const c_friction_directions& friction_directions();

}  // namespace zqv::phy::step_terms
