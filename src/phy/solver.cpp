#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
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

// Two sums like SumInOrder side by side, p and q in lane 0, r and t in
// lane 1: (((((p0 + p1) + p2) + p3) + q0) + q1) and the same over r and t.
inline __m128 SumPairInOrder(__m128 p, __m128 q, __m128 r, __m128 t) {
  const __m128 low = _mm_unpacklo_ps(p, r);   // p0 r0 p1 r1
  const __m128 high = _mm_unpackhi_ps(p, r);  // p2 r2 p3 r3
  const __m128 tail = _mm_unpacklo_ps(q, t);  // q0 t0 q1 t1
  __m128 s = _mm_add_ps(low, _mm_movehl_ps(low, low));
  s = _mm_add_ps(s, high);
  s = _mm_add_ps(s, _mm_movehl_ps(high, high));
  s = _mm_add_ps(s, tail);
  return _mm_add_ps(s, _mm_movehl_ps(tail, tail));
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

// Four six-value vectors turned so that value k of the four is in v[k].
inline void LoadLanes(const float* a, const float* b, const float* c, const float* d, __m128 (&v)[6]) {
  v[0] = _mm_loadu_ps(a);
  v[1] = _mm_loadu_ps(b);
  v[2] = _mm_loadu_ps(c);
  v[3] = _mm_loadu_ps(d);
  _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
  const __m128 ab = _mm_unpacklo_ps(LoadTail(a), LoadTail(b));  // a4 b4 a5 b5
  const __m128 cd = _mm_unpacklo_ps(LoadTail(c), LoadTail(d));
  v[4] = _mm_movelh_ps(ab, cd);
  v[5] = _mm_movehl_ps(cd, ab);
}

// LoadLanes backwards.
inline void StoreLanes(__m128 (&v)[6], float* a, float* b, float* c, float* d) {
  __m128 h0 = v[0], h1 = v[1], h2 = v[2], h3 = v[3];
  _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
  _mm_storeu_ps(a, h0);
  _mm_storeu_ps(b, h1);
  _mm_storeu_ps(c, h2);
  _mm_storeu_ps(d, h3);
  const __m128 ab = _mm_unpacklo_ps(v[4], v[5]);  // a4 a5 b4 b5
  const __m128 cd = _mm_unpackhi_ps(v[4], v[5]);
  StoreTail(a, ab);
  StoreTail(b, _mm_movehl_ps(ab, ab));
  StoreTail(c, cd);
  StoreTail(d, _mm_movehl_ps(cd, cd));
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
[[gnu::noinline]] void GrowToSlowly(std::vector<T>& v, size_t want) {
  v.reserve(std::bit_ceil(want));
  v.resize(want);
}

// Storage seldom grows: the check is inline, the growing is not.
template <class T>
inline void GrowTo(std::vector<T>& v, int32_t count) {
  const size_t want = static_cast<size_t>(std::max(count, 0));
  if (v.size() < want) [[unlikely]] GrowToSlowly(v, want);
}

// Sizes the packed arrays for count active rows: each run, packed row and
// quad holds at least one of them.
void PreparePacking(c_solver_context& context, int32_t count) {
  GrowTo(context.packed_rows, count);
  GrowTo(context.packed_seconds, count);
  GrowTo(context.packed_quads, count);
  GrowTo(context.packed_runs, count);
  GrowTo(context.packed_places, count);
  GrowTo(context.packed_sources, count);
  GrowTo(context.packed_impulses, count);
  GrowTo(context.packed_cells, 4 * count);
  GrowTo(context.packed_lane_of, std::max(context.body_count, static_cast<int32_t>(context.delta_velocity.size())));
  context.packed_run_count = 0;
  context.packed_row_count = 0;
  context.packed_quad_count = 0;
}

enum : int32_t { kFixedBounds = 0, kScaledBounds = 1, kIsotropicBounds = 2 };

// An impulse clamped to its row's bounds: fixed, scaled by the impulse the
// row's bounds follow, or the isotropic friction clamp.
template <int32_t Bounds>
[[gnu::always_inline]] inline float ClampToBounds(float next, float lo, float hi, const float* bound_impulse,
                                                  float friction) {
  if constexpr (Bounds != kFixedBounds) {
    const float p = *bound_impulse;
    if constexpr (Bounds == kIsotropicBounds) {
      hi = std::max(0.0f, p) * friction;
      lo = -hi;
    } else {
      lo *= p;
      hi *= p;
    }
    const float low = std::min(lo, hi);
    hi = std::max(lo, hi);
    lo = low;
  }
  return std::clamp(next, lo, hi);
}

// What the empty lanes of a quad with scaled bounds read as their bound.
const float kIdleBound = 0.0f;

// How many dynamic bodies (0 to 2) + 3 x how the bounds are found.
inline int32_t RowShape(const c_constraint_row& row, bool position_pass) {
  const int32_t bodies = (row.body1 >= 0 ? 1 : 0) + (row.body2 >= 0 ? 1 : 0);
  if (position_pass || row.friction_row < 0) return bodies;
  return bodies + 3 * (row.isotropic != 0 ? kIsotropicBounds : kScaledBounds);
}

// Whether a row has shape, a shape of rows on one body: RowShape's answer
// found with fewer steps. Exactly one body is dynamic when the signs of the
// two body fields differ.
template <bool PositionPass, bool Scaled>
[[gnu::always_inline]] inline bool HasOneBodyShape(const c_constraint_row& row, int32_t shape) {
  const int32_t one = row.body1 ^ row.body2;
  if constexpr (PositionPass) {
    return one < 0;
  } else if constexpr (!Scaled) {
    return (one & row.friction_row) < 0;
  } else {
    const int32_t bounds = row.isotropic != 0 ? 3 * kIsotropicBounds : 3 * kScaledBounds;
    return (one & ~row.friction_row) < 0 && 1 + bounds == shape;
  }
}

// The same for a shape of rows on no dynamic body (both body fields
// negative) or on two (neither negative).
template <bool PositionPass>
[[gnu::always_inline]] inline bool HasShape(const c_constraint_row& row, int32_t shape) {
  const bool bodies = shape % 3 == 0 ? (row.body1 & row.body2) < 0 : (row.body1 | row.body2) >= 0;
  if constexpr (PositionPass) {
    return bodies;
  } else {
    const int32_t f = row.friction_row;
    if (shape < 3) return bodies && f < 0;
    return bodies && f >= 0 && (row.isotropic != 0) == (shape >= 3 * kIsotropicBounds);
  }
}

// The row's first dynamic body, -1 for none.
inline int32_t FirstBody(const c_constraint_row& row) { return row.body1 >= 0 ? row.body1 : row.body2; }

// An empty lane: a response of -0 and a delta held at +0, so its body's
// velocity gains -0 and keeps every bit. The lane's other values stay as
// they were: they reach only its own impulse, which nobody reads, and its
// bound is read from a place that is always there.
void ClearLane(c_packed_quad& q, int32_t l) {
  for (int k = 0; k < 6; ++k) q.response[k][l] = -0.0f;
  q.keep[l] = 0;
  q.partner[l] = 0;
  q.bound_impulse[l] = &kIdleBound;
}

// --- sweeps ---

// One sweep over a stretch of rows of one shape. Distinct: no row has one
// body in both slots.
template <int32_t Bodies, int32_t Bounds, bool Distinct = false>
void SweepRun(const c_packed_run& run) {
  c_packed_row* row = static_cast<c_packed_row*>(run.first);
  c_packed_row* const end = static_cast<c_packed_row*>(run.last);
  for (; row != end; ++row) {
    float c = row->neg_rhs;
    float* v1 = nullptr;
    float* v2 = nullptr;
#if defined(__SSE2__)
    // The velocities are read once, before the impulse is stored.
    __m128 v1h, v1t, v2h, v2t;
    const c_packed_second* second = nullptr;
    if constexpr (Bodies >= 1) {
      v1 = row->velocity->data();
      v1h = _mm_loadu_ps(v1);
      v1t = LoadTail(v1);
    }
    if constexpr (Bodies == 1) {
      c -= SumInOrder(_mm_mul_ps(v1h, _mm_load_ps(row->jacobian)), _mm_mul_ps(v1t, _mm_load_ps(row->jacobian + 4)));
    }
    if constexpr (Bodies == 2) {
      second = row->second;
      v2 = second->velocity->data();
      v2h = _mm_loadu_ps(v2);
      v2t = LoadTail(v2);
      // Both dot products at once, then taken off one after the other.
      const __m128 dots = SumPairInOrder(
          _mm_mul_ps(v1h, _mm_load_ps(row->jacobian)), _mm_mul_ps(v1t, _mm_load_ps(row->jacobian + 4)),
          _mm_mul_ps(v2h, _mm_load_ps(second->jacobian)), _mm_mul_ps(v2t, _mm_load_ps(second->jacobian + 4)));
      c -= _mm_cvtss_f32(dots);
      c -= _mm_cvtss_f32(LaneOf<1>(dots));
    }
#else
    if constexpr (Bodies >= 1) {
      v1 = row->velocity->data();
      c -= Dot6(row->jacobian, v1);
    }
    if constexpr (Bodies == 2) {
      v2 = row->second->velocity->data();
      c -= Dot6(row->second->jacobian, v2);
    }
#endif
    const float impulse = row->impulse;
    float next = (row->diagonal * impulse + c) * row->inverse_diagonal;

    next = ClampToBounds<Bounds>(next, row->lo, row->hi, row->bound_impulse, row->friction);

    const float delta = next - impulse;
    row->impulse = next;
#if defined(__SSE2__)
    const __m128 d = _mm_set1_ps(delta);
    if constexpr (Bodies >= 1) {
      v1h = _mm_add_ps(v1h, _mm_mul_ps(_mm_load_ps(row->response), d));
      v1t = _mm_add_ps(v1t, _mm_mul_ps(_mm_load_ps(row->response + 4), d));
      _mm_storeu_ps(v1, v1h);
      StoreTail(v1, v1t);
    }
    if constexpr (Bodies == 2) {
      // One body in both slots takes the second change on top of the first.
      if (!Distinct && v2 == v1) {
        v2h = v1h;
        v2t = v1t;
      }
      _mm_storeu_ps(v2, _mm_add_ps(v2h, _mm_mul_ps(_mm_load_ps(second->response), d)));
      StoreTail(v2, _mm_add_ps(v2t, _mm_mul_ps(_mm_load_ps(second->response + 4), d)));
    }
#else
    if constexpr (Bodies >= 1) AddScaled(v1, row->response, delta);
    if constexpr (Bodies == 2) AddScaled(v2, row->second->response, delta);
#endif
  }
}

#if defined(__SSE2__)
inline __m128 Load4(const float* v) { return _mm_load_ps(v); }

// The impulses of a quad clamped to their bounds, each lane as ClampToBounds.
// Side by side: the lanes' bound impulses are the four values from
// bound_impulse[0] on (where an empty lane's bound does not count).
template <int32_t Bounds, bool SideBySide = false>
[[gnu::always_inline]] inline __m128 ClampQuad(const c_packed_quad& q, __m128 next) {
  __m128 lo;
  __m128 hi;
  if constexpr (Bounds == kFixedBounds) {
    lo = Load4(q.lo);
    hi = Load4(q.hi);
  } else {
    const __m128 p =
        SideBySide ? _mm_loadu_ps(q.bound_impulse[0])
                   : _mm_setr_ps(*q.bound_impulse[0], *q.bound_impulse[1], *q.bound_impulse[2], *q.bound_impulse[3]);
    if constexpr (Bounds == kIsotropicBounds) {
      // max(0, p) as std::max(0.0f, p) has it: p only when 0 < p.
      hi = _mm_mul_ps(_mm_max_ps(p, _mm_setzero_ps()), Load4(q.friction));
      lo = _mm_xor_ps(hi, _mm_set1_ps(-0.0f));
    } else {
      lo = _mm_mul_ps(Load4(q.lo), p);
      hi = _mm_mul_ps(Load4(q.hi), p);
    }
    // std::min(lo, hi) and std::max(lo, hi): hi only when it is below or above.
    const __m128 low = _mm_min_ps(hi, lo);
    hi = _mm_max_ps(hi, lo);
    lo = low;
  }
  // std::clamp: max(next, lo) first, lo only when next is below it.
  return _mm_min_ps(hi, _mm_max_ps(lo, next));
}

// The pieces a quad step is made of, shared by quads and pair quads.

// Each lane's jacobian . velocity: products of value 0 to 5 added in order.
[[gnu::always_inline]] inline __m128 QuadDot(const c_packed_quad& q, const __m128 (&v)[6]) {
  __m128 dot = _mm_mul_ps(v[0], Load4(q.jacobian[0]));
  for (int k = 1; k < 6; ++k) dot = _mm_add_ps(dot, _mm_mul_ps(v[k], Load4(q.jacobian[k])));
  return dot;
}

// Each lane's impulse after the step, clamped and stored, from its
// right-hand side less the dot products (c) and its impulse before.
template <int32_t Bounds, bool SideBySide = false>
[[gnu::always_inline]] inline __m128 QuadImpulse(c_packed_quad& q, __m128 c, __m128 impulse) {
  const __m128 next = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(Load4(q.diagonal), impulse), c), Load4(q.inverse_diagonal));
  const __m128 clamped = ClampQuad<Bounds, SideBySide>(q, next);
  _mm_store_ps(q.impulse, clamped);
  return clamped;
}

