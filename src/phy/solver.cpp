#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zqv::phy {

namespace solver_detail {

template <class T>
void GrowToPowerOfTwo(std::vector<T>& v, int32_t count) {
  const size_t want = static_cast<size_t>(std::max(count, 0));
  if (want > v.capacity()) v.reserve(std::bit_ceil(want));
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

}  // namespace solver_detail

const c_friction_polygon_table& friction_polygon_table() {
  static const c_friction_polygon_table table = solver_detail::MakeFrictionTable();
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
  solver_detail::GrowToPowerOfTwo(context.rows, budget);
  context.rows.assign(static_cast<size_t>(budget), c_constraint_row{});
  context.row_count = budget;
  context.active_row_count = budget;
  context.row_blocks.clear();
  solver_detail::GrowToPowerOfTwo(context.delta_velocity, body_count);
  solver_detail::GrowToPowerOfTwo(context.predicted_velocity, body_count);
  context.delta_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.predicted_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.body_count = body_count;
}

void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations) {
  c_constraint_row* rows = context.rows.data();
  c_vector6* dv = context.delta_velocity.data();
  const int32_t count = context.active_row_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t r = 0; r < count; ++r) {
      c_constraint_row& row = rows[r];
      float c = -row.rhs;
      if (row.body1 >= 0) c -= dot6(row.jacobian1, dv[row.body1]);
      if (row.body2 >= 0) c -= dot6(row.jacobian2, dv[row.body2]);
      float next = (row.diagonal * row.impulse + c) * row.inverse_diagonal;

      float lo = row.lo;
      float hi = row.hi;
      if (!position_pass && row.friction_row >= 0) {
        const float p = rows[row.friction_row].impulse;
        if (row.isotropic != 0) {
          hi = std::max(0.0f, p) * row.friction;
          lo = -hi;
        } else {
          lo *= p;
          hi *= p;
        }
      }
      next = std::clamp(next, std::min(lo, hi), std::max(lo, hi));

      const float delta = next - row.impulse;
      row.impulse = next;
      if (row.body1 >= 0) {
        for (int k = 0; k < 6; ++k) dv[row.body1][k] += row.response1[k] * delta;
      }
      if (row.body2 >= 0) {
        for (int k = 0; k < 6; ++k) dv[row.body2][k] += row.response2[k] * delta;
      }
    }
  }
}

}  // namespace zqv::phy
