// Constraint rows and the state of one row build.
//
// A step turns contacts and joints into rows, each a linear constraint on
// the velocities of at most two dynamic bodies, and solves them by
// projected Gauss-Seidel: rows are visited in order and each one's impulse
// is corrected and clamped against the velocity changes the others have
// made so far. The same machinery runs twice per step, on velocities and
// then on pseudo-velocities that only move the bodies.
//
// Layout is chosen for the iteration: a row carries its jacobians and the
// inverse-mass products, and body velocities sit in two flat per-body arrays
// addressed by index, so one row update touches one row and two entries.
// The iteration itself runs on packed copies of the rows (the values it
// reads, the body entries resolved to addresses, stretches of rows of one
// shape) and writes the impulses back; every sum keeps the rows' order.
// Rows on different bodies commute, so a stretch of rows on one body each
// runs four bodies side by side, each body's rows in their order, as long
// as no row's bounds read a row of another body in the same stretch; a
// stretch of rows on two bodies runs two pairs of bodies side by side.
// All storage lives in the world, is reused from step to step and only grows.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "math/vector.h"

namespace zqv::phy {

// Linear part, then angular part.
using c_vector6 = std::array<float, 6>;

inline c_vector6 make_vector6(const VECTOR3& linear, const VECTOR3& angular) {
  return {linear.x, linear.y, linear.z, angular.x, angular.y, angular.z};
}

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

static_assert(sizeof(c_constraint_row) == 43 * 4, "a row is 43 plain 32-bit values");

// The part of a row the iteration reads and writes, packed for one pass and
// written back at the end of iterate_rows (the impulse). The first slot
// holds the row's first dynamic body, so a row on one body (the common case:
// a contact or joint against the fixed world) reads a single slot; a second
// dynamic body sits in a side record. Jacobians and responses are padded to
// eight floats for aligned loads.
struct alignas(16) c_packed_second {
  float jacobian[8];
  float response[8];
  c_vector6* velocity;
};

struct alignas(16) c_packed_row {
  float jacobian[8];
  float response[8];
  c_vector6* velocity;            // delta_velocity entry of the first slot's body; null for none
  const c_packed_second* second;  // null for none
  const float* bound_impulse;     // impulse scaling the bounds; null for fixed bounds
  float neg_rhs;
  float diagonal;
  float inverse_diagonal;
  float impulse;
  float lo;  // fixed bounds come ordered; scaled ones as the row has them
  float hi;
  float friction;
  int32_t isotropic;
};

// Four rows on four different bodies, one per lane, run side by side: value
// k of lane l is row l's. Each lane does exactly the arithmetic of its row
// alone. A lane without a row keeps its body's velocity as it is.
// A pair quad holds up to two rows on two bodies each, one in lanes 0 and 1
// and one in lanes 2 and 3, on four different bodies: the lane of the row's
// first body (keep) holds its values and takes the other lane's dot
// product; the other lane (partner) holds that body's jacobian and response
// and takes the first lane's impulse change.
struct alignas(16) c_packed_quad {
  float jacobian[6][4];
  float response[6][4];
  float neg_rhs[4];
  float diagonal[4];
  float inverse_diagonal[4];
  float impulse[4];
  float lo[4];  // as in c_packed_row
  float hi[4];
  float friction[4];
  uint32_t keep[4];                // all ones for a row, zero for an empty lane
  uint32_t partner[4];             // pair quads: all ones for a row's second lane
  const float* bound_impulse[4];  // read by scaled bounds only
};

// A stretch of the pass run with one loop. Rows one at a time: packed rows
// of one shape, how many dynamic bodies (0 to 2) plus 3 x how the bounds are
// found (fixed, scaled by another row's impulse, isotropic). Rows four at a
// time: packed quads (shape kQuadRun + bounds), rows on one body each, whose
// lanes keep the bodies' velocities across the stretch, or pair quads (shape
// kPairRun + bounds), rows on two bodies each.
struct c_packed_run {
  int32_t begin;
  int32_t end;
  int32_t shape;
  c_vector6* lanes[4];  // quads only: the lanes' bodies
  // The loop made for the run, and the first and last packed row or quad.
  void (*sweep)(const c_packed_run& run) = nullptr;
  void* first = nullptr;
  void* last = nullptr;
};

inline constexpr int32_t kQuadRun = 9;
inline constexpr int32_t kPairRun = 12;

// A dynamic body's factors from jacobian to response: inverse mass three
// times, then the inverse inertia three times (padded).
struct alignas(16) c_body_response_scale {
  float head[4];
  float tail[4];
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

  // Per dynamic body, filled by the world before complete_rows.
  std::vector<c_body_response_scale> response_scales;

  // Working copies of iterate_rows; they only grow. complete_rows packs
  // them for the pass that follows, iterate_rows otherwise packs them itself.
  std::vector<c_packed_row> packed_rows;
  std::vector<c_packed_second> packed_seconds;
  std::vector<c_packed_quad> packed_quads;
  std::vector<c_packed_run> packed_runs;
  int32_t packed_run_count = 0;
  // Per active row: where it is packed (a packed row, or ~(4 x quad +
  // lane)) and its impulse there. Per packed row and per quad lane: the row
  // in it, -1 for an empty lane.
  std::vector<int32_t> packed_places;
  std::vector<float*> packed_impulses;
  std::vector<int32_t> packed_sources;
  std::vector<int32_t> packed_cells;
  std::vector<int32_t> packed_lane_of;  // per body, all zero between plans
  int32_t packed_row_count = 0;
  int32_t packed_quad_count = 0;
  c_vector6 idle_velocity{};  // taken by the empty lanes of a quad
  // Stands in for the rows of a quad's empty lanes in the row finish: what
  // it holds reaches only those lanes, whose impulse changes are masked off.
  c_constraint_row idle_row{};
  // The pack complete_rows made: it holds addresses into this context's
  // arrays, so a copied context or moved storage packs afresh.
  struct c_pack_stamp {
    const c_solver_context* context = nullptr;  // null: nothing packed
    const c_constraint_row* rows = nullptr;
    const c_vector6* velocities = nullptr;
    int32_t count = 0;
    bool position_pass = false;
  } packed;

  int32_t row_capacity() const { return static_cast<int32_t>(rows.capacity()); }
  // The block joints and contacts give their rows: the last one started.
  int32_t current_block() const { return static_cast<int32_t>(row_blocks.size()) - 1; }
};

// Sizes the context for a build of budget rows over body_count dynamic
// bodies: rows reset to their defaults (but for the body copies and
// responses a kept row leaves to complete_rows), blocks emptied, both
// velocity arrays zeroed. Storage grows to a power of two and is never
// given back.
void reset_rows(c_solver_context& context, int32_t budget, int32_t body_count);

// Finishes every row of the budget: copies the body indices, forms the
// responses from response_scales, the diagonal and, for a row that moves a
// body, the inverse diagonal; then packs the active rows for iterate_rows
// of the pass.
void complete_rows(c_solver_context& context, bool position_pass);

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