// Each lane's velocity moved along its response by its impulse change.
[[gnu::always_inline]] inline void QuadApply(const c_packed_quad& q, __m128 delta, __m128 (&v)[6]) {
  for (int k = 0; k < 6; ++k) v[k] = _mm_add_ps(v[k], _mm_mul_ps(Load4(q.response[k]), delta));
}

inline __m128 LoadMask(const uint32_t (&mask)[4]) { return _mm_load_ps(reinterpret_cast<const float*>(mask)); }

// A sweep over the quads of a run: the lanes' velocities are gathered into
// registers, value k of the four bodies in v[k], each quad takes a step,
// and the velocities are put back at the end.
template <class Step>
[[gnu::always_inline]] inline void SweepLanes(const c_packed_run& run, Step step) {
  c_packed_quad* q = static_cast<c_packed_quad*>(run.first);
  c_packed_quad* const end = static_cast<c_packed_quad*>(run.last);
  float* a = run.lanes[0]->data();
  float* b = run.lanes[1]->data();
  float* c = run.lanes[2]->data();
  float* d = run.lanes[3]->data();
  __m128 v[6];
  LoadLanes(a, b, c, d, v);
  for (; q != end; ++q) step(*q, v);
  StoreLanes(v, a, b, c, d);
}

// One sweep over a stretch of quads. Every lane repeats SweepRun's
// arithmetic for one body. Full: every lane of every quad holds a row, so
// no lane's impulse change is masked off. SideBySide: every quad's bound
// impulses are read as four values side by side, as ClampQuad has it.
template <int32_t Bounds, bool Full = false, bool SideBySide = false>
void SweepQuads(const c_packed_run& run) {
  SweepLanes(run, [](c_packed_quad& q, __m128(&v)[6]) __attribute__((always_inline)) {
    const __m128 impulse = Load4(q.impulse);
    const __m128 next = QuadImpulse<Bounds, SideBySide>(q, _mm_sub_ps(Load4(q.neg_rhs), QuadDot(q, v)), impulse);
    const __m128 change = _mm_sub_ps(next, impulse);
    QuadApply(q, Full ? change : _mm_and_ps(change, LoadMask(q.keep)), v);
  });
}

