// Constraint rows and the state of one row build.
//
// A step turns contacts and joints into rows, each a linear constraint on
// the velocities of at most two dynamic bodies, and solves them by
// projected Gauss-Seidel: rows are visited in order and each one's impulse
// is corrected and clamped against the velocity changes the others have
// made so far. The same machinery runs twice per step, on velocities and
// then on pseudo-velocities that only move the bodies.
//
// A build, in order: reset_rows sizes the context, the world writes the
// rows (contacts, then joints), finish_rows works out what the iteration
// needs of each row, iterate_rows solves. All storage lives in the world, is
// reused from step to step and only grows.
#pragma once

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/vector.h"
#include "phy/fast_path.h"

namespace zqv::phy {

// Linear part, then angular part.
using c_vector6 = std::array<float, 6>;

inline c_vector6 make_vector6(const VECTOR3& linear, const VECTOR3& angular) {
  return {linear.x, linear.y, linear.z, angular.x, angular.y, angular.z};
}

// Summed left to right: every form of the step keeps this order.
inline float dot6(const c_vector6& a, const c_vector6& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] + a[4] * b[4] + a[5] * b[5];
}

inline constexpr float kUnbounded = FLT_MAX;

struct c_constraint_row {
  // Solve
  float rhs = 0;
  float softness = 0;  // added to the diagonal
  float diagonal = 0;  // J M^-1 J^T
  float inverse_diagonal = 0;
  float impulse = 0;  // accumulated
  float lo = 0;       // bounds, or factors of the friction row's impulse
  float hi = 0;
  int32_t block = 0;

  // Friction
  int32_t friction_row = -1;  // row whose impulse scales the bounds; -1 for none
  int32_t contact_value = 0;  // carried along for the owner, not read by the solver
  float friction = 0.8f;      // coefficient of the isotropic clamp
  int32_t friction_index = -1;
  int32_t isotropic = 0;  // nonzero: clamp by friction instead of lo and hi

  // Bodies: 0-based dynamic index; negative for a body the solver does not move
  int32_t body1 = -1;
  int32_t body2 = -1;
  c_vector6 jacobian1{};
  c_vector6 jacobian2{};
  int32_t contact = -1;  // record the row came from
  int32_t body1_copy = -1;
  int32_t body2_copy = -1;
  c_vector6 response1{};  // M^-1 jacobian1
  c_vector6 response2{};
  float restitution = 0;
};

// The layout the fast path reads and writes whole groups of fields by: a
// row is 43 plain 32-bit values, these are where fields start.
namespace row_layout {
inline constexpr int kRhs = 0;  // then softness, diagonal, inverse_diagonal
inline constexpr int kDiagonal = 2;
inline constexpr int kImpulse = 4;         // then lo, hi, block
inline constexpr int kLo = 5;              // then hi, block, friction_row
inline constexpr int kBlock = 7;           // then friction_row, contact_value, friction
inline constexpr int kFrictionIndex = 11;  // then isotropic, body1, body2
inline constexpr int kBody1 = 13;
inline constexpr int kJacobian1 = 15;
inline constexpr int kJacobian2 = 21;
inline constexpr int kContact = 27;
inline constexpr int kResponse1 = 30;
inline constexpr int kResponse2 = 36;

constexpr int at(size_t offset) { return static_cast<int>(offset / 4); }
static_assert(sizeof(c_constraint_row) == 43 * 4);
static_assert(at(offsetof(c_constraint_row, rhs)) == kRhs && at(offsetof(c_constraint_row, softness)) == kRhs + 1 &&
              at(offsetof(c_constraint_row, diagonal)) == kDiagonal &&
              at(offsetof(c_constraint_row, inverse_diagonal)) == kDiagonal + 1);
static_assert(at(offsetof(c_constraint_row, impulse)) == kImpulse && at(offsetof(c_constraint_row, lo)) == kLo &&
              at(offsetof(c_constraint_row, hi)) == kLo + 1 && at(offsetof(c_constraint_row, block)) == kBlock &&
              at(offsetof(c_constraint_row, friction_row)) == kBlock + 1 &&
              at(offsetof(c_constraint_row, contact_value)) == kBlock + 2 &&
              at(offsetof(c_constraint_row, friction)) == kBlock + 3);
static_assert(at(offsetof(c_constraint_row, friction_index)) == kFrictionIndex &&
              at(offsetof(c_constraint_row, isotropic)) == kFrictionIndex + 1 &&
              at(offsetof(c_constraint_row, body1)) == kBody1 && at(offsetof(c_constraint_row, body2)) == kBody1 + 1);
static_assert(at(offsetof(c_constraint_row, jacobian1)) == kJacobian1 &&
              at(offsetof(c_constraint_row, jacobian2)) == kJacobian2 &&
              at(offsetof(c_constraint_row, contact)) == kContact &&
              at(offsetof(c_constraint_row, response1)) == kResponse1 &&
              at(offsetof(c_constraint_row, response2)) == kResponse2 &&
              at(offsetof(c_constraint_row, body1_copy)) == kContact + 1 &&
              at(offsetof(c_constraint_row, restitution)) == 42);
}  // namespace row_layout

