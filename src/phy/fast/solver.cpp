// The fast row finish and iteration: the active rows planned into
// stretches, packed, and swept four bodies side by side where the rows
// allow. Every lane does exactly the arithmetic of its row alone, so the
// results are the reference's (solver.cpp) to the bit.
#include "phy/solver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "phy/fast/fast.h"
#include "phy/fast/packed_rows.h"
#include "phy/fast/simd.h"

namespace zqv::phy::fast {

namespace solver_detail {

using namespace simd;

inline c_pack& pack_of(const c_solver_context& context) { return *context.pack.get(); }

// ((((p0 + p1) + p2) + p3) + q0) + q1: the products are formed side by
// side, the sum stays one addition at a time, left to right like dot6.
inline float SumInOrder(f4 p, f4 q) {
  f4 s = add_first(p, lane<1>(p));
  s = add_first(s, lane<2>(p));
  s = add_first(s, lane<3>(p));
  s = add_first(s, q);
  s = add_first(s, lane<1>(q));
  return first(s);
}

// Two sums like SumInOrder side by side, p and q in lane 0, r and t in
// lane 1: (((((p0 + p1) + p2) + p3) + q0) + q1) and the same over r and t.
inline f4 SumPairInOrder(f4 p, f4 q, f4 r, f4 t) {
  const f4 low = unpack_low(p, r);    // p0 r0 p1 r1
  const f4 high = unpack_high(p, r);  // p2 r2 p3 r3
  const f4 tail = unpack_low(q, t);   // q0 t0 q1 t1
  f4 s = add(low, high_halves(low, low));
  s = add(s, high);
  s = add(s, high_halves(high, high));
  s = add(s, tail);
  return add(s, high_halves(tail, tail));
}

// Values 4 and 5 of a six-value vector, the other lanes zero.
inline f4 LoadTail(const float* v) { return load2(v + 4); }
inline void StoreTail(float* v, f4 t) { store2(v + 4, t); }

// Four six-value vectors turned so that value k of the four is in v[k].
inline void LoadLanes(const float* a, const float* b, const float* c, const float* d, f4 (&v)[6]) {
  v[0] = loadu(a);
  v[1] = loadu(b);
  v[2] = loadu(c);
  v[3] = loadu(d);
  transpose(v[0], v[1], v[2], v[3]);
  const f4 ab = unpack_low(LoadTail(a), LoadTail(b));  // a4 b4 a5 b5
  const f4 cd = unpack_low(LoadTail(c), LoadTail(d));
  v[4] = low_halves(ab, cd);
  v[5] = high_halves(cd, ab);
}

// LoadLanes backwards.
inline void StoreLanes(f4 (&v)[6], float* a, float* b, float* c, float* d) {
  f4 h0 = v[0], h1 = v[1], h2 = v[2], h3 = v[3];
  transpose(h0, h1, h2, h3);
  storeu(a, h0);
  storeu(b, h1);
  storeu(c, h2);
  storeu(d, h3);
  const f4 ab = unpack_low(v[4], v[5]);  // a4 a5 b4 b5
  const f4 cd = unpack_high(v[4], v[5]);
  StoreTail(a, ab);
  StoreTail(b, high_halves(ab, ab));
  StoreTail(c, cd);
  StoreTail(d, high_halves(cd, cd));
}

// The dot product of a padded, aligned row vector with six values.
inline float Dot6(const float* j, const float* v) {
  return SumInOrder(mul(loadu(v), load(j)), mul(LoadTail(v), load(j + 4)));
}

// v += r * delta over six values; r is padded and aligned.
inline void AddScaled(float* v, const float* r, float delta) {
  const f4 d = set1(delta);
  storeu(v, add(loadu(v), mul(load(r), d)));
  StoreTail(v, add(LoadTail(v), mul(load(r + 4), d)));
}

void PackSlot(float* jacobian, float* response, const c_vector6& j, const c_vector6& r) {
  store(jacobian, loadu(j.data()));
  store(jacobian + 4, LoadTail(j.data()));
  store(response, loadu(r.data()));
  store(response + 4, LoadTail(r.data()));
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
  if (v.size() < want) [[unlikely]]
    GrowToSlowly(v, want);
}

// Sizes the packed arrays for count active rows: each run, packed row and
// quad holds at least one of them.
void PreparePacking(c_solver_context& context, int32_t count) {
  GrowTo(pack_of(context).rows, count);
  GrowTo(pack_of(context).seconds, count);
  GrowTo(pack_of(context).quads, count);
  GrowTo(pack_of(context).runs, count);
  GrowTo(pack_of(context).places, count);
  GrowTo(pack_of(context).sources, count);
  GrowTo(pack_of(context).impulses, count);
  GrowTo(pack_of(context).cells, 4 * count);
  GrowTo(pack_of(context).lane_of, std::max(context.body_count, static_cast<int32_t>(context.delta_velocity.size())));
  pack_of(context).run_count = 0;
  pack_of(context).row_count = 0;
  pack_of(context).quad_count = 0;
}

// What the plan of a pass put where, added to the coverage counts.
void CountPlan(c_pack& pack) {
  for (int32_t k = 0; k < pack.run_count; ++k) {
    const c_packed_run& run = pack.runs[static_cast<size_t>(k)];
    if (run.shape >= kPairRun) {
      ++pack.coverage.pair_quads;
    } else if (run.shape >= kQuadRun) {
      ++pack.coverage.quads;
    } else {
      ++pack.coverage.rows_alone;
    }
  }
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
    // The velocities are read once, before the impulse is stored.
    f4 v1h, v1t, v2h, v2t;
    const c_packed_second* second = nullptr;
    if constexpr (Bodies >= 1) {
      v1 = row->velocity->data();
      v1h = loadu(v1);
      v1t = LoadTail(v1);
    }
    if constexpr (Bodies == 1) {
      c -= SumInOrder(mul(v1h, load(row->jacobian)), mul(v1t, load(row->jacobian + 4)));
    }
    if constexpr (Bodies == 2) {
      second = row->second;
      v2 = second->velocity->data();
      v2h = loadu(v2);
      v2t = LoadTail(v2);
      // Both dot products at once, then taken off one after the other.
      const f4 dots = SumPairInOrder(mul(v1h, load(row->jacobian)), mul(v1t, load(row->jacobian + 4)),
                                     mul(v2h, load(second->jacobian)), mul(v2t, load(second->jacobian + 4)));
      c -= first(dots);
      c -= first(lane<1>(dots));
    }
    const float impulse = row->impulse;
    float next = (row->diagonal * impulse + c) * row->inverse_diagonal;

    next = ClampToBounds<Bounds>(next, row->lo, row->hi, row->bound_impulse, row->friction);

    const float delta = next - impulse;
    row->impulse = next;
    const f4 d = set1(delta);
    if constexpr (Bodies >= 1) {
      v1h = add(v1h, mul(load(row->response), d));
      v1t = add(v1t, mul(load(row->response + 4), d));
      storeu(v1, v1h);
      StoreTail(v1, v1t);
    }
    if constexpr (Bodies == 2) {
      // One body in both slots takes the second change on top of the first.
      if (!Distinct && v2 == v1) {
        v2h = v1h;
        v2t = v1t;
      }
      storeu(v2, add(v2h, mul(load(second->response), d)));
      StoreTail(v2, add(v2t, mul(load(second->response + 4), d)));
    }
  }
}

inline f4 Load4(const float* v) { return load(v); }

// The impulses of a quad clamped to their bounds, each lane as ClampToBounds.
// Side by side: the lanes' bound impulses are the four values from
// bound_impulse[0] on (where an empty lane's bound does not count).
template <int32_t Bounds, bool SideBySide = false>
[[gnu::always_inline]] inline f4 ClampQuad(const c_packed_quad& q, f4 next) {
  f4 lo;
  f4 hi;
  if constexpr (Bounds == kFixedBounds) {
    lo = Load4(q.lo);
    hi = Load4(q.hi);
  } else {
    const f4 p = SideBySide ? loadu(q.bound_impulse[0])
                            : setr(*q.bound_impulse[0], *q.bound_impulse[1], *q.bound_impulse[2], *q.bound_impulse[3]);
    if constexpr (Bounds == kIsotropicBounds) {
      // max(0, p) as std::max(0.0f, p) has it: p only when 0 < p.
      hi = mul(max(p, zero()), Load4(q.friction));
      lo = bit_xor(hi, set1(-0.0f));
    } else {
      lo = mul(Load4(q.lo), p);
      hi = mul(Load4(q.hi), p);
    }
    // std::min(lo, hi) and std::max(lo, hi): hi only when it is below or above.
    const f4 low = min(hi, lo);
    hi = max(hi, lo);
    lo = low;
  }
  // std::clamp: max(next, lo) first, lo only when next is below it.
  return min(hi, max(lo, next));
}

// The pieces a quad step is made of, shared by quads and pair quads.

// Each lane's jacobian . velocity: products of value 0 to 5 added in order.
[[gnu::always_inline]] inline f4 QuadDot(const c_packed_quad& q, const f4 (&v)[6]) {
  f4 dot = mul(v[0], Load4(q.jacobian[0]));
  for (int k = 1; k < 6; ++k) dot = add(dot, mul(v[k], Load4(q.jacobian[k])));
  return dot;
}

// Each lane's impulse after the step, clamped and stored, from its
// right-hand side less the dot products (c) and its impulse before.
template <int32_t Bounds, bool SideBySide = false>
[[gnu::always_inline]] inline f4 QuadImpulse(c_packed_quad& q, f4 c, f4 impulse) {
  const f4 next = mul(add(mul(Load4(q.diagonal), impulse), c), Load4(q.inverse_diagonal));
  const f4 clamped = ClampQuad<Bounds, SideBySide>(q, next);
  store(q.impulse, clamped);
  return clamped;
}

// Each lane's velocity moved along its response by its impulse change.
[[gnu::always_inline]] inline void QuadApply(const c_packed_quad& q, f4 delta, f4 (&v)[6]) {
  for (int k = 0; k < 6; ++k) v[k] = add(v[k], mul(Load4(q.response[k]), delta));
}

inline f4 LoadMask(const uint32_t (&mask)[4]) { return load(reinterpret_cast<const float*>(mask)); }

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
  f4 v[6];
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
  SweepLanes(
      run, [](c_packed_quad & q, f4(&v)[6]) __attribute__((always_inline)) {
        const f4 impulse = Load4(q.impulse);
        const f4 next = QuadImpulse<Bounds, SideBySide>(q, sub(Load4(q.neg_rhs), QuadDot(q, v)), impulse);
        const f4 change = sub(next, impulse);
        QuadApply(q, Full ? change : bit_and(change, LoadMask(q.keep)), v);
      });
}