// A run of one quad with fixed bounds whose jacobians and responses
// FinishQuad stored by lane: values 0 to 3 of lane l in row l, values 4 and
// 5 of lanes 0 and 1 in row 4, of lanes 2 and 3 in row 5. Each body's
// velocity is read and written in place, with no turning into lanes and
// back: only the products are turned, and each lane adds them in
// SweepQuads' order. Full: every lane holds a row; otherwise the empty
// lanes' changes are masked off as in SweepQuads (lanes sharing the idle
// velocity all write back the value they read). Runs of two or three
// quads swept this way, the velocities kept by lane across the steps, did
// not pay: each step's turning of the products costs what the run's start
// and end save.
template <bool Full>
void SweepLoneQuad(const c_packed_run& run) {
  c_packed_quad& q = *static_cast<c_packed_quad*>(run.first);
  float* a = run.lanes[0]->data();
  float* b = run.lanes[1]->data();
  float* c = run.lanes[2]->data();
  float* d = run.lanes[3]->data();
  const __m128 va = _mm_loadu_ps(a);
  const __m128 vb = _mm_loadu_ps(b);
  const __m128 vc = _mm_loadu_ps(c);
  const __m128 vd = _mm_loadu_ps(d);
  const __m128 tab = _mm_loadh_pi(LoadTail(a), reinterpret_cast<const __m64*>(b + 4));  // a4 a5 b4 b5
  const __m128 tcd = _mm_loadh_pi(LoadTail(c), reinterpret_cast<const __m64*>(d + 4));
  __m128 p0 = _mm_mul_ps(va, Load4(q.jacobian[0]));
  __m128 p1 = _mm_mul_ps(vb, Load4(q.jacobian[1]));
  __m128 p2 = _mm_mul_ps(vc, Load4(q.jacobian[2]));
  __m128 p3 = _mm_mul_ps(vd, Load4(q.jacobian[3]));
  _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
  const __m128 pab = _mm_mul_ps(tab, Load4(q.jacobian[4]));
  const __m128 pcd = _mm_mul_ps(tcd, Load4(q.jacobian[5]));
  __m128 dot = _mm_add_ps(p0, p1);
  dot = _mm_add_ps(dot, p2);
  dot = _mm_add_ps(dot, p3);
  dot = _mm_add_ps(dot, _mm_shuffle_ps(pab, pcd, _MM_SHUFFLE(2, 0, 2, 0)));
  dot = _mm_add_ps(dot, _mm_shuffle_ps(pab, pcd, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128 impulse = Load4(q.impulse);
  __m128 change = _mm_sub_ps(QuadImpulse<kFixedBounds>(q, _mm_sub_ps(Load4(q.neg_rhs), dot), impulse), impulse);
  if constexpr (!Full) change = _mm_and_ps(change, LoadMask(q.keep));
  _mm_storeu_ps(a, _mm_add_ps(va, _mm_mul_ps(Load4(q.response[0]), LaneOf<0x00>(change))));
  _mm_storeu_ps(b, _mm_add_ps(vb, _mm_mul_ps(Load4(q.response[1]), LaneOf<0x55>(change))));
  _mm_storeu_ps(c, _mm_add_ps(vc, _mm_mul_ps(Load4(q.response[2]), LaneOf<0xaa>(change))));
  _mm_storeu_ps(d, _mm_add_ps(vd, _mm_mul_ps(Load4(q.response[3]), LaneOf<0xff>(change))));
  const __m128 nab = _mm_add_ps(tab, _mm_mul_ps(Load4(q.response[4]), _mm_unpacklo_ps(change, change)));
  const __m128 ncd = _mm_add_ps(tcd, _mm_mul_ps(Load4(q.response[5]), _mm_unpackhi_ps(change, change)));
  _mm_storel_pi(reinterpret_cast<__m64*>(a + 4), nab);
  _mm_storeh_pi(reinterpret_cast<__m64*>(b + 4), nab);
  _mm_storel_pi(reinterpret_cast<__m64*>(c + 4), ncd);
  _mm_storeh_pi(reinterpret_cast<__m64*>(d + 4), ncd);
}

// Lanes 1, 0, 3, 2: each lane of a pair takes the other's value.
inline __m128 SwapPairs(__m128 v) { return LaneOf<_MM_SHUFFLE(2, 3, 0, 1)>(v); }

// One sweep over a stretch of pair quads. The first lane of a row does
// SweepRun's arithmetic for a row on two bodies: its own dot product taken
// off first, then its partner's; the partner lane takes the same change of
// impulse. Lanes outside a row keep their velocities as in SweepQuads.
template <int32_t Bounds>
void SweepPairs(const c_packed_run& run) {
  SweepLanes(run, [](c_packed_quad& q, __m128(&v)[6]) __attribute__((always_inline)) {
    const __m128 dot = QuadDot(q, v);
    const __m128 first = LoadMask(q.keep);
    const __m128 second = LoadMask(q.partner);
    const __m128 impulse = Load4(q.impulse);
    const __m128 c = _mm_sub_ps(_mm_sub_ps(Load4(q.neg_rhs), dot), _mm_and_ps(SwapPairs(dot), first));
    const __m128 change = _mm_sub_ps(QuadImpulse<Bounds>(q, c, impulse), impulse);
    QuadApply(q, _mm_or_ps(_mm_and_ps(change, first), _mm_and_ps(SwapPairs(change), second)), v);
  });
}
#else
// Without SSE the lanes run one after another: each body's rows keep their
// order, which is all the quads promise.
template <int32_t Bounds, bool Full = false, bool SideBySide = false>
void SweepQuads(const c_packed_run& run) {
  c_packed_quad* q = static_cast<c_packed_quad*>(run.first);
  c_packed_quad* const end = static_cast<c_packed_quad*>(run.last);
  for (int32_t l = 0; l < 4; ++l) {
    float* v = run.lanes[l]->data();
    for (c_packed_quad* s = q; s != end; ++s) {
      if (s->keep[l] == 0) continue;
      float c = s->neg_rhs[l];
      c -= s->jacobian[0][l] * v[0] + s->jacobian[1][l] * v[1] + s->jacobian[2][l] * v[2] +
           s->jacobian[3][l] * v[3] + s->jacobian[4][l] * v[4] + s->jacobian[5][l] * v[5];
      float next = (s->diagonal[l] * s->impulse[l] + c) * s->inverse_diagonal[l];
      next = ClampToBounds<Bounds>(next, s->lo[l], s->hi[l], s->bound_impulse[l], s->friction[l]);
      const float delta = next - s->impulse[l];
      s->impulse[l] = next;
      for (int k = 0; k < 6; ++k) v[k] = v[k] + s->response[k][l] * delta;
    }
  }
}
#endif

#if !defined(__SSE2__)
// Without SSE the rows of a pair quad run one after another.
template <int32_t Bounds>
void SweepPairs(const c_packed_run& run) {
  c_packed_quad* q = static_cast<c_packed_quad*>(run.first);
  c_packed_quad* const end = static_cast<c_packed_quad*>(run.last);
  for (c_packed_quad* s = q; s != end; ++s) {
    for (int32_t f = 0; f < 4; ++f) {
      if (s->keep[f] == 0) continue;
      const int32_t o = f ^ 1;
      float* v1 = run.lanes[f]->data();
      float* v2 = run.lanes[o]->data();
      float c = s->neg_rhs[f];
      c -= s->jacobian[0][f] * v1[0] + s->jacobian[1][f] * v1[1] + s->jacobian[2][f] * v1[2] +
           s->jacobian[3][f] * v1[3] + s->jacobian[4][f] * v1[4] + s->jacobian[5][f] * v1[5];
      c -= s->jacobian[0][o] * v2[0] + s->jacobian[1][o] * v2[1] + s->jacobian[2][o] * v2[2] +
           s->jacobian[3][o] * v2[3] + s->jacobian[4][o] * v2[4] + s->jacobian[5][o] * v2[5];
      float next = (s->diagonal[f] * s->impulse[f] + c) * s->inverse_diagonal[f];
      next = ClampToBounds<Bounds>(next, s->lo[f], s->hi[f], s->bound_impulse[f], s->friction[f]);
      const float delta = next - s->impulse[f];
      s->impulse[f] = next;
      for (int k = 0; k < 6; ++k) v1[k] = v1[k] + s->response[k][f] * delta;
      for (int k = 0; k < 6; ++k) v2[k] = v2[k] + s->response[k][o] * delta;
    }
  }
}
#endif

// The loop for each run shape: rows one at a time, bodies + 3 x bounds,
// then quads and pair quads by bounds.
constexpr void (*kSweeps[kPairRun + 3])(const c_packed_run&) = {
    SweepRun<0, kFixedBounds>,     SweepRun<1, kFixedBounds>,     SweepRun<2, kFixedBounds>,
    SweepRun<0, kScaledBounds>,    SweepRun<1, kScaledBounds>,    SweepRun<2, kScaledBounds>,
    SweepRun<0, kIsotropicBounds>, SweepRun<1, kIsotropicBounds>, SweepRun<2, kIsotropicBounds>,
    SweepQuads<kFixedBounds>,      SweepQuads<kScaledBounds>,     SweepQuads<kIsotropicBounds>,
    SweepPairs<kFixedBounds>,      SweepPairs<kScaledBounds>,     SweepPairs<kIsotropicBounds>,
};

// The loop for rows on two different bodies each, one at a time, by bounds.
constexpr void (*kDistinctSweeps[3])(const c_packed_run&) = {
    SweepRun<2, kFixedBounds, true>, SweepRun<2, kScaledBounds, true>, SweepRun<2, kIsotropicBounds, true>};

// The loop for a run of full quads, by bounds.
constexpr void (*kFullSweeps[3])(const c_packed_run&) = {
    SweepQuads<kFixedBounds, true>, SweepQuads<kScaledBounds, true>, SweepQuads<kIsotropicBounds, true>};

// The loop for a run of quads whose bound impulses sit side by side, by
// bounds (scaled, isotropic) and by whether the quads are full.
constexpr void (*kSideBySideSweeps[2][2])(const c_packed_run&) = {
    {SweepQuads<kScaledBounds, false, true>, SweepQuads<kScaledBounds, true, true>},
    {SweepQuads<kIsotropicBounds, false, true>, SweepQuads<kIsotropicBounds, true, true>}};

// --- planning a pass ---
//
// Consecutive active rows of one shape form a stretch. The rows of a
// stretch on one body each are dealt out to blocks of up to four bodies,
// one lane each, a body's rows in their order down its lane; a block closes
// when a fifth body comes. Rows on different bodies commute, so each body
// still meets its rows in their order. A block too thin to pay for itself
// runs its rows one at a time, and so does every other stretch, and a
// stretch where a row's bounds read a row of another body in it.

struct c_plan_counts {
  int32_t rows = 0;
  int32_t quads = 0;
  int32_t runs = 0;
};

// Rows begin to end of one shape run alone, after the rows placed so far.
void AddSingles(c_solver_context& context, c_plan_counts& n, int32_t begin, int32_t end, int32_t shape) {
  int32_t* places = context.packed_places.data();
  int32_t* sources = context.packed_sources.data();
  const int32_t first = n.rows;
  int32_t place = first;
  for (int32_t r = begin; r < end; ++r, ++place) {
    places[r] = place;
    sources[place] = r;
  }
  n.rows = place;
  void (*sweep)(const c_packed_run&) = kSweeps[shape];
  if (shape % 3 == 2) {
    const c_constraint_row* rows = context.rows.data();
    bool distinct = true;
    for (int32_t r = begin; r < end; ++r) distinct = distinct && rows[r].body1 != rows[r].body2;
    if (distinct) sweep = kDistinctSweeps[shape / 3];
  }
  c_packed_run* runs = context.packed_runs.data();
  if (n.runs > 0 && runs[n.runs - 1].shape == shape && runs[n.runs - 1].end == first) {
    c_packed_run& run = runs[n.runs - 1];
    run.end = place;
    if (run.sweep != sweep) run.sweep = kSweeps[shape];
  } else {
    runs[n.runs++] = {first, place, shape, {}, sweep, nullptr, nullptr};
  }
}

// Whether the rows may be dealt out by body: no row's bounds read the
// impulse of a row of another body in the stretch.
bool SelfContained(const c_constraint_row* rows, int32_t begin, int32_t end, int32_t shape) {
  if (shape / 3 == kFixedBounds) return true;
  for (int32_t r = begin; r < end; ++r) {
    const int32_t f = rows[r].friction_row;
    if (f >= begin && f < end && FirstBody(rows[f]) != FirstBody(rows[r])) return false;
  }
  return true;
}

// Deals out the stretch of rows on one body each that starts at begin,
// finding its end as it goes, and answers that end. Scaled: the shape's
// bounds are scaled or isotropic, never in the position pass. A stretch found not to
// be self-contained is taken back and runs one row at a time. The state
// stays in locals: the stores into the row arrays must not make the
// compiler read it back from memory after each row.
template <bool PositionPass, bool Scaled>
int32_t DealStretch(c_solver_context& context, c_plan_counts& n, int32_t begin, int32_t count, int32_t shape) {
  const c_constraint_row* rows = context.rows.data();
  int32_t* places = context.packed_places.data();
  int32_t* cells = context.packed_cells.data();
  const c_plan_counts before = n;
  int32_t quads = n.quads;
  int32_t lanes = 0;
  int32_t lane_body[4] = {};
  int32_t block_begin = begin;
  int32_t block_base = quads;
  int32_t steps = 0;
  // Bounds read from a row of another body earlier in the stretch; one
  // read from the row itself or a later one is checked at the end.
  bool contained = true;
  bool forward = false;
  // Per body: 1 + its next cell in the open block (4 x step + lane), 0
  // for none; emptied as each block closes.
  int32_t* lane_of = context.packed_lane_of.data();
  const auto close_block = [&](int32_t stop) __attribute__((always_inline)) {
    for (int32_t l = 0; l < lanes; ++l) lane_of[lane_body[l]] = 0;
    // A quad step costs about as much as five rows one at a time over four
    // of them, and a block's start and end about one more row.
    if (lanes < 2 || 4 * (stop - block_begin) < 5 * steps + 4) {
      quads = block_base;
      AddSingles(context, n, block_begin, stop, shape);
      return;
    }
    c_packed_run& run = context.packed_runs[static_cast<size_t>(n.runs++)];
    run.begin = block_base;
    run.end = block_base + steps;
    run.shape = kQuadRun + shape / 3;
    // Every lane full at every step: no lane's change needs masking off.
    run.sweep = lanes == 4 && 4 * steps == stop - block_begin ? kFullSweeps[shape / 3] : kSweeps[run.shape];
    c_vector6* dv = context.delta_velocity.data();
    for (int32_t l = 0; l < 4; ++l) run.lanes[l] = l < lanes ? dv + lane_body[l] : &context.idle_velocity;
  };
  int32_t r = begin;
  for (; r < count; ++r) {
    const c_constraint_row& row = rows[r];
    if (!HasOneBodyShape<PositionPass, Scaled>(row, shape)) break;
    const int32_t body = FirstBody(row);
    if constexpr (Scaled) {
      const int32_t f = row.friction_row;
      if (f >= begin) {
        if (f < r) {
          contained = contained && FirstBody(rows[f]) == body;
        } else {
          forward = true;
        }
      }
    }
    // The body's next cell in the block, 4 x step + lane, + 1.
    int32_t next = lane_of[body];
    if (next == 0) {
      int32_t l = lanes;
      if (l == 4) {
        close_block(r);
        block_begin = r;
        block_base = quads;
        steps = 0;
        l = 0;
      }
      lane_body[l] = body;
      lanes = l + 1;
      next = lanes;
    }
    lane_of[body] = next + 4;
    const int32_t step = (next - 1) >> 2;
    const int32_t cell = 4 * block_base + next - 1;
    if (step == steps) {
      ++steps;
      ++quads;
      for (int32_t k = 0; k < 4; ++k) cells[(cell & ~3) + k] = -1;
    }
    cells[cell] = r;
    places[r] = ~cell;
  }
  if (forward && contained) contained = SelfContained(rows, begin, r, shape);
  if (!contained) {
    for (int32_t l = 0; l < lanes; ++l) lane_of[lane_body[l]] = 0;
    n = before;
    AddSingles(context, n, begin, r, shape);
    return r;
  }
  close_block(r);
  n.quads = quads;
  return r;
}

// Whether a stretch of rows on two bodies each may run as pair quads: no
// row on one body twice, no row's bounds reading a row of the stretch.
bool Pairable(const c_constraint_row* rows, int32_t begin, int32_t end, bool scaled) {
  for (int32_t r = begin; r < end; ++r) {
    if (rows[r].body1 == rows[r].body2) return false;
    const int32_t f = rows[r].friction_row;
    if (scaled && f >= begin && f < end) return false;
  }
  return true;
}

// Deals out a stretch of rows on two different bodies each to blocks of up
// to two pairs of bodies, a pair's rows in their order down its two lanes;
// a block closes when a row's bodies are neither one of its pairs nor both
// new to it with room for another pair. Rows on different bodies commute,
// so each body still meets its rows in their order.
void DealPairs(c_solver_context& context, c_plan_counts& n, int32_t begin, int32_t end, int32_t shape) {
  const c_constraint_row* rows = context.rows.data();
  int32_t* places = context.packed_places.data();
  int32_t* cells = context.packed_cells.data();
  int32_t quads = n.quads;
  int32_t pairs = 0;
  // The block's pairs of bodies (a, b) and how many rows each holds.
  int32_t a0 = -1, b0 = -1, a1 = -1, b1 = -1;
  int32_t rows0 = 0, rows1 = 0;
  int32_t block_begin = begin;
  int32_t block_base = quads;
  int32_t steps = 0;
  const auto close_block = [&](int32_t stop) __attribute__((always_inline)) {
    // A pair step costs about as much as four fifths of a row on two
    // bodies one at a time, and a block's start and end about one more.
    if (5 * (stop - block_begin) < 4 * steps + 4) {
      quads = block_base;
      AddSingles(context, n, block_begin, stop, shape);
      return;
    }
    c_packed_run& run = context.packed_runs[static_cast<size_t>(n.runs++)];
    run.begin = block_base;
    run.end = block_base + steps;
    run.shape = kPairRun + shape / 3;
    run.sweep = kSweeps[run.shape];
    c_vector6* dv = context.delta_velocity.data();
    run.lanes[0] = dv + a0;
    run.lanes[1] = dv + b0;
    run.lanes[2] = pairs == 2 ? dv + a1 : &context.idle_velocity;
    run.lanes[3] = pairs == 2 ? dv + b1 : &context.idle_velocity;
  };
  for (int32_t r = begin; r < end; ++r) {
    const int32_t x = rows[r].body1;
    const int32_t y = rows[r].body2;
    int32_t step;
    int32_t first;
    if ((x == a0 && y == b0) || (x == b0 && y == a0)) {
      step = rows0++;
      first = x == a0 ? 0 : 1;
    } else if ((x == a1 && y == b1) || (x == b1 && y == a1)) {
      step = rows1++;
      first = x == a1 ? 2 : 3;
    } else if (pairs == 1 && x != a0 && x != b0 && y != a0 && y != b0) {
      a1 = x;
      b1 = y;
      pairs = 2;
      step = 0;
      rows1 = 1;
      first = 2;
    } else {
      if (pairs > 0) {
        close_block(r);
        block_begin = r;
        block_base = quads;
        steps = 0;
        a1 = b1 = -1;
      }
      a0 = x;
      b0 = y;
      pairs = 1;
      step = 0;
      rows0 = 1;
      first = 0;
    }
    const int32_t q = block_base + step;
    if (step == steps) {
      ++steps;
      ++quads;
      for (int32_t k = 0; k < 4; ++k) cells[4 * q + k] = -1;
    }
    cells[4 * q + first] = r;
    places[r] = ~(4 * q + first);
  }
  close_block(end);
  n.quads = quads;
}

// Gives every active row its place: packed_places holds a packed row, or
// ~(4 x quad + lane); packed_sources and packed_cells say which row is where.
template <bool PositionPass>
void PlanPassOf(c_solver_context& context, int32_t count) {
  const c_constraint_row* rows = context.rows.data();
  c_plan_counts n;
  for (int32_t begin = 0; begin < count;) {
    const int32_t shape = RowShape(rows[begin], PositionPass);
    if (shape % 3 == 1) {
      // A stretch of one row comes out as one row alone.
      begin = shape == 1 ? DealStretch<PositionPass, false>(context, n, begin, count, shape)
                         : DealStretch<PositionPass, !PositionPass>(context, n, begin, count, shape);
      continue;
    }
    int32_t end = begin + 1;
    while (end < count && HasShape<PositionPass>(rows[end], shape)) ++end;
    // Rows on two bodies pay for pair quads only where their bounds are
    // scaled: friction rows come two or more to a pair of bodies. Normal
    // rows, one to a pair, cost more to deal and pack as pairs than their
    // sweeps save.
    if (!PositionPass && shape == 2 + 3 * kScaledBounds && end - begin >= 4 && Pairable(rows, begin, end, true)) {
      DealPairs(context, n, begin, end, shape);
    } else {
      AddSingles(context, n, begin, end, shape);
    }
    begin = end;
  }
  context.packed_row_count = n.rows;
  context.packed_quad_count = n.quads;
  context.packed_run_count = n.runs;
  for (int32_t k = 0; k < n.runs; ++k) {
    c_packed_run& run = context.packed_runs[static_cast<size_t>(k)];
    if (run.shape >= kQuadRun) {
      run.first = context.packed_quads.data() + run.begin;
      run.last = context.packed_quads.data() + run.end;
    } else {
      run.first = context.packed_rows.data() + run.begin;
      run.last = context.packed_rows.data() + run.end;
    }
  }
}

void PlanPass(c_solver_context& context, int32_t count, bool position_pass) {
  if (position_pass) {
    PlanPassOf<true>(context, count);
  } else {
    PlanPassOf<false>(context, count);
  }
}

// --- packing ---

// The packed impulse of active row r.
inline const float* PlacedImpulse(const c_solver_context& context, int32_t r) {
  const int32_t place = context.packed_places[static_cast<size_t>(r)];
  if (place >= 0) return &context.packed_rows[static_cast<size_t>(place)].impulse;
  return &context.packed_quads[static_cast<size_t>(~place >> 2)].impulse[~place & 3];
}

// The impulse scaling row's bounds, in its packed place when it is active;
// null for fixed bounds.
inline const float* BoundImpulse(const c_solver_context& context, const c_constraint_row& row, int32_t count,
                                 bool position_pass) {
  if (position_pass || row.friction_row < 0) return nullptr;
  const int32_t f = row.friction_row;
  if (f >= count) return &context.rows[static_cast<size_t>(f)].impulse;
  return PlacedImpulse(context, f);
}

// The values of a packed row beside its bodies.
inline void PackScalars(const c_constraint_row& row, c_packed_row& p, const float* bound) {
  p.neg_rhs = -row.rhs;
  p.diagonal = row.diagonal;
  p.inverse_diagonal = row.inverse_diagonal;
  p.impulse = row.impulse;
  p.friction = row.friction;
  p.isotropic = row.isotropic;
  p.bound_impulse = bound;
  if (bound != nullptr) {
    p.lo = row.lo;
    p.hi = row.hi;
  } else {
    p.lo = std::min(row.lo, row.hi);
    p.hi = std::max(row.lo, row.hi);
  }
}

// Row values into lane l of a quad; jacobian and response are the row's one
// dynamic body's.
inline void PackLane(const c_constraint_row& row, c_packed_quad& q, int32_t l, const c_vector6& jacobian,
                     const c_vector6& response, const float* bound) {
  for (int k = 0; k < 6; ++k) {
    q.jacobian[k][l] = jacobian[k];
    q.response[k][l] = response[k];
  }
  q.neg_rhs[l] = -row.rhs;
  q.diagonal[l] = row.diagonal;
  q.inverse_diagonal[l] = row.inverse_diagonal;
  q.impulse[l] = row.impulse;
  q.friction[l] = row.friction;
  q.keep[l] = ~0u;
  if (bound != nullptr) {
    q.bound_impulse[l] = bound;
    q.lo[l] = row.lo;
    q.hi[l] = row.hi;
  } else {
    q.bound_impulse[l] = &kIdleBound;
    q.lo[l] = std::min(row.lo, row.hi);
    q.hi[l] = std::max(row.lo, row.hi);
  }
}

// Six-value vectors a to d turned into the columns of a quad's table:
// value k of lane l in out[k][l].
inline void StoreColumns(const float* a, const float* b, const float* c, const float* d, float (&out)[6][4]) {
#if defined(__SSE2__)
  __m128 v[6];
  LoadLanes(a, b, c, d, v);
  for (int k = 0; k < 6; ++k) _mm_store_ps(out[k], v[k]);
#else
  const float* lanes[4] = {a, b, c, d};
  for (int k = 0; k < 6; ++k) {
    for (int l = 0; l < 4; ++l) out[k][l] = lanes[l][k];
  }
#endif
}

// What the lanes of a pair quad without a row take as jacobian and response.
alignas(16) const float kNoJacobian[8] = {};
alignas(16) const float kNoResponse[8] = {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};

// The values of a row on two bodies into lane f of a pair quad, the lane of
// its first body; the other lane of the pair takes its impulse change.
void PackPairValues(const c_constraint_row& row, c_packed_quad& q, int32_t f, const float* bound) {
  const int32_t o = f ^ 1;
  q.neg_rhs[f] = -row.rhs;
  q.diagonal[f] = row.diagonal;
  q.inverse_diagonal[f] = row.inverse_diagonal;
  q.impulse[f] = row.impulse;
  q.friction[f] = row.friction;
  q.keep[f] = ~0u;
  q.partner[f] = 0;
  if (bound != nullptr) {
    q.bound_impulse[f] = bound;
    q.lo[f] = row.lo;
    q.hi[f] = row.hi;
  } else {
    q.bound_impulse[f] = &kIdleBound;
    q.lo[f] = std::min(row.lo, row.hi);
    q.hi[f] = std::max(row.lo, row.hi);
  }
  // The partner lane's own impulse is read by nobody: only its masks and
  // a bound that is always there count.
  q.keep[o] = 0;
  q.partner[o] = ~0u;
  q.bound_impulse[o] = &kIdleBound;
}

// Packs the pair quads of a run from their rows as they stand, finishing
// each row first when finish is set.
void PackPairs(c_solver_context& context, const c_packed_run& run, int32_t count, bool position_pass, bool finish);

// Packs active row r at its place from the row's jacobians and responses
// as they stand.
void PackRow(c_solver_context& context, int32_t r, int32_t count, bool position_pass, int32_t& seconds) {
  c_vector6* dv = context.delta_velocity.data();
  const c_constraint_row& row = context.rows[static_cast<size_t>(r)];
  const float* bound = BoundImpulse(context, row, count, position_pass);
  const int32_t place = context.packed_places[static_cast<size_t>(r)];
  if (place < 0) {
    c_packed_quad& q = context.packed_quads[static_cast<size_t>(~place >> 2)];
    const bool first = row.body1 >= 0;
    PackLane(row, q, ~place & 3, first ? row.jacobian1 : row.jacobian2, first ? row.response1 : row.response2,
             bound);
    context.packed_impulses[static_cast<size_t>(r)] = &q.impulse[~place & 3];
    return;
  }
  c_packed_row& p = context.packed_rows[static_cast<size_t>(place)];
  context.packed_impulses[static_cast<size_t>(r)] = &p.impulse;
  p.second = nullptr;
  p.velocity = nullptr;
  if (row.body1 >= 0) {
    PackSlot(p.jacobian, p.response, row.jacobian1, row.response1);
    p.velocity = &dv[row.body1];
    if (row.body2 >= 0) {
      c_packed_second& s = context.packed_seconds[static_cast<size_t>(seconds++)];
      PackSlot(s.jacobian, s.response, row.jacobian2, row.response2);
      s.velocity = &dv[row.body2];
      p.second = &s;
    }
  } else if (row.body2 >= 0) {
    PackSlot(p.jacobian, p.response, row.jacobian2, row.response2);
    p.velocity = &dv[row.body2];
  }
  PackScalars(row, p, bound);
}

// Builds the packed copies of the active rows for one pass.
void PackRows(c_solver_context& context, bool position_pass) {
  const int32_t count = context.active_row_count;
  PreparePacking(context, count);
  PlanPass(context, count, position_pass);
  int32_t seconds = 0;
  const int32_t* sources = context.packed_sources.data();
  for (int32_t place = 0; place < context.packed_row_count; ++place) {
    PackRow(context, sources[place], count, position_pass, seconds);
  }
  const int32_t* cells = context.packed_cells.data();
  for (int32_t k = 0; k < context.packed_run_count; ++k) {
    const c_packed_run& run = context.packed_runs[static_cast<size_t>(k)];
    if (run.shape >= kPairRun) {
      PackPairs(context, run, count, position_pass, false);
    } else if (run.shape >= kQuadRun) {
      for (int32_t c = 4 * run.begin; c < 4 * run.end; ++c) {
        if (cells[c] < 0) {
          ClearLane(context.packed_quads[static_cast<size_t>(c >> 2)], c & 3);
        } else {
          PackRow(context, cells[c], count, position_pass, seconds);
        }
      }
    }
  }
}

// --- finishing rows ---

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

// Finishes a row one at a time: body copies, responses, diagonal and, for
// a row that moves a body, the inverse diagonal; the slots and bodies go
// to p and, for a second dynamic body, to second.
inline void FinishRow(c_solver_context& context, c_constraint_row& row, c_packed_row& p, c_packed_second& second) {
  c_vector6* dv = context.delta_velocity.data();
  const c_body_response_scale* scales = context.response_scales.data();
  const int32_t b1 = row.body1;
  const int32_t b2 = row.body2;
  row.body1_copy = b1;
  row.body2_copy = b2;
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
      diagonal += FinishSlot(row.jacobian2, row.response2, scales[b2], second.jacobian, second.response);
      second.velocity = dv + b2;
      p.second = &second;
      bodies = 2;
    }
  }
  row.diagonal = diagonal;
  // A row with nothing to push against gets no impulse.
  if (bodies > 0 && diagonal + row.softness > 0.0f) row.inverse_diagonal = 1.0f / (diagonal + row.softness);
}

