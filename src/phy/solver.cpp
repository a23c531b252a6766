#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zqv::phy {

namespace solver_detail {

// v += r * delta. The response is read into registers first: the stores
// into v could otherwise alias it and force a reload after each one.
inline void AddScaled(c_vector6& v, const c_vector6& r, float delta) {
  const float r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3], r4 = r[4], r5 = r[5];
  const float v0 = v[0] + r0 * delta, v1 = v[1] + r1 * delta, v2 = v[2] + r2 * delta;
  const float v3 = v[3] + r3 * delta, v4 = v[4] + r4 * delta, v5 = v[5] + r5 * delta;
  v[0] = v0;
  v[1] = v1;
  v[2] = v2;
  v[3] = v3;
  v[4] = v4;
  v[5] = v5;
}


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
  // Rebuilt in place from the member defaults: g++ compiles assign's copies of
  // one blank row through a stack temporary that stalls every row.
  context.rows.clear();
  context.rows.resize(static_cast<size_t>(budget));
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
  using solver_detail::AddScaled;
  c_constraint_row* rows = context.rows.data();
  c_vector6* dv = context.delta_velocity.data();
  const int32_t count = context.active_row_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t r = 0; r < count; ++r) {
      c_constraint_row& row = rows[r];
      const int32_t b1 = row.body1;
      const int32_t b2 = row.body2;
      float c = -row.rhs;
      if (b1 >= 0) c -= dot6(row.jacobian1, dv[b1]);
      if (b2 >= 0) c -= dot6(row.jacobian2, dv[b2]);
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
      if (b1 >= 0) AddScaled(dv[b1], row.response1, delta);
      if (b2 >= 0) AddScaled(dv[b2], row.response2, delta);
    }
  }
}

}  // namespace zqv::phy