// A run of one quad with fixed bounds whose jacobians and responses
// FinishQuad stored by lane: values 0 to 3 of lane l in row l, values 4 and
// 5 of lanes 0 and 1 in row 4, of lanes 2 and 3 in row 5. Each body's
// velocity is read and written in place, with no turning into lanes and
// back: only the products are turned, and each lane adds them in
// SweepQuads' order. Full: every lane holds a row; otherwise the empty
// lanes' changes are masked off as in SweepQuads (lanes sharing the idle
// velocity all write back the value they read).
template <bool Full>
void SweepLoneQuad(const c_packed_run& run) {
  c_packed_quad& q = *static_cast<c_packed_quad*>(run.first);
  float* a = run.lanes[0]->data();
  float* b = run.lanes[1]->data();
  float* c = run.lanes[2]->data();
  float* d = run.lanes[3]->data();
  const f4 va = loadu(a);
  const f4 vb = loadu(b);
  const f4 vc = loadu(c);
  const f4 vd = loadu(d);
  const f4 tab = load_high2(LoadTail(a), b + 4);  // a4 a5 b4 b5
  const f4 tcd = load_high2(LoadTail(c), d + 4);
  f4 p0 = mul(va, Load4(q.jacobian[0]));
  f4 p1 = mul(vb, Load4(q.jacobian[1]));
  f4 p2 = mul(vc, Load4(q.jacobian[2]));
  f4 p3 = mul(vd, Load4(q.jacobian[3]));
  transpose(p0, p1, p2, p3);
  const f4 pab = mul(tab, Load4(q.jacobian[4]));
  const f4 pcd = mul(tcd, Load4(q.jacobian[5]));
  f4 dot = add(p0, p1);
  dot = add(dot, p2);
  dot = add(dot, p3);
  dot = add(dot, shuffle<order(2, 0, 2, 0)>(pab, pcd));
  dot = add(dot, shuffle<order(3, 1, 3, 1)>(pab, pcd));
  const f4 impulse = Load4(q.impulse);
  f4 change = sub(QuadImpulse<kFixedBounds>(q, sub(Load4(q.neg_rhs), dot), impulse), impulse);
  if constexpr (!Full) change = bit_and(change, LoadMask(q.keep));
  storeu(a, add(va, mul(Load4(q.response[0]), lane<0>(change))));
  storeu(b, add(vb, mul(Load4(q.response[1]), lane<1>(change))));
  storeu(c, add(vc, mul(Load4(q.response[2]), lane<2>(change))));
  storeu(d, add(vd, mul(Load4(q.response[3]), lane<3>(change))));
  const f4 nab = add(tab, mul(Load4(q.response[4]), unpack_low(change, change)));
  const f4 ncd = add(tcd, mul(Load4(q.response[5]), unpack_high(change, change)));
  store2(a + 4, nab);
  store_high2(b + 4, nab);
  store2(c + 4, ncd);
  store_high2(d + 4, ncd);
}