void PackPairs(c_solver_context& context, const c_packed_run& run, int32_t count, bool position_pass, bool finish) {
  c_constraint_row* rows = context.rows.data();
  const int32_t* cells = context.packed_cells.data();
  float** impulses = context.packed_impulses.data();
  c_packed_row spare_row;
  c_packed_second spare_second;
  for (int32_t quad = run.begin; quad < run.end; ++quad) {
    c_packed_quad& q = context.packed_quads[static_cast<size_t>(quad)];
    const float* jacobian[4] = {kNoJacobian, kNoJacobian, kNoJacobian, kNoJacobian};
    const float* response[4] = {kNoResponse, kNoResponse, kNoResponse, kNoResponse};
    for (int32_t l = 0; l < 4; l += 2) {
      int32_t f = l;
      int32_t r = cells[4 * quad + l];
      if (r < 0) {
        f = l + 1;
        r = cells[4 * quad + f];
      }
      if (r < 0) {
        ClearLane(q, l);
        ClearLane(q, l + 1);
        continue;
      }
      c_constraint_row& row = rows[r];
      if (finish) FinishRow(context, row, spare_row, spare_second);
      jacobian[f] = row.jacobian1.data();
      response[f] = row.response1.data();
      jacobian[f ^ 1] = row.jacobian2.data();
      response[f ^ 1] = row.response2.data();
      PackPairValues(row, q, f, BoundImpulse(context, row, count, position_pass));
      impulses[r] = &q.impulse[f];
    }
    StoreColumns(jacobian[0], jacobian[1], jacobian[2], jacobian[3], q.jacobian);
    StoreColumns(response[0], response[1], response[2], response[3], q.response);
  }
}

