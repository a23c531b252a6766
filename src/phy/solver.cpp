// The reference row finish and iteration, written for reading; the fast
// path (fast/solver.cpp) computes the same bits from packed copies.
#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "phy/fast/fast.h"

namespace zqv::phy {

namespace {

template <class T>
[[gnu::noinline]] void ReservePowerOfTwo(std::vector<T>& v, size_t want) {
  v.reserve(std::bit_ceil(want));
}

template <class T>
inline void GrowToPowerOfTwo(std::vector<T>& v, int32_t count) {
  const size_t want = static_cast<size_t>(std::max(count, 0));
  if (want > v.capacity()) [[unlikely]]
    ReservePowerOfTwo(v, want);
}

// response = M^-1 jacobian for one slot; answers jacobian . response.
float FinishSlot(const c_vector6& jacobian, c_vector6& response, const c_body_response_scale& scale) {
  for (int k = 0; k < 4; ++k) response[k] = jacobian[k] * scale.head[k];
  for (int k = 4; k < 6; ++k) response[k] = jacobian[k] * scale.tail[k - 4];
  return dot6(jacobian, response);
}

// The impulse a row takes from its bounds: its own (position pass, or a row
// without a friction row), its normal row's impulse times its factors, or
// the isotropic clamp at friction times that impulse.
float ClampToBounds(const c_solver_context& context, const c_constraint_row& row, bool position_pass, float impulse) {
  float lo = row.lo;
  float hi = row.hi;
  if (!position_pass && row.friction_row >= 0) {
    const float normal = context.rows[static_cast<size_t>(row.friction_row)].impulse;
    if (row.isotropic != 0) {
      hi = std::max(0.0f, normal) * row.friction;
      lo = -hi;
    } else {
      lo *= normal;
      hi *= normal;
    }
  }
  return std::clamp(impulse, std::min(lo, hi), std::max(lo, hi));
}

// One Gauss-Seidel update of one row.
void SolveRow(c_solver_context& context, c_constraint_row& row, bool position_pass) {
  c_vector6* velocity = context.delta_velocity.data();
  float c = -row.rhs;
  if (row.body1 >= 0) c -= dot6(row.jacobian1, velocity[row.body1]);
  if (row.body2 >= 0) c -= dot6(row.jacobian2, velocity[row.body2]);
  const float next =
      ClampToBounds(context, row, position_pass, (row.diagonal * row.impulse + c) * row.inverse_diagonal);
  const float delta = next - row.impulse;
  row.impulse = next;
  if (row.body1 >= 0) {
    c_vector6& v = velocity[row.body1];
    for (int k = 0; k < 6; ++k) v[k] = v[k] + row.response1[k] * delta;
  }
  if (row.body2 >= 0) {
    c_vector6& v = velocity[row.body2];
    for (int k = 0; k < 6; ++k) v[k] = v[k] + row.response2[k] * delta;
  }
}

c_friction_polygon_table MakeFrictionTable() {
  c_friction_polygon_table table{};
  for (int set = 0; set < kFrictionRowSets; ++set) {
    const int rows = 2 * (set + 1);
    const float full = static_cast<float>(std::tan(3.14159265358979323846 / (2.0 * rows)));
    for (int a = 0; a < kFrictionAnisotropySteps; ++a) {
      // Along the first tangent the bound never changes; every other
      // direction grows with the anisotropy up to the regular polygon.
      const float share = static_cast<float>(a) / 99.0f;
      table.entry[set][a][0] = full;
      for (int g = 1; g <= rows / 2 && g < kFrictionDirections; ++g) table.entry[set][a][g] = full * share;
    }
  }
  return table;
}

}  // namespace

const c_friction_polygon_table& friction_polygon_table() {
  static const c_friction_polygon_table table = MakeFrictionTable();
  return table;
}

float friction_row_bound(int32_t friction_rows, int32_t f, float anisotropy) {
  const int32_t set = std::clamp(friction_rows / 2 - 1, 0, kFrictionRowSets - 1);
  int32_t g = f < friction_rows / 2 + 1 ? f : friction_rows - f;
  g = std::clamp(g, 0, kFrictionDirections - 1);
  const float a = std::clamp(anisotropy * 100.0f, 0.0f, 100.0f);
  const float whole = std::floor(a);
  const int32_t i = std::clamp(static_cast<int32_t>(whole), 0, kFrictionAnisotropySteps - 1);
  const int32_t next = std::min(i + 1, kFrictionAnisotropySteps - 1);
  const float w = std::clamp((a - whole) / 100.0f, 0.0f, 1.0f);
  const auto& e = friction_polygon_table().entry[set];
  return (1.0f - w) * e[i][g] + w * e[next][g];
}

void reset_rows(c_solver_context& context, int32_t budget, int32_t body_count) {
  budget = std::max(budget, 0);
  GrowToPowerOfTwo(context.rows, budget);
  // Rows kept from the last build take the blank row's values, new rows are
  // copies of it. A kept row's body copies and responses stay as they were:
  // finish_rows writes the copies of every row and the response of every
  // slot with a body, and a slot without one has its response read by
  // nobody.
  static const c_constraint_row blank{};
  const size_t kept = std::min(context.rows.size(), static_cast<size_t>(budget));
  context.rows.resize(static_cast<size_t>(budget), blank);
  c_constraint_row* rows = context.rows.data();
  for (size_t r = 0; r < kept; ++r) {
    std::memcpy(row_words(rows[r]), row_words(blank), (row_layout::kContact + 1) * sizeof(float));
    rows[r].restitution = blank.restitution;
  }
  context.row_count = budget;
  context.active_row_count = budget;
  context.row_blocks.clear();
  GrowToPowerOfTwo(context.delta_velocity, body_count);
  GrowToPowerOfTwo(context.predicted_velocity, body_count);
  context.delta_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.predicted_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.body_count = body_count;
  ++context.build;
}

void finish_rows(c_solver_context& context, bool position_pass) {
  if constexpr (kFastPathBuilt) {
    if (context.fast_path) return fast::finish_rows(context, position_pass);
  }
  const c_body_response_scale* scales = context.response_scales.data();
  for (int32_t r = 0; r < context.row_count; ++r) {
    c_constraint_row& row = context.rows[static_cast<size_t>(r)];
    row.body1_copy = row.body1;
    row.body2_copy = row.body2;
    float diagonal = 0;
    if (row.body1 >= 0) diagonal += FinishSlot(row.jacobian1, row.response1, scales[row.body1]);
    if (row.body2 >= 0) diagonal += FinishSlot(row.jacobian2, row.response2, scales[row.body2]);
    row.diagonal = diagonal;
    // A row with nothing to push against gets no impulse.
    const bool moves = row.body1 >= 0 || row.body2 >= 0;
    if (moves && diagonal + row.softness > 0.0f) row.inverse_diagonal = 1.0f / (diagonal + row.softness);
  }
}

void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations) {
  if constexpr (kFastPathBuilt) {
    if (context.fast_path) return fast::iterate_rows(context, position_pass, iterations);
  }
  const int32_t count = context.active_row_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t r = 0; r < count; ++r) SolveRow(context, context.rows[static_cast<size_t>(r)], position_pass);
  }
}

}  // namespace zqv::phy