// Lanes 1, 0, 3, 2: each lane of a pair takes the other's value.
inline f4 SwapPairs(f4 v) { return lanes<1, 0, 3, 2>(v); }

// One sweep over a stretch of pair quads. The first lane of a row does
// SweepRun's arithmetic for a row on two bodies: its own dot product taken
// off first, then its partner's; the partner lane takes the same change of
// impulse. Lanes outside a row keep their velocities as in SweepQuads.
template <int32_t Bounds>
void SweepPairs(const c_packed_run& run) {
  SweepLanes(
      run, [](c_packed_quad & q, f4(&v)[6]) __attribute__((always_inline)) {
        const f4 dot = QuadDot(q, v);
        const f4 first = LoadMask(q.keep);
        const f4 second = LoadMask(q.partner);
        const f4 impulse = Load4(q.impulse);
        const f4 c = sub(sub(Load4(q.neg_rhs), dot), bit_and(SwapPairs(dot), first));
        const f4 change = sub(QuadImpulse<Bounds>(q, c, impulse), impulse);
        QuadApply(q, bit_or(bit_and(change, first), bit_and(SwapPairs(change), second)), v);
      });
}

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

// The next run of the plan over the quads base to base + steps, of the
// quad or pair kind for the rows' shape; the caller sets its sweep and lanes.
[[gnu::always_inline]] inline c_packed_run& OpenRun(c_solver_context& context, c_plan_counts& n, int32_t kind,
                                                    int32_t shape, int32_t base, int32_t steps) {
  c_packed_run& run = pack_of(context).runs[static_cast<size_t>(n.runs++)];
  run.begin = base;
  run.end = base + steps;
  run.shape = kind + shape / 3;
  return run;
}