// The row finish for the rows of one quad, the four lanes side by side,
// each with FinishRow's arithmetic for its row alone; then the quad is
// packed. An empty lane works on a stand-in row and is cleared at the end.
// scale holds the factors of the lanes' bodies: every row in a lane is on
// the lane's body.
// ByLane: the jacobians and responses are stored as SweepLoneQuad reads them.
template <int32_t Bounds, bool ByLane = false>
[[gnu::always_inline]] inline void FinishQuad(c_solver_context& context, int32_t quad, int32_t active,
                                              c_constraint_row& idle, const c_body_response_scale* const (&scale)[4],
                                              bool& side_by_side) {
  c_constraint_row* rows = context.rows.data();
  c_packed_quad& q = context.packed_quads[static_cast<size_t>(quad)];
  const int32_t* cells = &context.packed_cells[static_cast<size_t>(4 * quad)];
  // A row's response sits as far past its jacobian in either slot.
  constexpr size_t kToResponse = (offsetof(c_constraint_row, response1) - offsetof(c_constraint_row, jacobian1)) / 4;
  static_assert(offsetof(c_constraint_row, response2) - offsetof(c_constraint_row, jacobian2) == 4 * kToResponse);
  c_constraint_row* lane_row[4];
  float* jacobian[4];
  for (int32_t l = 0; l < 4; ++l) {
    c_constraint_row* row = cells[l] >= 0 ? rows + cells[l] : &idle;
    lane_row[l] = row;
    const int32_t b1 = row->body1;
    const int32_t b2 = row->body2;
    row->body1_copy = b1;
    row->body2_copy = b2;
    jacobian[l] = b1 >= 0 ? row->jacobian1.data() : row->jacobian2.data();
  }
#if defined(__SSE2__)
  // Jacobians turned so that value k of the four lanes is in one register;
  // each lane's response formed whole from its row and body, stored in the
  // row and turned the same way. The jacobians are read once, before the
  // responses are stored beside them. By lane, only the products of the
  // diagonal are turned.
  __m128 j[6];
  __m128 dot;
  {
    __m128 head[4];
    __m128 tail[4];
    __m128 jacobian_tail[4];
    for (int32_t l = 0; l < 4; ++l) {
      j[l] = _mm_loadu_ps(jacobian[l]);
      jacobian_tail[l] = LoadTail(jacobian[l]);
      head[l] = _mm_mul_ps(j[l], _mm_load_ps(scale[l]->head));
      tail[l] = _mm_mul_ps(jacobian_tail[l], _mm_load_ps(scale[l]->tail));
    }
    for (int32_t l = 0; l < 4; ++l) {
      _mm_storeu_ps(jacobian[l] + kToResponse, head[l]);
      StoreTail(jacobian[l] + kToResponse, tail[l]);
    }
    if constexpr (ByLane) {
      for (int32_t l = 0; l < 4; ++l) {
        _mm_store_ps(q.jacobian[l], j[l]);
        _mm_store_ps(q.response[l], head[l]);
      }
      const __m128 jab = _mm_movelh_ps(jacobian_tail[0], jacobian_tail[1]);  // a4 a5 b4 b5
      const __m128 jcd = _mm_movelh_ps(jacobian_tail[2], jacobian_tail[3]);
      const __m128 rab = _mm_movelh_ps(tail[0], tail[1]);
      const __m128 rcd = _mm_movelh_ps(tail[2], tail[3]);
      _mm_store_ps(q.jacobian[4], jab);
      _mm_store_ps(q.jacobian[5], jcd);
      _mm_store_ps(q.response[4], rab);
      _mm_store_ps(q.response[5], rcd);
      // jacobian . response with only the products turned, added in the
      // order below.
      __m128 p0 = _mm_mul_ps(j[0], head[0]);
      __m128 p1 = _mm_mul_ps(j[1], head[1]);
      __m128 p2 = _mm_mul_ps(j[2], head[2]);
      __m128 p3 = _mm_mul_ps(j[3], head[3]);
      _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
      const __m128 pab = _mm_mul_ps(jab, rab);
      const __m128 pcd = _mm_mul_ps(jcd, rcd);
      dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(p0, p1), p2), p3);
      dot = _mm_add_ps(dot, _mm_shuffle_ps(pab, pcd, _MM_SHUFFLE(2, 0, 2, 0)));
      dot = _mm_add_ps(dot, _mm_shuffle_ps(pab, pcd, _MM_SHUFFLE(3, 1, 3, 1)));
    } else {
      __m128 r[6];
      _MM_TRANSPOSE4_PS(j[0], j[1], j[2], j[3]);
      {
        const __m128 ab = _mm_unpacklo_ps(jacobian_tail[0], jacobian_tail[1]);  // a4 b4 a5 b5
        const __m128 cd = _mm_unpacklo_ps(jacobian_tail[2], jacobian_tail[3]);
        j[4] = _mm_movelh_ps(ab, cd);
        j[5] = _mm_movehl_ps(cd, ab);
      }
      _MM_TRANSPOSE4_PS(head[0], head[1], head[2], head[3]);
      for (int k = 0; k < 4; ++k) r[k] = head[k];
      const __m128 ab = _mm_unpacklo_ps(tail[0], tail[1]);  // a4 b4 a5 b5
      const __m128 cd = _mm_unpacklo_ps(tail[2], tail[3]);
      r[4] = _mm_movelh_ps(ab, cd);
      r[5] = _mm_movehl_ps(cd, ab);
      for (int k = 0; k < 6; ++k) _mm_store_ps(q.jacobian[k], j[k]);
      for (int k = 0; k < 6; ++k) _mm_store_ps(q.response[k], r[k]);
      // jacobian . response, in order.
      dot = _mm_mul_ps(j[0], r[0]);
      for (int k = 1; k < 6; ++k) dot = _mm_add_ps(dot, _mm_mul_ps(j[k], r[k]));
    }
  }
  // diagonal = 0 + jacobian . response.
  const __m128 diagonal = _mm_add_ps(_mm_setzero_ps(), dot);
  _mm_store_ps(q.diagonal, diagonal);

  // rhs, softness, diagonal, inverse_diagonal; impulse, lo, hi, block.
  const auto column = [&](size_t at, int32_t l) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(reinterpret_cast<const char*>(lane_row[l]) + at));
  };
  {
    __m128 impulse = column(offsetof(c_constraint_row, impulse), 0);
    __m128 lo = column(offsetof(c_constraint_row, impulse), 1);
    __m128 hi = column(offsetof(c_constraint_row, impulse), 2);
    __m128 block = column(offsetof(c_constraint_row, impulse), 3);
    _MM_TRANSPOSE4_PS(impulse, lo, hi, block);
    _mm_store_ps(q.impulse, impulse);
    if constexpr (Bounds == kFixedBounds) {
      // std::min(lo, hi) and std::max(lo, hi): hi only when it is below or above.
      _mm_store_ps(q.lo, _mm_min_ps(hi, lo));
      _mm_store_ps(q.hi, _mm_max_ps(hi, lo));
    } else {
      _mm_store_ps(q.lo, lo);
      _mm_store_ps(q.hi, hi);
    }
  }
  __m128 rhs = column(offsetof(c_constraint_row, rhs), 0);
  __m128 softness = column(offsetof(c_constraint_row, rhs), 1);
  __m128 old_diagonal = column(offsetof(c_constraint_row, rhs), 2);
  __m128 old_inverse = column(offsetof(c_constraint_row, rhs), 3);
  _MM_TRANSPOSE4_PS(rhs, softness, old_diagonal, old_inverse);
  _mm_store_ps(q.neg_rhs, _mm_xor_ps(rhs, _mm_set1_ps(-0.0f)));
  // Inverted only where diagonal + softness > 0; elsewhere the row keeps its value.
  const __m128 sum = _mm_add_ps(diagonal, softness);
  const __m128 invert = _mm_cmpgt_ps(sum, _mm_setzero_ps());
  const __m128 inverse =
      _mm_or_ps(_mm_and_ps(invert, _mm_div_ps(_mm_set1_ps(1.0f), sum)), _mm_andnot_ps(invert, old_inverse));
  _mm_store_ps(q.inverse_diagonal, inverse);
  _mm_store_ps(reinterpret_cast<float*>(q.keep), _mm_castsi128_ps(_mm_set1_epi32(-1)));

  // Back into the rows: diagonal and inverse diagonal, side by side.
  static_assert(offsetof(c_constraint_row, inverse_diagonal) == offsetof(c_constraint_row, diagonal) + 4);
  const __m128 low = _mm_unpacklo_ps(diagonal, inverse);   // d0 i0 d1 i1
  const __m128 high = _mm_unpackhi_ps(diagonal, inverse);  // d2 i2 d3 i3
  _mm_storel_pi(reinterpret_cast<__m64*>(&lane_row[0]->diagonal), low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(&lane_row[1]->diagonal), low);
  _mm_storel_pi(reinterpret_cast<__m64*>(&lane_row[2]->diagonal), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(&lane_row[3]->diagonal), high);
