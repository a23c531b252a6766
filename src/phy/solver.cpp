#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zqv::phy {

namespace solver_detail {

#if defined(__SSE2__)
template <int k>
inline __m128 LaneOf(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), k));
}

// ((((p0 + p1) + p2) + p3) + q0) + q1: the products are formed side by
// side, the sum stays one addition at a time, left to right like dot6.
inline float SumInOrder(__m128 p, __m128 q) {
  __m128 s = _mm_add_ss(p, LaneOf<1>(p));
  s = _mm_add_ss(s, LaneOf<2>(p));
  s = _mm_add_ss(s, LaneOf<3>(p));
  s = _mm_add_ss(s, q);
  s = _mm_add_ss(s, LaneOf<1>(q));
  return _mm_cvtss_f32(s);
}

// Values 4 and 5 of a six-value vector, the other lanes zero. The pair
// moves as one 64-bit value; memcpy keeps that free of aliasing doubts.
inline __m128 LoadTail(const float* v) {
  double pair;
  std::memcpy(&pair, v + 4, sizeof pair);
  return _mm_castpd_ps(_mm_set_sd(pair));
}
inline void StoreTail(float* v, __m128 t) {
  const double pair = _mm_cvtsd_f64(_mm_castps_pd(t));
  std::memcpy(v + 4, &pair, sizeof pair);
}
#endif

// The dot product of a padded, aligned row vector with six values.
inline float Dot6(const float* j, const float* v) {
#if defined(__SSE2__)
  return SumInOrder(_mm_mul_ps(_mm_loadu_ps(v), _mm_load_ps(j)), _mm_mul_ps(LoadTail(v), _mm_load_ps(j + 4)));
#else
  return j[0] * v[0] + j[1] * v[1] + j[2] * v[2] + j[3] * v[3] + j[4] * v[4] + j[5] * v[5];
#endif
}

// v += r * delta over six values; r is padded and aligned.
inline void AddScaled(float* v, const float* r, float delta) {
#if defined(__SSE2__)
  const __m128 d = _mm_set1_ps(delta);
  _mm_storeu_ps(v, _mm_add_ps(_mm_loadu_ps(v), _mm_mul_ps(_mm_load_ps(r), d)));
  StoreTail(v, _mm_add_ps(LoadTail(v), _mm_mul_ps(_mm_load_ps(r + 4), d)));
#else
  for (int k = 0; k < 6; ++k) v[k] = v[k] + r[k] * delta;
#endif
}

void PackSlot(float* jacobian, float* response, const c_vector6& j, const c_vector6& r) {
#if defined(__SSE2__)
  _mm_store_ps(jacobian, _mm_loadu_ps(j.data()));
  _mm_store_ps(jacobian + 4, LoadTail(j.data()));
  _mm_store_ps(response, _mm_loadu_ps(r.data()));
  _mm_store_ps(response + 4, LoadTail(r.data()));
#else
  for (int k = 0; k < 6; ++k) {
    jacobian[k] = j[k];
    response[k] = r[k];
  }
  jacobian[6] = jacobian[7] = 0.0f;
  response[6] = response[7] = 0.0f;
#endif
}

template <class T>
void GrowTo(std::vector<T>& v, int32_t count) {
  const size_t want = static_cast<size_t>(std::max(count, 0));
  if (v.size() >= want) return;
  v.reserve(std::bit_ceil(want));
  v.resize(want);
}

// Sizes the packed arrays for count active rows.
void PreparePacking(c_solver_context& context, int32_t count) {
  GrowTo(context.packed_rows, count);
  GrowTo(context.packed_seconds, count);
  GrowTo(context.packed_runs, count);
  context.packed_run_count = 0;
}

enum : int32_t { kFixedBounds = 0, kScaledBounds = 1, kIsotropicBounds = 2 };

// Gathers packed rows into stretches of one shape.
class c_run_builder {
 public:
  explicit c_run_builder(c_solver_context& context) : m_context(context), m_runs(context.packed_runs.data()) {}
  ~c_run_builder() { m_context.packed_run_count = m_count; }
  c_run_builder(const c_run_builder&) = delete;
  c_run_builder& operator=(const c_run_builder&) = delete;

  void add(int32_t r, int32_t shape) {
    if (shape == m_shape) {
      m_runs[m_count - 1].end = r + 1;
      return;
    }
    m_runs[m_count++] = {r, r + 1, shape};
    m_shape = shape;
  }

 private:
  c_solver_context& m_context;
  c_packed_run* m_runs;
  int32_t m_count = 0;
  int32_t m_shape = -1;
};