// The row as its 43 values, for stores that cover neighbouring fields at once.
inline float* row_words(c_constraint_row& row) { return reinterpret_cast<float*>(&row); }
inline const float* row_words(const c_constraint_row& row) { return reinterpret_cast<const float*>(&row); }

// A dynamic body's factors from jacobian to response: inverse mass three
// times, then the inverse inertia three times (padded).
struct alignas(16) c_body_response_scale {
  float head[4];
  float tail[4];
};

inline c_body_response_scale make_response_scale(float inverse_mass, float inverse_inertia) {
  return {{inverse_mass, inverse_mass, inverse_mass, inverse_inertia}, {inverse_inertia, inverse_inertia, 0, 0}};
}

namespace fast {
struct c_pack;
}

// The friction rows' bound factors of the last row count and anisotropy
// (its bits) a contact build met; rows -1 while none was met. Contacts
// mostly share both, so the factors are kept from build to build.
struct c_friction_factors {
  float bounds[10] = {};
  int32_t rows = -1;
  uint32_t anisotropy = 0;
};

struct c_solver_context {
  // Rows of the current build; storage keeps its capacity between builds
  int32_t row_count = 0;  // the build's row budget
  std::vector<c_constraint_row> rows;
  int32_t active_row_count = 0;  // rows the iterations visit

  float step_length = 1.0f / 60.0f;
  float softness = 0.1f;  // of contact rows

  std::vector<int32_t> row_blocks;  // first row of each block

  // Per dynamic body: entry i belongs to the body whose index is i + 1
  std::vector<c_vector6> delta_velocity;      // change made by the rows
  std::vector<c_vector6> predicted_velocity;  // after gravity, forces and damping
  int32_t body_count = 0;

  // Per dynamic body, filled by the world before finish_rows.
  std::vector<c_body_response_scale> response_scales;

  c_friction_factors friction_factors;

  // Which path the build runs on (the world's switch), and the fast path's
  // working copies. Each reset_rows starts a new build: a pack made for an
  // earlier one is never taken for it.
  bool fast_path = kFastPathBuilt;
  int64_t build = 0;
  c_fast_slot<fast::c_pack> pack;

  int32_t row_capacity() const { return static_cast<int32_t>(rows.capacity()); }
  // The block joints and contacts give their rows: the last one started.
  int32_t current_block() const { return static_cast<int32_t>(row_blocks.size()) - 1; }
};

// Sizes the context for a build of budget rows over body_count dynamic
// bodies: rows reset to their defaults (but for the body copies and
// responses a kept row leaves to finish_rows), blocks emptied, both
// velocity arrays zeroed. Storage grows to a power of two and is never
// given back.
void reset_rows(c_solver_context& context, int32_t budget, int32_t body_count);

// Finishes every row of the budget: copies the body indices, forms the
// responses from response_scales, the diagonal and, for a row that moves a
// body, the inverse of diagonal plus softness. position_pass names the pass
// that iterates the rows next: the fast path packs them for it.
void finish_rows(c_solver_context& context, bool position_pass);

// One Gauss-Seidel sweep per iteration over the active rows. The position
// pass clamps every row to its bounds; the velocity pass scales the bounds
// of friction rows by the impulse of their normal row.
void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations);

// Bounds of the friction rows of one contact. Rows at these bounds form a
// polygon of 2R sides around the unit circle (R rows, each two-sided),
// squeezed along the second tangent by the anisotropy.
inline constexpr int kFrictionRowSets = 5;            // R = 2, 4, 6, 8, 10
inline constexpr int kFrictionAnisotropySteps = 100;  // hundredths, 0 to 99
inline constexpr int kFrictionDirections = 6;         // direction index up to R / 2

struct c_friction_polygon_table {
  float entry[kFrictionRowSets][kFrictionAnisotropySteps][kFrictionDirections];
};

const c_friction_polygon_table& friction_polygon_table();

// The bound factor (to be multiplied by the friction coefficient) of
// friction row f out of friction_rows (2 to 10, even) at the anisotropy.
float friction_row_bound(int32_t friction_rows, int32_t f, float anisotropy);

}  // namespace zqv::phy