#else
  for (int32_t l = 0; l < 4; ++l) {
    c_constraint_row& row = *lane_row[l];
    c_vector6& out = *reinterpret_cast<c_vector6*>(jacobian[l] + kToResponse);
    const c_vector6& jl = *reinterpret_cast<const c_vector6*>(jacobian[l]);
    float spare_jacobian[8];
    float spare_response[8];
    float diagonal = 0;
    diagonal += FinishSlot(jl, out, *scale[l], spare_jacobian, spare_response);
    row.diagonal = diagonal;
    if (diagonal + row.softness > 0.0f) row.inverse_diagonal = 1.0f / (diagonal + row.softness);
    PackLane(row, q, l, jl, out, Bounds == kFixedBounds ? nullptr : &kIdleBound);
  }
#endif
  float** impulses = context.packed_impulses.data();
  // Where the lanes' bounds would sit side by side: lane l's bound, l
  // places back.
  const float* first = nullptr;
  for (int32_t l = 0; l < 4; ++l) {
    const int32_t r = cells[l];
    if (r < 0) {
#if defined(__SSE2__)
      if constexpr (ByLane) {
        // ClearLane with the lane's response where SweepLoneQuad reads it.
        for (int k = 0; k < 4; ++k) q.response[l][k] = -0.0f;
        q.response[4 + (l >> 1)][2 * (l & 1)] = -0.0f;
        q.response[4 + (l >> 1)][2 * (l & 1) + 1] = -0.0f;
        q.keep[l] = 0;
        q.partner[l] = 0;
        q.bound_impulse[l] = &kIdleBound;
        continue;
      }
#endif
      ClearLane(q, l);
      continue;
    }
    impulses[r] = &q.impulse[l];
    // Fixed bounds read no bound impulse, scaled ones no friction. Scaled
    // bounds come only in the velocity pass, from a row's friction row.
    if constexpr (Bounds != kFixedBounds) {
      if constexpr (Bounds == kIsotropicBounds) q.friction[l] = rows[r].friction;
      const int32_t f = rows[r].friction_row;
      const float* at = f >= active ? &rows[f].impulse : PlacedImpulse(context, f);
      q.bound_impulse[l] = at;
      if (first == nullptr) first = at - l;
      side_by_side = side_by_side && at - l == first;
    }
  }
  // An empty first lane reads its bound from there too: any value does for
  // it, and the four values from there on are all in one row or one quad.
  if constexpr (Bounds != kFixedBounds) {
    if (cells[0] < 0) q.bound_impulse[0] = first;
  }
}

