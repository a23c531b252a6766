// The hinge's fast forms: its preparation (the turned axes and the turn
// since the reference pose) and its rows, worked on whole vectors in SIMD
// lanes (x, y, z, and a fourth lane nobody reads). Every lane does the
// arithmetic of the plain helpers in their order, products side by side and
// sums left to right, so the rows are joint_kinds.cpp's to the bit.
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "phy/body.h"
#include "phy/fast/fast.h"
#include "phy/fast/simd.h"
#include "phy/joint_kinds.h"
#include "phy/vector_ops.h"

namespace zqv::phy::fast {

namespace hinge_detail {

using namespace simd;

constexpr float kCorrection = 0.99f;  // as joint_kinds.cpp
constexpr float kHingeLimitCorrection = 0.995f;
constexpr float kHingeSoftness = 0.01f;

// The hinge works on whole vectors in SIMD lanes (x, y, z, and a fourth lane
// nobody reads). Every lane does the arithmetic of the plain helpers in their
// order: products side by side, sums left to right.

ZQV_PHY_INLINE VECTOR3 Store3(f4 v) {
  alignas(16) float out[4];
  store(out, v);
  return {out[0], out[1], out[2]};
}
ZQV_PHY_INLINE f4 LoadQ(const QUATERNION& q) { return loadu(&q.x); }

// simd::first under the name the row fillers' `first` row leaves free.
ZQV_PHY_INLINE float First(f4 v) { return first(v); }

// The columns of a body's rotation: inverse_transform holds the transpose
// of transform's rotation (rebuild_transform writes both from one matrix),
// so its rows are transform's columns.
struct c_columns {
  f4 c0, c1, c2;
};
ZQV_PHY_INLINE c_columns ColumnsOf(const c_body& b) {
  return {loadu(b.inverse_transform.m[0]), loadu(b.inverse_transform.m[1]), loadu(b.inverse_transform.m[2])};
}
// rotate_by: lane i is (m[i][0] v.x + m[i][1] v.y) + m[i][2] v.z.
ZQV_PHY_INLINE f4 Rotate(const c_columns& c, const VECTOR3& v) {
  return add(add(mul(c.c0, set1(v.x)), mul(c.c1, set1(v.y))), mul(c.c2, set1(v.z)));
}
// multiply(a, b): each lane sums its four products left to right with the
// signs of the plain Hamilton product. A step that adds in some lanes and
// subtracts in others forms both and takes each lane from the right one.
ZQV_PHY_INLINE f4 Multiply(f4 a, f4 b) {
  const f4 t1 = mul(lane<3>(a), b);                     // w: x y z w
  const f4 t2 = mul(lane<0>(a), lanes<3, 2, 1, 0>(b));  // x: w z y x, + - + -
  const f4 t3 = mul(lane<1>(a), lanes<2, 3, 0, 1>(b));  // y: z w x y, + + - -
  const f4 t4 = mul(lane<2>(a), lanes<1, 0, 3, 2>(b));  // z: y x w z, - + + -
  f4 sum = add(t1, t2), difference = sub(t1, t2);
  // (sum0, sum2, difference1, difference3), then back in lane order
  f4 s = lanes<0, 2, 1, 3>(shuffle<order(3, 1, 2, 0)>(sum, difference));
  sum = add(s, t3);
  difference = sub(s, t3);
  s = shuffle<order(3, 2, 1, 0)>(sum, difference);  // (sum0, sum1, difference2, difference3)
  sum = add(s, t4);
  difference = sub(s, t4);
  // (sum1, sum2, difference0, difference3), then back in lane order
  return lanes<2, 0, 1, 3>(shuffle<order(3, 0, 2, 1)>(sum, difference));
}
ZQV_PHY_INLINE f4 Conjugate(f4 q) { return bit_xor(q, bits(INT32_MIN, INT32_MIN, INT32_MIN, 0)); }

// How a hinge row sees one body: its slot under each kinematic use, and the
// velocity its jacobian meets in the velocity pass (see c_joint_row_writer).
struct c_row_side {
  int32_t slot[2];       // [kinematic_use]
  bool has_velocity[2];  // [kinematic_use]
  f4 linear, angular;    // the velocity met, when there is one
  // ((0 v.x + 0 v.y) + 0 v.z): how dot6 starts on a row whose linear part
  // is zero; the same for every such row.
  float zero_linear;
};

template <bool kVelocityPass>
ZQV_PHY_INLINE c_row_side RowSide(const c_body& b, const c_solver_context& context) {
  // A dynamic slot meets the predicted velocity; a kinematic body named by
  // its index meets its own velocity, and one left out none.
  c_row_side s;
  s.slot[0] = b.dynamic ? b.index - 1 : -b.index;
  s.slot[1] = b.dynamic ? b.index - 1 : -1;
  const bool predicted = s.slot[0] >= 0;
  s.has_velocity[0] = predicted || !b.dynamic;
  s.has_velocity[1] = s.slot[1] >= 0;
  s.linear = s.angular = zero();
  s.zero_linear = 0.0f;
  if constexpr (kVelocityPass) {
    if (predicted) {
      const float* v = context.predicted_velocity[static_cast<size_t>(s.slot[0])].data();
      s.linear = load3(v);
      s.angular = load3(v + 3);
    } else if (s.has_velocity[0]) {
      s.linear = load3(b.linear_velocity);
      s.angular = load3(b.angular_velocity);
    }
    const f4 p = mul(zero(), s.linear);
    s.zero_linear = sum3(p);
  }
  return s;
}

// The velocity-pass terms of a row, dot6(jacobian1, velocity1) and
// dot6(jacobian2, velocity2), side by side in lanes 0 and 1, each summed
// left to right; then the lanes of a body that meets no velocity are zeroed
// (keep: all ones or zero per lane).
ZQV_PHY_INLINE f4 Terms(f4 linear1, f4 angular1, f4 linear2, f4 angular2, const c_row_side& s1, const c_row_side& s2,
                        f4 keep) {
  const f4 p = unpack_low(mul(linear1, s1.linear), mul(linear2, s2.linear));
  const f4 p2 = unpack_high(mul(linear1, s1.linear), mul(linear2, s2.linear));
  const f4 q = unpack_low(mul(angular1, s1.angular), mul(angular2, s2.angular));
  const f4 q2 = unpack_high(mul(angular1, s1.angular), mul(angular2, s2.angular));
  f4 sum = add(p, lanes<2, 3, 2, 3>(p));
  sum = add(sum, p2);
  sum = add(sum, q);
  sum = add(sum, lanes<2, 3, 2, 3>(q));
  return bit_and(keep, add(sum, q2));
}
// The same for a row whose linear parts are zero: the sums start from the
// sides' zero_linear.
ZQV_PHY_INLINE f4 AngularTerms(f4 zero_linear, f4 angular1, f4 angular2, const c_row_side& s1, const c_row_side& s2,
                               f4 keep) {
  const f4 q = unpack_low(mul(angular1, s1.angular), mul(angular2, s2.angular));
  const f4 q2 = unpack_high(mul(angular1, s1.angular), mul(angular2, s2.angular));
  f4 sum = add(zero_linear, q);
  sum = add(sum, lanes<2, 3, 2, 3>(q));
  return bit_and(keep, add(sum, q2));
}
// term1 + term2 - target
ZQV_PHY_INLINE float VelocityRhs(f4 terms, float target) { return First(add_first(terms, lane<1>(terms))) - target; }

// A row's lo, hi, block and friction row (none), side by side as the row
// keeps them.
ZQV_PHY_INLINE f4 RowBounds(float lo, float hi, int32_t block) {
  return bits(std::bit_cast<int32_t>(lo), std::bit_cast<int32_t>(hi), block, -1);
}

// Writes what c_joint_row_writer::add writes but the right-hand side.
// bodies: body1's slot in the low half, body2's in the high half. The four
// parts go in four stores, each also writing the lane after its part: the
// next store covers it, and the last one reaches into the row's contact
// field, which is written back.
ZQV_PHY_INLINE void StoreRow(c_constraint_row& row, uint64_t bodies, f4 linear1, f4 angular1, f4 linear2, f4 angular2,
                             f4 bounds, float softness) {
  using namespace row_layout;
  float* const words = row_words(row);
  std::memcpy(words + kBody1, &bodies, sizeof bodies);
  storeu(words + kJacobian1, linear1);
  storeu(words + kJacobian1 + 3, angular1);
  storeu(words + kJacobian2, linear2);
  storeu(words + kJacobian2 + 3, angular2);
  row.contact = -1;
  storeu(words + kLo, bounds);
  row.softness = softness;
}

// StoreRow for a row whose linear parts are zero, written on a blank row
// (reset_rows'), whose zero linear parts stay. angular1 goes from
// jacobian1[3] on with its lane 3 cleared, which lands on jacobian2[0];
// angular2 from jacobian2[3] on, its lane 3 reaching into the row's contact
// field, which is written back.
ZQV_PHY_INLINE void StoreAngularRow(c_constraint_row& row, uint64_t bodies, f4 angular1, f4 angular2, f4 bounds,
                                    float softness) {
  using namespace row_layout;
  float* const words = row_words(row);
  std::memcpy(words + kBody1, &bodies, sizeof bodies);
  storeu(words + kJacobian1 + 3, bit_and(angular1, bits(-1, -1, -1, 0)));
  storeu(words + kJacobian2 + 3, angular2);
  row.contact = -1;
  storeu(words + kLo, bounds);
  row.softness = softness;
}

// The hinge's rows of one pass; see c_joint_hinge::fill_rows.
template <bool kVelocityPass>
int32_t FillHingeRows(c_joint_hinge& h, int32_t first_row, c_solver_context& context) {
  constexpr int kByIndex = c_joint_row_writer::kinematic_by_index;
  constexpr int kLeftOut = c_joint_row_writer::kinematic_left_out;
  c_body& b1 = *h.body1;
  c_body& b2 = *h.body2;
  refresh_transform(b1);
  refresh_transform(b2);
  const float dt = context.step_length;
  const c_row_side s1 = RowSide<kVelocityPass>(b1, context);
  const c_row_side s2 = RowSide<kVelocityPass>(b2, context);
  c_constraint_row* const first = context.rows.data() + first_row;
  const int32_t block = context.current_block();
  const f4 free = RowBounds(-kUnbounded, kUnbounded, block);
  // Lanes 0 and 1 of the velocity terms: which bodies meet a velocity under
  // each kinematic use, and how dot6 starts on a zero linear part.
  f4 keep[2], zero_linear = zero();
  for (int use : {kByIndex, kLeftOut}) {
    keep[use] = bits(s1.has_velocity[use] ? -1 : 0, s2.has_velocity[use] ? -1 : 0, 0, 0);
  }
  if constexpr (kVelocityPass) zero_linear = unpack_low(set_first(s1.zero_linear), set_first(s2.zero_linear));
  // Both slots of a row under each kinematic use, as one 8-byte store.
  uint64_t bodies[2];
  for (int use : {kByIndex, kLeftOut}) {
    const uint64_t slot2 = static_cast<uint32_t>(s2.slot[use]);
    bodies[use] = static_cast<uint32_t>(s1.slot[use]) | slot2 << 32;
  }

  // Every pose-dependent vector first, while the bodies' rotations are at
  // hand: the anchors' offsets, the perpendicular pair (it follows the
  // dynamic bodies) and the tilt of one axis against the other.
  const c_columns c1 = ColumnsOf(b1);
  const c_columns c2 = ColumnsOf(b2);
  const f4 r1 = Rotate(c1, h.anchor1);
  const f4 r2 = Rotate(c2, h.anchor2);
  f4 u, v;
  if (b1.dynamic && b2.dynamic) {
    const f4 half = set1(0.5f);
    u = mul(add(Rotate(c1, h.perp_u1), Rotate(c2, h.perp_u2)), half);
    v = mul(add(Rotate(c1, h.perp_v1), Rotate(c2, h.perp_v2)), half);
  } else if (b1.dynamic) {
    u = Rotate(c1, h.perp_u1);
    v = Rotate(c1, h.perp_v1);
  } else {
    u = Rotate(c2, h.perp_u2);
    v = Rotate(c2, h.perp_v2);
  }
  const f4 tilt = cross_rows(load(h.turned_axes[0]), load(h.turned_axes[1]));

  // Rows on the angular parts alone (-angular for body1, angular for body2)
  // follow the three point rows; they are written first, which keeps fewer
  // vectors alive at once. The helper is inlined at each use: called, it
  // would take its captures through memory.
  c_constraint_row* row = first + 3;
  const auto angular_row = [&](int use, f4 angular, f4 bounds, float position, float target)
      __attribute__((always_inline)) {
    const f4 minus = negate(angular);
    StoreAngularRow(*row, bodies[use], minus, angular, bounds, kHingeSoftness);
    if constexpr (kVelocityPass) {
      row->rhs = VelocityRhs(AngularTerms(zero_linear, minus, angular, s1, s2, keep[use]), target);
    } else {
      row->rhs = position;
    }
    ++row;
  };
  for (const f4 dir : {u, v}) {
    const float position = kVelocityPass ? 0.0f : kCorrection * dot_rows(tilt, dir) / dt;
    angular_row(kByIndex, dir, free, position, 0.0f);
  }
  const f4 a = load3(h.world_axis);
  if (kVelocityPass && h.motor_enabled) {
    const float cap = h.motor_max_force * dt;
    angular_row(kByIndex, a, RowBounds(-cap, cap, block), 0.0f, h.motor_velocity);
  }
  if (h.limits_enabled && (h.at_lo_limit || h.at_hi_limit)) {
    const float position = kVelocityPass ? 0.0f : -kHingeLimitCorrection * h.limit_error / dt;
    const f4 one_sided = RowBounds(0.0f, kUnbounded, block);
    if (h.at_lo_limit) angular_row(kLeftOut, a, one_sided, position, 0.0f);
    if (h.at_hi_limit) angular_row(kLeftOut, negate(a), one_sided, position, 0.0f);
  }

  // The anchors move together: the first three rows, along the world axes.
  const f4 r1_yzx = yzx(r1), r1_zxy = zxy(r1);
  const f4 r2_yzx = yzx(r2), r2_zxy = zxy(r2);
  alignas(16) float position_rhs[4] = {};
  if constexpr (!kVelocityPass) {
    const f4 gap = sub(add(load3(b1.position), r1), add(load3(b2.position), r2));
    store(position_rhs, div(mul(set1(-kCorrection), gap), set1(dt)));
  }
  for (int k = 0; k < 3; ++k) {
    // e and its turned copies (e.z, e.x, e.y), (e.y, e.z, e.x)
    const f4 e = bits(k == 0 ? 0x3f800000 : 0, k == 1 ? 0x3f800000 : 0, k == 2 ? 0x3f800000 : 0, 0);
    const f4 e_zxy = zxy(e), e_yzx = yzx(e);
    const f4 linear1 = negate(e);
    const f4 angular1 = negate(sub(mul(r1_yzx, e_zxy), mul(r1_zxy, e_yzx)));
    const f4 angular2 = sub(mul(r2_yzx, e_zxy), mul(r2_zxy, e_yzx));
    c_constraint_row& point = first[k];
    StoreRow(point, bodies[kByIndex], linear1, angular1, e, angular2, free, kHingeSoftness);
    if constexpr (kVelocityPass) {
      point.rhs = VelocityRhs(Terms(linear1, angular1, e, angular2, s1, s2, keep[kByIndex]), 0.0f);
    } else {
      point.rhs = position_rhs[k];
    }
  }
  return static_cast<int32_t>(row - first);
}

}  // namespace hinge_detail

void hinge_axis_and_turn(c_joint_hinge& h, float& m, float& sigma, float& dw) {
  using namespace hinge_detail;
  const f4 axis1 = Rotate(ColumnsOf(*h.body1), h.axis1);
  const f4 axis2 = Rotate(ColumnsOf(*h.body2), h.axis2);
  store(h.turned_axes[0], axis1);
  store(h.turned_axes[1], axis2);
  const f4 axis_sum = add(axis1, axis2);
  const f4 axis = mul(axis_sum, set1(0.5f));
  h.world_axis = Store3(axis);
  const f4 turn1 = Multiply(LoadQ(h.reference), LoadQ(h.body1->orientation));
  const f4 d = Multiply(turn1, Conjugate(LoadQ(h.body2->orientation)));
  m = std::sqrt(dot_rows(d, d));
  sigma = dot_rows(axis, d) < 0.0f ? -1.0f : 1.0f;
  dw = First(lane<3>(d));
}

int32_t fill_hinge_rows(c_joint_hinge& h, uint8_t position_pass, int32_t first_row, c_solver_context& context) {
  using namespace hinge_detail;
  return position_pass ? FillHingeRows<false>(h, first_row, context) : FillHingeRows<true>(h, first_row, context);
}

}  // namespace zqv::phy::fast