// Packs row r of count active rows; seconds counts the side records used.
// Packs the row's values beside the bodies; answers how its bounds are found.
inline int32_t PackScalars(const c_constraint_row& row, c_packed_row& p, c_packed_row* packed,
                           const c_constraint_row* rows, int32_t count, bool position_pass) {
  p.neg_rhs = -row.rhs;
  p.diagonal = row.diagonal;
  p.inverse_diagonal = row.inverse_diagonal;
  p.impulse = row.impulse;
  p.friction = row.friction;
  p.isotropic = row.isotropic;
  if (!position_pass && row.friction_row >= 0) {
    // The iteration updates the packed impulse of an active row only.
    p.bound_impulse = row.friction_row < count ? &packed[row.friction_row].impulse : &rows[row.friction_row].impulse;
    p.lo = row.lo;
    p.hi = row.hi;
    return row.isotropic != 0 ? kIsotropicBounds : kScaledBounds;
  }
  p.bound_impulse = nullptr;
  p.lo = std::min(row.lo, row.hi);
  p.hi = std::max(row.lo, row.hi);
  return kFixedBounds;
}

// Packs row r of count active rows; seconds counts the side records used.
// Answers the row's shape.
inline int32_t PackRow(c_solver_context& context, int32_t r, int32_t count, bool position_pass, int32_t& seconds) {
  c_constraint_row* rows = context.rows.data();
  c_vector6* dv = context.delta_velocity.data();
  c_packed_row* packed = context.packed_rows.data();
  const c_constraint_row& row = rows[r];
  c_packed_row& p = packed[r];
  p.second = nullptr;
  p.velocity = nullptr;
  int32_t bodies = 0;
  if (row.body1 >= 0) {
    PackSlot(p.jacobian, p.response, row.jacobian1, row.response1);
    p.velocity = &dv[row.body1];
    bodies = 1;
    if (row.body2 >= 0) {
      c_packed_second& s = context.packed_seconds[static_cast<size_t>(seconds++)];
      PackSlot(s.jacobian, s.response, row.jacobian2, row.response2);
      s.velocity = &dv[row.body2];
      p.second = &s;
      bodies = 2;
    }
  } else if (row.body2 >= 0) {
    PackSlot(p.jacobian, p.response, row.jacobian2, row.response2);
    p.velocity = &dv[row.body2];
    bodies = 1;
  }
  return bodies + 3 * PackScalars(row, p, packed, rows, count, position_pass);
}

// One sweep over a stretch of rows of one shape.
template <int32_t Bodies, int32_t Bounds>
void SweepRun(c_packed_row* row, c_packed_row* end) {
  for (; row != end; ++row) {
    float c = row->neg_rhs;
    if constexpr (Bodies >= 1) c -= Dot6(row->jacobian, row->velocity->data());
    if constexpr (Bodies == 2) c -= Dot6(row->second->jacobian, row->second->velocity->data());
    float next = (row->diagonal * row->impulse + c) * row->inverse_diagonal;

    float lo = row->lo;
    float hi = row->hi;
    if constexpr (Bounds != kFixedBounds) {
      const float p = *row->bound_impulse;
      if constexpr (Bounds == kIsotropicBounds) {
        hi = std::max(0.0f, p) * row->friction;
        lo = -hi;
      } else {
        lo *= p;
        hi *= p;
      }
      const float low = std::min(lo, hi);
      hi = std::max(lo, hi);
      lo = low;
    }
    next = std::clamp(next, lo, hi);

    const float delta = next - row->impulse;
    row->impulse = next;
    if constexpr (Bodies >= 1) AddScaled(row->velocity->data(), row->response, delta);
    if constexpr (Bodies == 2) AddScaled(row->second->velocity->data(), row->second->response, delta);
  }
}

template <int32_t Bounds>
void SweepRunWithBodies(int32_t bodies, c_packed_row* row, c_packed_row* end) {
  switch (bodies) {
    case 0:
      SweepRun<0, Bounds>(row, end);
      break;
    case 1:
      SweepRun<1, Bounds>(row, end);
      break;
    default:
      SweepRun<2, Bounds>(row, end);
  }
}

// Builds the packed copies of the active rows for one pass.
void PackRows(c_solver_context& context, bool position_pass) {
  const int32_t count = context.active_row_count;
  PreparePacking(context, count);
  int32_t seconds = 0;
  c_run_builder runs(context);
  for (int32_t r = 0; r < count; ++r) runs.add(r, PackRow(context, r, count, position_pass, seconds));
}