// The row finish for the quads of one run. The context's idle row stands
// in for the rows of empty lanes: whatever it holds, the lanes are cleared.
template <int32_t Bounds>
void FinishQuads(c_solver_context& context, c_packed_run& run, int32_t active, c_constraint_row& idle) {
  static const c_body_response_scale no_scale{};
  const c_vector6* dv = context.delta_velocity.data();
  const c_body_response_scale* scale[4];
  for (int32_t l = 0; l < 4; ++l) {
    scale[l] = run.lanes[l] == &context.idle_velocity ? &no_scale : &context.response_scales[static_cast<size_t>(run.lanes[l] - dv)];
  }
  // Rows in lane l reading the impulse in lane l of one quad (rows on the
  // same bodies in the same lanes): where every quad of the run has it, the
  // bounds are read side by side.
  bool side_by_side = true;
#if defined(__SSE2__)
  if constexpr (Bounds == kFixedBounds) {
    // A lone quad: its lanes' velocities are cheaper read in place.
    const bool full = run.sweep == kFullSweeps[kFixedBounds];
    if (run.end - run.begin == 1 && (full || run.sweep == kSweeps[kQuadRun + kFixedBounds])) {
      FinishQuad<Bounds, true>(context, run.begin, active, idle, scale, side_by_side);
      run.sweep = full ? SweepLoneQuad<true> : SweepLoneQuad<false>;
      return;
    }
  }
#endif
  for (int32_t quad = run.begin; quad < run.end; ++quad) {
    FinishQuad<Bounds>(context, quad, active, idle, scale, side_by_side);
  }
  if constexpr (Bounds != kFixedBounds) {
    if (side_by_side) run.sweep = kSideBySideSweeps[Bounds - 1][run.sweep == kFullSweeps[Bounds] ? 1 : 0];
  }
}