// Rows begin to end of one shape run alone, after the rows placed so far.
void AddSingles(c_solver_context& context, c_plan_counts& n, int32_t begin, int32_t end, int32_t shape) {
  int32_t* places = pack_of(context).places.data();
  int32_t* sources = pack_of(context).sources.data();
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
  c_packed_run* runs = pack_of(context).runs.data();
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
  int32_t* places = pack_of(context).places.data();
  int32_t* cells = pack_of(context).cells.data();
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
  int32_t* lane_of = pack_of(context).lane_of.data();
  const auto close_block = [&](int32_t stop) __attribute__((always_inline)) {
    for (int32_t l = 0; l < lanes; ++l) lane_of[lane_body[l]] = 0;
    // A quad step costs about as much as five rows one at a time over four
    // of them, and a block's start and end about one more row.
    if (lanes < 2 || 4 * (stop - block_begin) < 5 * steps + 4) {
      quads = block_base;
      AddSingles(context, n, block_begin, stop, shape);
      return;
    }
    c_packed_run& run = OpenRun(context, n, kQuadRun, shape, block_base, steps);
    // Every lane full at every step: no lane's change needs masking off.
    run.sweep = lanes == 4 && 4 * steps == stop - block_begin ? kFullSweeps[shape / 3] : kSweeps[run.shape];
    c_vector6* dv = context.delta_velocity.data();
    for (int32_t l = 0; l < 4; ++l) run.lanes[l] = l < lanes ? dv + lane_body[l] : &pack_of(context).idle_velocity;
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
  int32_t* places = pack_of(context).places.data();
  int32_t* cells = pack_of(context).cells.data();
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
    c_packed_run& run = OpenRun(context, n, kPairRun, shape, block_base, steps);
    run.sweep = kSweeps[run.shape];
    c_vector6* dv = context.delta_velocity.data();
    run.lanes[0] = dv + a0;
    run.lanes[1] = dv + b0;
    run.lanes[2] = pairs == 2 ? dv + a1 : &pack_of(context).idle_velocity;
    run.lanes[3] = pairs == 2 ? dv + b1 : &pack_of(context).idle_velocity;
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
  pack_of(context).row_count = n.rows;
  pack_of(context).quad_count = n.quads;
  pack_of(context).run_count = n.runs;
  for (int32_t k = 0; k < n.runs; ++k) {
    c_packed_run& run = pack_of(context).runs[static_cast<size_t>(k)];
    if (run.shape >= kQuadRun) {
      run.first = pack_of(context).quads.data() + run.begin;
      run.last = pack_of(context).quads.data() + run.end;
    } else {
      run.first = pack_of(context).rows.data() + run.begin;
      run.last = pack_of(context).rows.data() + run.end;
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
  const int32_t place = pack_of(context).places[static_cast<size_t>(r)];
  if (place >= 0) return &pack_of(context).rows[static_cast<size_t>(place)].impulse;
  return &pack_of(context).quads[static_cast<size_t>(~place >> 2)].impulse[~place & 3];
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
  f4 v[6];
  LoadLanes(a, b, c, d, v);
  for (int k = 0; k < 6; ++k) store(out[k], v[k]);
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
  const int32_t place = pack_of(context).places[static_cast<size_t>(r)];
  if (place < 0) {
    c_packed_quad& q = pack_of(context).quads[static_cast<size_t>(~place >> 2)];
    const bool first = row.body1 >= 0;
    PackLane(row, q, ~place & 3, first ? row.jacobian1 : row.jacobian2, first ? row.response1 : row.response2, bound);
    pack_of(context).impulses[static_cast<size_t>(r)] = &q.impulse[~place & 3];
    return;
  }
  c_packed_row& p = pack_of(context).rows[static_cast<size_t>(place)];
  pack_of(context).impulses[static_cast<size_t>(r)] = &p.impulse;
  p.second = nullptr;
  p.velocity = nullptr;
  if (row.body1 >= 0) {
    PackSlot(p.jacobian, p.response, row.jacobian1, row.response1);
    p.velocity = &dv[row.body1];
    if (row.body2 >= 0) {
      c_packed_second& s = pack_of(context).seconds[static_cast<size_t>(seconds++)];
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
  CountPlan(pack_of(context));
  int32_t seconds = 0;
  const int32_t* sources = pack_of(context).sources.data();
  for (int32_t place = 0; place < pack_of(context).row_count; ++place) {
    PackRow(context, sources[place], count, position_pass, seconds);
  }
  const int32_t* cells = pack_of(context).cells.data();
  for (int32_t k = 0; k < pack_of(context).run_count; ++k) {
    const c_packed_run& run = pack_of(context).runs[static_cast<size_t>(k)];
    if (run.shape >= kPairRun) {
      PackPairs(context, run, count, position_pass, false);
    } else if (run.shape >= kQuadRun) {
      for (int32_t c = 4 * run.begin; c < 4 * run.end; ++c) {
        if (cells[c] < 0) {
          ClearLane(pack_of(context).quads[static_cast<size_t>(c >> 2)], c & 3);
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
  const f4 jh = loadu(j.data());
  const f4 jt = LoadTail(j.data());
  const f4 rh = mul(jh, load(scale.head));
  const f4 rt = mul(jt, load(scale.tail));
  storeu(response.data(), rh);
  StoreTail(response.data(), rt);
  store(packed_jacobian, jh);
  store(packed_jacobian + 4, jt);
  store(packed_response, rh);
  store(packed_response + 4, rt);
  return SumInOrder(mul(jh, rh), mul(jt, rt));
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
  const int32_t* cells = pack_of(context).cells.data();
  float** impulses = pack_of(context).impulses.data();
  c_packed_row spare_row;
  c_packed_second spare_second;
  for (int32_t quad = run.begin; quad < run.end; ++quad) {
    c_packed_quad& q = pack_of(context).quads[static_cast<size_t>(quad)];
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
  c_packed_quad& q = pack_of(context).quads[static_cast<size_t>(quad)];
  const int32_t* cells = &pack_of(context).cells[static_cast<size_t>(4 * quad)];
  // A row's response sits as far past its jacobian in either slot: both are
  // reached through the row's values.
  using namespace row_layout;
  constexpr int kToResponse = kResponse1 - kJacobian1;
  static_assert(kResponse2 - kJacobian2 == kToResponse);
  c_constraint_row* lane_row[4];
  float* jacobian[4];
  for (int32_t l = 0; l < 4; ++l) {
    c_constraint_row* row = cells[l] >= 0 ? rows + cells[l] : &idle;
    lane_row[l] = row;
    const int32_t b1 = row->body1;
    const int32_t b2 = row->body2;
    row->body1_copy = b1;
    row->body2_copy = b2;
    jacobian[l] = row_words(*row) + (b1 >= 0 ? kJacobian1 : kJacobian2);
  }
  // Jacobians turned so that value k of the four lanes is in one register;
  // each lane's response formed whole from its row and body, stored in the
  // row and turned the same way. The jacobians are read once, before the
  // responses are stored beside them. By lane, only the products of the
  // diagonal are turned.
  f4 j[6];
  f4 dot;
  {
    f4 head[4];
    f4 tail[4];
    f4 jacobian_tail[4];
    for (int32_t l = 0; l < 4; ++l) {
      j[l] = loadu(jacobian[l]);
      jacobian_tail[l] = LoadTail(jacobian[l]);
      head[l] = mul(j[l], load(scale[l]->head));
      tail[l] = mul(jacobian_tail[l], load(scale[l]->tail));
    }
    for (int32_t l = 0; l < 4; ++l) {
      storeu(jacobian[l] + kToResponse, head[l]);
      StoreTail(jacobian[l] + kToResponse, tail[l]);
    }
    if constexpr (ByLane) {
      for (int32_t l = 0; l < 4; ++l) {
        store(q.jacobian[l], j[l]);
        store(q.response[l], head[l]);
      }
      const f4 jab = low_halves(jacobian_tail[0], jacobian_tail[1]);  // a4 a5 b4 b5
      const f4 jcd = low_halves(jacobian_tail[2], jacobian_tail[3]);
      const f4 rab = low_halves(tail[0], tail[1]);
      const f4 rcd = low_halves(tail[2], tail[3]);
      store(q.jacobian[4], jab);
      store(q.jacobian[5], jcd);
      store(q.response[4], rab);
      store(q.response[5], rcd);
      // jacobian . response with only the products turned, added in the
      // order below.
      f4 p0 = mul(j[0], head[0]);
      f4 p1 = mul(j[1], head[1]);
      f4 p2 = mul(j[2], head[2]);
      f4 p3 = mul(j[3], head[3]);
      transpose(p0, p1, p2, p3);
      const f4 pab = mul(jab, rab);
      const f4 pcd = mul(jcd, rcd);
      dot = add(add(add(p0, p1), p2), p3);
      dot = add(dot, shuffle<order(2, 0, 2, 0)>(pab, pcd));
      dot = add(dot, shuffle<order(3, 1, 3, 1)>(pab, pcd));
    } else {
      f4 r[6];
      transpose(j[0], j[1], j[2], j[3]);
      {
        const f4 ab = unpack_low(jacobian_tail[0], jacobian_tail[1]);  // a4 b4 a5 b5
        const f4 cd = unpack_low(jacobian_tail[2], jacobian_tail[3]);
        j[4] = low_halves(ab, cd);
        j[5] = high_halves(cd, ab);
      }
      transpose(head[0], head[1], head[2], head[3]);
      for (int k = 0; k < 4; ++k) r[k] = head[k];
      const f4 ab = unpack_low(tail[0], tail[1]);  // a4 b4 a5 b5
      const f4 cd = unpack_low(tail[2], tail[3]);
      r[4] = low_halves(ab, cd);
      r[5] = high_halves(cd, ab);
      for (int k = 0; k < 6; ++k) store(q.jacobian[k], j[k]);
      for (int k = 0; k < 6; ++k) store(q.response[k], r[k]);
      // jacobian . response, in order.
      dot = mul(j[0], r[0]);
      for (int k = 1; k < 6; ++k) dot = add(dot, mul(j[k], r[k]));
    }
  }
  // diagonal = 0 + jacobian . response.
  const f4 diagonal = add(zero(), dot);
  store(q.diagonal, diagonal);

  // rhs, softness, diagonal, inverse_diagonal; impulse, lo, hi, block.
  const auto column = [&](int at, int32_t l) { return loadu(row_words(*lane_row[l]) + at); };
  {
    f4 impulse = column(kImpulse, 0);
    f4 lo = column(kImpulse, 1);
    f4 hi = column(kImpulse, 2);
    f4 block = column(kImpulse, 3);
    transpose(impulse, lo, hi, block);
    store(q.impulse, impulse);
    if constexpr (Bounds == kFixedBounds) {
      // std::min(lo, hi) and std::max(lo, hi): hi only when it is below or above.
      store(q.lo, min(hi, lo));
      store(q.hi, max(hi, lo));
    } else {
      store(q.lo, lo);
      store(q.hi, hi);
    }
  }
  f4 rhs = column(kRhs, 0);
  f4 softness = column(kRhs, 1);
  f4 old_diagonal = column(kRhs, 2);
  f4 old_inverse = column(kRhs, 3);
  transpose(rhs, softness, old_diagonal, old_inverse);
  store(q.neg_rhs, bit_xor(rhs, set1(-0.0f)));
  // Inverted only where diagonal + softness > 0; elsewhere the row keeps its value.
  const f4 sum = add(diagonal, softness);
  const f4 invert = greater(sum, zero());
  const f4 inverse = bit_or(bit_and(invert, div(set1(1.0f), sum)), and_not(invert, old_inverse));
  store(q.inverse_diagonal, inverse);
  store(reinterpret_cast<float*>(q.keep), bits1(-1));

  // Back into the rows: diagonal and inverse diagonal, side by side.
  const f4 low = unpack_low(diagonal, inverse);    // d0 i0 d1 i1
  const f4 high = unpack_high(diagonal, inverse);  // d2 i2 d3 i3
  store2(row_words(*lane_row[0]) + kDiagonal, low);
  store_high2(row_words(*lane_row[1]) + kDiagonal, low);
  store2(row_words(*lane_row[2]) + kDiagonal, high);
  store_high2(row_words(*lane_row[3]) + kDiagonal, high);
  float** impulses = pack_of(context).impulses.data();
  // Where the lanes' bounds would sit side by side: lane l's bound, l
  // places back.
  const float* first = nullptr;
  for (int32_t l = 0; l < 4; ++l) {
    const int32_t r = cells[l];
    if (r < 0) {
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
    scale[l] = run.lanes[l] == &pack_of(context).idle_velocity
                   ? &no_scale
                   : &context.response_scales[static_cast<size_t>(run.lanes[l] - dv)];
  }
  // Rows in lane l reading the impulse in lane l of one quad (rows on the
  // same bodies in the same lanes): where every quad of the run has it, the
  // bounds are read side by side.
  bool side_by_side = true;
  if constexpr (Bounds == kFixedBounds) {
    // A lone quad: its lanes' velocities are cheaper read in place.
    const bool full = run.sweep == kFullSweeps[kFixedBounds];
    if (run.end - run.begin == 1 && (full || run.sweep == kSweeps[kQuadRun + kFixedBounds])) {
      FinishQuad<Bounds, true>(context, run.begin, active, idle, scale, side_by_side);
      run.sweep = full ? SweepLoneQuad<true> : SweepLoneQuad<false>;
      ++pack_of(context).coverage.lone_quads;
      return;
    }
  }
  for (int32_t quad = run.begin; quad < run.end; ++quad) {
    FinishQuad<Bounds>(context, quad, active, idle, scale, side_by_side);
  }
  if constexpr (Bounds != kFixedBounds) {
    if (side_by_side) {
      run.sweep = kSideBySideSweeps[Bounds - 1][run.sweep == kFullSweeps[Bounds] ? 1 : 0];
      ++pack_of(context).coverage.side_by_side;
    }
  }
}

void FreePack(c_pack* pack) { delete pack; }

// The context's pack, made on the fast path's first use of it.
c_pack& EnsurePack(c_solver_context& context) {
  if (context.pack.get() == nullptr) [[unlikely]]
    context.pack.set(new c_pack, &FreePack);
  return *context.pack.get();
}

}  // namespace solver_detail

void finish_rows(c_solver_context& context, bool position_pass) {
  using namespace solver_detail;
  EnsurePack(context);
  const int32_t count = context.row_count;
  const int32_t active = std::min(context.active_row_count, count);
  PreparePacking(context, active);
  PlanPass(context, active, position_pass);
  CountPlan(pack_of(context));
  c_constraint_row* rows = context.rows.data();
  c_packed_row* packed = pack_of(context).rows.data();
  c_packed_second* seconds = pack_of(context).seconds.data();
  const int32_t* sources = pack_of(context).sources.data();
  float** impulses = pack_of(context).impulses.data();
  // Rows one at a time
  int32_t second_count = 0;
  for (int32_t place = 0; place < pack_of(context).row_count; ++place) {
    const int32_t r = sources[place];
    c_constraint_row& row = rows[r];
    c_packed_row& p = packed[place];
    FinishRow(context, row, p, seconds[second_count]);
    if (p.second != nullptr) ++second_count;
    impulses[r] = &p.impulse;
    PackScalars(row, p, BoundImpulse(context, row, active, position_pass));
  }
  // Rows four at a time
  c_constraint_row& idle = pack_of(context).idle_row;
  c_packed_run* runs = pack_of(context).runs.data();
  for (int32_t k = 0; k < pack_of(context).run_count; ++k) {
    c_packed_run& run = runs[k];
    if (run.shape < kQuadRun) continue;
    if (run.shape >= kPairRun) {
      PackPairs(context, run, active, position_pass, true);
      continue;
    }
    switch (run.shape - kQuadRun) {
      case kFixedBounds: FinishQuads<kFixedBounds>(context, run, active, idle); break;
      case kScaledBounds: FinishQuads<kScaledBounds>(context, run, active, idle); break;
      default: FinishQuads<kIsotropicBounds>(context, run, active, idle);
    }
  }
  // Rows past the active ones are finished, not packed.
  c_packed_row spare_row;
  c_packed_second spare_second;
  for (int32_t r = active; r < count; ++r) FinishRow(context, rows[r], spare_row, spare_second);
  pack_of(context).stamp = {&context, context.rows.data(), context.delta_velocity.data(), context.build,
                            active,   position_pass};
}

void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations) {
  using namespace solver_detail;
  const int32_t count = context.active_row_count;
  if (count <= 0 || iterations <= 0) return;
  c_pack& pack = EnsurePack(context);
  const c_pack_stamp& stamp = pack.stamp;
  if (stamp.context != &context || stamp.rows != context.rows.data() ||
      stamp.velocities != context.delta_velocity.data() || stamp.build != context.build || stamp.count != count ||
      stamp.position_pass != position_pass) {
    PackRows(context, position_pass);
  }
  pack.stamp = {};  // the rows may change before the next call
  const c_packed_run* runs = pack_of(context).runs.data();
  const int32_t run_count = pack_of(context).run_count;
  for (int32_t it = 0; it < iterations; ++it) {
    for (int32_t k = 0; k < run_count; ++k) runs[k].sweep(runs[k]);
  }
  c_constraint_row* rows = context.rows.data();
  float* const* impulses = pack_of(context).impulses.data();
  // Four rows a turn: the loop's own steps cost as much as a row's copy.
#pragma GCC unroll 4
  for (int32_t r = 0; r < count; ++r) rows[r].impulse = *impulses[r];
}

c_pack_coverage pack_coverage(const c_solver_context& context) {
  const c_pack* pack = context.pack.get();
  return pack != nullptr ? pack->coverage : c_pack_coverage{};
}

}  // namespace zqv::phy::fast