// response = jacobian scaled by the body's factors, stored in the row and,
// with the jacobian, in a packed slot; answers jacobian . response.
inline float FinishSlot(const c_vector6& j, c_vector6& response, const c_body_response_scale& scale,
                        float* packed_jacobian, float* packed_response) {
#if defined(__SSE2__)
  const __m128 jh = _mm_loadu_ps(j.data());
  const __m128 jt = LoadTail(j.data());
  const __m128 rh = _mm_mul_ps(jh, _mm_load_ps(scale.head));
  const __m128 rt = _mm_mul_ps(jt, _mm_load_ps(scale.tail));
  _mm_storeu_ps(response.data(), rh);
  StoreTail(response.data(), rt);
  _mm_store_ps(packed_jacobian, jh);
  _mm_store_ps(packed_jacobian + 4, jt);
  _mm_store_ps(packed_response, rh);
  _mm_store_ps(packed_response + 4, rt);
  return SumInOrder(_mm_mul_ps(jh, rh), _mm_mul_ps(jt, rt));
#else
  for (int k = 0; k < 3; ++k) {
    response[k] = j[k] * scale.head[k];
    response[k + 3] = j[k + 3] * scale.tail[0];
  }
  PackSlot(packed_jacobian, packed_response, j, response);
  return dot6(j, response);
#endif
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
  // Rows kept from the last build are overwritten by a blank one, new rows
  // are built from the member defaults.
  static const c_constraint_row blank{};
  const size_t kept = std::min(context.rows.size(), static_cast<size_t>(budget));
  context.rows.resize(static_cast<size_t>(budget));
  c_constraint_row* rows = context.rows.data();
  for (size_t r = 0; r < kept; ++r) std::memcpy(&rows[r], &blank, sizeof(c_constraint_row));
  context.row_count = budget;
  context.active_row_count = budget;
  context.row_blocks.clear();
  solver_detail::GrowToPowerOfTwo(context.delta_velocity, body_count);
  solver_detail::GrowToPowerOfTwo(context.predicted_velocity, body_count);
  context.delta_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.predicted_velocity.assign(static_cast<size_t>(body_count), c_vector6{});
  context.body_count = body_count;
  context.packed = {};
}

void complete_rows(c_solver_context& context, bool position_pass) {
  using namespace solver_detail;
  const int32_t count = context.row_count;
  const int32_t active = std::min(context.active_row_count, count);
  PreparePacking(context, active);
  c_constraint_row* rows = context.rows.data();
  c_vector6* dv = context.delta_velocity.data();
  c_packed_row* packed = context.packed_rows.data();
  c_packed_second* seconds = context.packed_seconds.data();
  const c_body_response_scale* scales = context.response_scales.data();
  c_packed_row spare_row;  // takes the slots of rows past the active ones
  c_packed_second spare_second;
  int32_t second_count = 0;
  c_run_builder runs(context);
  for (int32_t r = 0; r < count; ++r) {
    c_constraint_row& row = rows[r];
    const int32_t b1 = row.body1;
    const int32_t b2 = row.body2;
    row.body1_copy = b1;
    row.body2_copy = b2;
    const bool pack = r < active;
    c_packed_row& p = pack ? packed[r] : spare_row;
    p.velocity = nullptr;
    p.second = nullptr;
    float diagonal = 0;
    int32_t bodies = 0;
    if (b1 >= 0) {
      diagonal += FinishSlot(row.jacobian1, row.response1, scales[b1], p.jacobian, p.response);
      p.velocity = dv + b1;
      bodies = 1;
    }
    if (b2 >= 0) {
      if (bodies == 0) {
        diagonal += FinishSlot(row.jacobian2, row.response2, scales[b2], p.jacobian, p.response);
        p.velocity = dv + b2;
        bodies = 1;
      } else {
        c_packed_second& s = pack ? seconds[second_count++] : spare_second;
        diagonal += FinishSlot(row.jacobian2, row.response2, scales[b2], s.jacobian, s.response);
        s.velocity = dv + b2;
        p.second = &s;
        bodies = 2;
      }
    }
    row.diagonal = diagonal;
    // A row with nothing to push against gets no impulse.
    if (bodies > 0 && diagonal + row.softness > 0.0f) row.inverse_diagonal = 1.0f / (diagonal + row.softness);
    if (pack) runs.add(r, bodies + 3 * PackScalars(row, p, packed, rows, active, position_pass));
  }
  context.packed = {&context, context.rows.data(), context.delta_velocity.data(), active, position_pass};
}

void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations) {
  using namespace solver_detail;
  const int32_t count = context.active_row_count;
  if (count <= 0 || iterations <= 0) return;
  const c_solver_context::c_pack_stamp& stamp = context.packed;
  if (stamp.context != &context || stamp.rows != context.rows.data() ||
      stamp.velocities != context.delta_velocity.data() || stamp.count != count ||
      stamp.position_pass != position_pass) {
    PackRows(context, position_pass);
  }
  context.packed = {};  // the rows may change before the next call
  c_packed_row* packed = context.packed_rows.data();
  const c_packed_run* runs = context.packed_runs.data();
  const int32_t run_count = context.packed_run_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t k = 0; k < run_count; ++k) {
      const c_packed_run& run = runs[k];
      c_packed_row* begin = packed + run.begin;
      c_packed_row* end = packed + run.end;
      switch (run.shape / 3) {
        case kFixedBounds:
          SweepRunWithBodies<kFixedBounds>(run.shape % 3, begin, end);
          break;
        case kScaledBounds:
          SweepRunWithBodies<kScaledBounds>(run.shape % 3, begin, end);
          break;
        default:
          SweepRunWithBodies<kIsotropicBounds>(run.shape % 3, begin, end);
      }
    }
  }
  c_constraint_row* rows = context.rows.data();
  for (int32_t r = 0; r < count; ++r) rows[r].impulse = packed[r].impulse;
}

}  // namespace zqv::phy