template <class T>
[[gnu::noinline]] void ReservePowerOfTwo(std::vector<T>& v, size_t want) {
  v.reserve(std::bit_ceil(want));
}

template <class T>
inline void GrowToPowerOfTwo(std::vector<T>& v, int32_t count) {
  const size_t want = static_cast<size_t>(std::max(count, 0));
  if (want > v.capacity()) [[unlikely]] ReservePowerOfTwo(v, want);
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
  // are copies of it. A kept row's body copies and responses stay as they
  // were: complete_rows writes the copies of every row and the response of
  // every slot with a body, and a slot without one has its response read by
  // nobody.
  static const c_constraint_row blank{};
  const size_t kept = std::min(context.rows.size(), static_cast<size_t>(budget));
  context.rows.resize(static_cast<size_t>(budget), blank);
  c_constraint_row* rows = context.rows.data();
#if defined(__SSE2__)
  // The blank row up to the body copies sits in seven registers, its last
  // values from the second response on in an eighth: every kept row takes
  // eight stores.
  static_assert(sizeof(c_constraint_row) == 43 * sizeof(float));
  static_assert(offsetof(c_constraint_row, body1_copy) == 28 * sizeof(float));
  static_assert(offsetof(c_constraint_row, response2) == 36 * sizeof(float));
  const float* from = reinterpret_cast<const float*>(&blank);
  __m128 piece[7];
  for (int k = 0; k < 7; ++k) piece[k] = _mm_loadu_ps(from + 4 * k);
  const __m128 last = _mm_loadu_ps(from + 39);
  // Two rows a turn: the loop's own steps cost a third of a row's stores.
#pragma GCC unroll 2
  for (size_t r = 0; r < kept; ++r) {
    float* to = reinterpret_cast<float*>(&rows[r]);
    for (int k = 0; k < 7; ++k) _mm_storeu_ps(to + 4 * k, piece[k]);
    _mm_storeu_ps(to + 39, last);
  }
#else
  for (size_t r = 0; r < kept; ++r) {
    std::memcpy(&rows[r], &blank, offsetof(c_constraint_row, body1_copy));
    rows[r].restitution = blank.restitution;
  }
#endif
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
  PlanPass(context, active, position_pass);
  c_constraint_row* rows = context.rows.data();
  c_packed_row* packed = context.packed_rows.data();
  c_packed_second* seconds = context.packed_seconds.data();
  const int32_t* sources = context.packed_sources.data();
  float** impulses = context.packed_impulses.data();
  // Rows one at a time
  int32_t second_count = 0;
  for (int32_t place = 0; place < context.packed_row_count; ++place) {
    const int32_t r = sources[place];
    c_constraint_row& row = rows[r];
    c_packed_row& p = packed[place];
    FinishRow(context, row, p, seconds[second_count]);
    if (p.second != nullptr) ++second_count;
    impulses[r] = &p.impulse;
    PackScalars(row, p, BoundImpulse(context, row, active, position_pass));
  }
  // Rows four at a time
  c_constraint_row& idle = context.idle_row;
  c_packed_run* runs = context.packed_runs.data();
  for (int32_t k = 0; k < context.packed_run_count; ++k) {
    c_packed_run& run = runs[k];
    if (run.shape < kQuadRun) continue;
    if (run.shape >= kPairRun) {
      PackPairs(context, run, active, position_pass, true);
      continue;
    }
    switch (run.shape - kQuadRun) {
      case kFixedBounds:
        FinishQuads<kFixedBounds>(context, run, active, idle);
        break;
      case kScaledBounds:
        FinishQuads<kScaledBounds>(context, run, active, idle);
        break;
      default:
        FinishQuads<kIsotropicBounds>(context, run, active, idle);
    }
  }
  // Rows past the active ones are finished, not packed.
  c_packed_row spare_row;
  c_packed_second spare_second;
  for (int32_t r = active; r < count; ++r) FinishRow(context, rows[r], spare_row, spare_second);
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
  const c_packed_run* runs = context.packed_runs.data();
  const int32_t run_count = context.packed_run_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t k = 0; k < run_count; ++k) runs[k].sweep(runs[k]);
  }
  c_constraint_row* rows = context.rows.data();
  float* const* impulses = context.packed_impulses.data();
  // Four rows a turn: the loop's own steps cost as much as a row's copy.
#pragma GCC unroll 4
  for (int32_t r = 0; r < count; ++r) rows[r].impulse = *impulses[r];
}

}  // namespace zqv::phy
