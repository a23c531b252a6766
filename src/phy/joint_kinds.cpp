#include "phy/joint_kinds.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "phy/body.h"
#include "phy/vector_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zqv::phy {

namespace joint_detail {

constexpr float kCorrection = 0.99f;  // share of a positional error removed per step
constexpr float kHingeLimitCorrection = 0.995f;
constexpr float kFixedTurnCorrection = 0.99f * 0.995f;
constexpr float kHingeSoftness = 0.01f;
constexpr float kSliderSoftness = 0.005f;

const VECTOR3 kZero{0, 0, 0};
const VECTOR3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

float Component(const VECTOR3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
VECTOR3 Negated(const VECTOR3& v) { return {-v.x, -v.y, -v.z}; }
VECTOR3 VectorPart(const QUATERNION& q) { return {q.x, q.y, q.z}; }

// Both anchors start at the same world point.
void SetAnchors(i_joint& joint, const VECTOR3& point) {
  refresh_transform(*joint.body1);
  refresh_transform(*joint.body2);
  joint.anchor1 = transform_point(joint.body1->inverse_transform, point);
  joint.anchor2 = transform_point(joint.body2->inverse_transform, point);
}

// Normalised q2 q1*, the identity when degenerate.
QUATERNION RelativeOrientation(const c_body& b1, const c_body& b2) {
  return normalize(multiply(b2.orientation, conjugate(b1.orientation)));
}

// How far body2 turned relative to body1 since the reference was taken:
// q2 q1* reference*, the identity while nothing turned.
QUATERNION TurnSinceReference(const c_body& b1, const c_body& b2, const QUATERNION& reference) {
  return multiply(multiply(b2.orientation, conjugate(b1.orientation)), conjugate(reference));
}

struct c_axis_frame {
  VECTOR3 axis1, axis2, u1, u2, v1, v2;
};

// The unit axis with its right-handed perpendicular pair (u, v, axis), in
// both body frames.
c_axis_frame AxisFrame(c_body& b1, c_body& b2, const VECTOR3& direction) {
  const VECTOR3 n = normalize(direction);
  VECTOR3 u, v;
  compute_tangent_basis(n, u, v);
  refresh_transform(b1);
  refresh_transform(b2);
  const c_matrix34& t1 = b1.transform;
  const c_matrix34& t2 = b2.transform;
  return {rotate_back(t1, n), rotate_back(t2, n), rotate_back(t1, u),
          rotate_back(t2, u), rotate_back(t1, v), rotate_back(t2, v)};
}

struct c_anchor_points {
  VECTOR3 r1, r2;  // offsets from the bodies' positions
  VECTOR3 a1, a2;  // world points
};

// get_anchor1_offset and get_anchor2_offset worked out in place (no kind
// replaces them); fill_rows needs both bodies.
ZQV_PHY_INLINE c_anchor_points AnchorPoints(i_joint& joint) {
  c_anchor_points p;
  refresh_transform(*joint.body1);
  p.r1 = rotate_by(joint.body1->transform, joint.anchor1);
  refresh_transform(*joint.body2);
  p.r2 = rotate_by(joint.body2->transform, joint.anchor2);
  p.a1 = add(joint.body1->position, p.r1);
  p.a2 = add(joint.body2->position, p.r2);
  return p;
}

// Rows 1 to 3 of the hinge, ball and fixed joints: the two anchors move together.
ZQV_PHY_INLINE void WritePointRows(c_joint_row_writer& w, const c_anchor_points& p, float softness) {
  const float dt = w.step_length();
  const VECTOR3 gap = sub(p.a1, p.a2);
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& e = kAxes[k];
    w.add(c_joint_row_writer::kinematic_by_index, Negated(e), Negated(cross(p.r1, e)), e, cross(p.r2, e),
          -kCorrection * Component(gap, k) / dt, -kUnbounded, kUnbounded, softness);
  }
}


#if defined(__SSE2__)
// The hinge works on whole vectors in SSE lanes (x, y, z, and a fourth lane
// nobody reads). Every lane does the arithmetic of the plain helpers in their
// order: products side by side, sums left to right.
using f4 = __m128;

ZQV_PHY_INLINE f4 Load3(const VECTOR3& v) {
  return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
}
ZQV_PHY_INLINE f4 Load3(const float* v) {
  return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v)), _mm_load_ss(v + 2));
}
ZQV_PHY_INLINE VECTOR3 Store3(f4 v) {
  alignas(16) float out[4];
  _mm_store_ps(out, v);
  return {out[0], out[1], out[2]};
}
ZQV_PHY_INLINE f4 LoadQ(const QUATERNION& q) { return _mm_loadu_ps(&q.x); }

// Lane moves within one vector go through pshufd, which leaves its source
// alone (shufps would need a copy first).
template <int a, int b, int c, int d>
ZQV_PHY_INLINE f4 Swizzle(f4 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(d, c, b, a)));
}
template <int k>
ZQV_PHY_INLINE f4 Lane(f4 v) {
  return Swizzle<k, k, k, k>(v);
}
ZQV_PHY_INLINE float First(f4 v) { return _mm_cvtss_f32(v); }

ZQV_PHY_INLINE f4 Negate(f4 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

// The columns of a body's rotation: inverse_transform holds the transpose
// of transform's rotation (rebuild_transform writes both from one matrix),
// so its rows are transform's columns.
struct c_columns {
  f4 c0, c1, c2;
};
ZQV_PHY_INLINE c_columns ColumnsOf(const c_body& b) {
  return {_mm_loadu_ps(b.inverse_transform.m[0]), _mm_loadu_ps(b.inverse_transform.m[1]),
          _mm_loadu_ps(b.inverse_transform.m[2])};
}
// rotate_by: lane i is (m[i][0] v.x + m[i][1] v.y) + m[i][2] v.z.
ZQV_PHY_INLINE f4 Rotate(const c_columns& c, const VECTOR3& v) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c.c0, _mm_set1_ps(v.x)), _mm_mul_ps(c.c1, _mm_set1_ps(v.y))),
                    _mm_mul_ps(c.c2, _mm_set1_ps(v.z)));
}
// cross: (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
ZQV_PHY_INLINE f4 Cross(f4 a, f4 b) {
  return _mm_sub_ps(_mm_mul_ps(Swizzle<1, 2, 0, 3>(a), Swizzle<2, 0, 1, 3>(b)),
                    _mm_mul_ps(Swizzle<2, 0, 1, 3>(a), Swizzle<1, 2, 0, 3>(b)));
}
// (a.x b.x + a.y b.y) + a.z b.z
ZQV_PHY_INLINE float Dot3(f4 a, f4 b) {
  const f4 p = _mm_mul_ps(a, b);
  return First(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), Lane<2>(p)));
}
// multiply(a, b): each lane sums its four products left to right with the
// signs of the plain Hamilton product. A step that adds in some lanes and
// subtracts in others forms both and takes each lane from the right one.
ZQV_PHY_INLINE f4 Multiply(f4 a, f4 b) {
  const f4 t1 = _mm_mul_ps(Lane<3>(a), b);                       // w: x y z w
  const f4 t2 = _mm_mul_ps(Lane<0>(a), Swizzle<3, 2, 1, 0>(b));  // x: w z y x, + - + -
  const f4 t3 = _mm_mul_ps(Lane<1>(a), Swizzle<2, 3, 0, 1>(b));  // y: z w x y, + + - -
  const f4 t4 = _mm_mul_ps(Lane<2>(a), Swizzle<1, 0, 3, 2>(b));  // z: y x w z, - + + -
  f4 sum = _mm_add_ps(t1, t2), difference = _mm_sub_ps(t1, t2);
  // (sum0, sum2, difference1, difference3), then back in lane order
  f4 s = Swizzle<0, 2, 1, 3>(_mm_shuffle_ps(sum, difference, _MM_SHUFFLE(3, 1, 2, 0)));
  sum = _mm_add_ps(s, t3);
  difference = _mm_sub_ps(s, t3);
  s = _mm_shuffle_ps(sum, difference, _MM_SHUFFLE(3, 2, 1, 0));  // (sum0, sum1, difference2, difference3)
  sum = _mm_add_ps(s, t4);
  difference = _mm_sub_ps(s, t4);
  // (sum1, sum2, difference0, difference3), then back in lane order
  return Swizzle<2, 0, 1, 3>(_mm_shuffle_ps(sum, difference, _MM_SHUFFLE(3, 0, 2, 1)));
}
ZQV_PHY_INLINE f4 Conjugate(f4 q) {
  return _mm_xor_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, INT32_MIN, INT32_MIN)));
}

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
  s.linear = s.angular = _mm_setzero_ps();
  s.zero_linear = 0.0f;
  if constexpr (kVelocityPass) {
    if (predicted) {
      const float* v = context.predicted_velocity[static_cast<size_t>(s.slot[0])].data();
      s.linear = Load3(v);
      s.angular = Load3(v + 3);
    } else if (s.has_velocity[0]) {
      s.linear = Load3(b.linear_velocity);
      s.angular = Load3(b.angular_velocity);
    }
    const f4 p = _mm_mul_ps(_mm_setzero_ps(), s.linear);
    s.zero_linear = First(_mm_add_ss(_mm_add_ss(p, Lane<1>(p)), Lane<2>(p)));
  }
  return s;
}

// The velocity-pass terms of a row, dot6(jacobian1, velocity1) and
// dot6(jacobian2, velocity2), side by side in lanes 0 and 1, each summed
// left to right; then the lanes of a body that meets no velocity are zeroed
// (keep: all ones or zero per lane).
ZQV_PHY_INLINE f4 Terms(f4 linear1, f4 angular1, f4 linear2, f4 angular2, const c_row_side& s1,
                        const c_row_side& s2, f4 keep) {
  const f4 p = _mm_unpacklo_ps(_mm_mul_ps(linear1, s1.linear), _mm_mul_ps(linear2, s2.linear));
  const f4 p2 = _mm_unpackhi_ps(_mm_mul_ps(linear1, s1.linear), _mm_mul_ps(linear2, s2.linear));
  const f4 q = _mm_unpacklo_ps(_mm_mul_ps(angular1, s1.angular), _mm_mul_ps(angular2, s2.angular));
  const f4 q2 = _mm_unpackhi_ps(_mm_mul_ps(angular1, s1.angular), _mm_mul_ps(angular2, s2.angular));
  f4 sum = _mm_add_ps(p, Swizzle<2, 3, 2, 3>(p));
  sum = _mm_add_ps(sum, p2);
  sum = _mm_add_ps(sum, q);
  sum = _mm_add_ps(sum, Swizzle<2, 3, 2, 3>(q));
  return _mm_and_ps(keep, _mm_add_ps(sum, q2));
}
// The same for a row whose linear parts are zero: the sums start from the
// sides' zero_linear.
ZQV_PHY_INLINE f4 AngularTerms(f4 zero_linear, f4 angular1, f4 angular2, const c_row_side& s1, const c_row_side& s2,
                               f4 keep) {
  const f4 q = _mm_unpacklo_ps(_mm_mul_ps(angular1, s1.angular), _mm_mul_ps(angular2, s2.angular));
  const f4 q2 = _mm_unpackhi_ps(_mm_mul_ps(angular1, s1.angular), _mm_mul_ps(angular2, s2.angular));
  f4 sum = _mm_add_ps(zero_linear, q);
  sum = _mm_add_ps(sum, Swizzle<2, 3, 2, 3>(q));
  return _mm_and_ps(keep, _mm_add_ps(sum, q2));
}
// term1 + term2 - target
ZQV_PHY_INLINE float VelocityRhs(f4 terms, float target) {
  return First(_mm_add_ss(terms, Lane<1>(terms))) - target;
}

// A row's lo, hi, block and friction row (none), side by side as the row
// keeps them.
ZQV_PHY_INLINE f4 RowBounds(float lo, float hi, int32_t block) {
  return _mm_castsi128_ps(_mm_setr_epi32(std::bit_cast<int32_t>(lo), std::bit_cast<int32_t>(hi), block, -1));
}

// Writes what c_joint_row_writer::add writes but the right-hand side.
// bodies: body1's slot in the low half, body2's in the high half. The four
// parts go in four stores, each also writing the lane after its part: the
// next store covers it, and the last one reaches into the row's contact
// field, which is written back.
ZQV_PHY_INLINE void StoreRow(c_constraint_row& row, uint64_t bodies, f4 linear1, f4 angular1, f4 linear2,
                             f4 angular2, f4 bounds, float softness) {
  static_assert(offsetof(c_constraint_row, body2) == offsetof(c_constraint_row, body1) + 4);
  static_assert(offsetof(c_constraint_row, jacobian2) == offsetof(c_constraint_row, jacobian1) + 24);
  static_assert(offsetof(c_constraint_row, contact) == offsetof(c_constraint_row, jacobian2) + 24);
  static_assert(offsetof(c_constraint_row, hi) == offsetof(c_constraint_row, lo) + 4);
  static_assert(offsetof(c_constraint_row, block) == offsetof(c_constraint_row, lo) + 8);
  static_assert(offsetof(c_constraint_row, friction_row) == offsetof(c_constraint_row, lo) + 12);
  char* base = reinterpret_cast<char*>(&row);
  float* jacobians = reinterpret_cast<float*>(base + offsetof(c_constraint_row, jacobian1));
  std::memcpy(base + offsetof(c_constraint_row, body1), &bodies, sizeof bodies);
  _mm_storeu_ps(jacobians, linear1);
  _mm_storeu_ps(jacobians + 3, angular1);
  _mm_storeu_ps(jacobians + 6, linear2);
  _mm_storeu_ps(jacobians + 9, angular2);
  row.contact = -1;
  _mm_storeu_ps(reinterpret_cast<float*>(base + offsetof(c_constraint_row, lo)), bounds);
  row.softness = softness;
}

// StoreRow for a row whose linear parts are zero, written on a blank row
// (reset_rows'), whose zero linear parts stay. angular1 goes from
// jacobian1[3] on with its lane 3 cleared, which lands on jacobian2[0];
// angular2 from jacobian2[3] on, its lane 3 reaching into the row's contact
// field, which is written back.
ZQV_PHY_INLINE void StoreAngularRow(c_constraint_row& row, uint64_t bodies, f4 angular1, f4 angular2, f4 bounds,
                                    float softness) {
  char* base = reinterpret_cast<char*>(&row);
  float* jacobians = reinterpret_cast<float*>(base + offsetof(c_constraint_row, jacobian1));
  std::memcpy(base + offsetof(c_constraint_row, body1), &bodies, sizeof bodies);
  _mm_storeu_ps(jacobians + 3, _mm_and_ps(angular1, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))));
  _mm_storeu_ps(jacobians + 9, angular2);
  row.contact = -1;
  _mm_storeu_ps(reinterpret_cast<float*>(base + offsetof(c_constraint_row, lo)), bounds);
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
  f4 keep[2], zero_linear = _mm_setzero_ps();
  for (int use : {kByIndex, kLeftOut}) {
    keep[use] = _mm_castsi128_ps(_mm_setr_epi32(s1.has_velocity[use] ? -1 : 0, s2.has_velocity[use] ? -1 : 0, 0, 0));
  }
  if constexpr (kVelocityPass) zero_linear = _mm_unpacklo_ps(_mm_set_ss(s1.zero_linear), _mm_set_ss(s2.zero_linear));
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
    const f4 half = _mm_set1_ps(0.5f);
    u = _mm_mul_ps(_mm_add_ps(Rotate(c1, h.perp_u1), Rotate(c2, h.perp_u2)), half);
    v = _mm_mul_ps(_mm_add_ps(Rotate(c1, h.perp_v1), Rotate(c2, h.perp_v2)), half);
  } else if (b1.dynamic) {
    u = Rotate(c1, h.perp_u1);
    v = Rotate(c1, h.perp_v1);
  } else {
    u = Rotate(c2, h.perp_u2);
    v = Rotate(c2, h.perp_v2);
  }
  const f4 tilt = Cross(_mm_load_ps(h.turned_axes[0]), _mm_load_ps(h.turned_axes[1]));

  // Rows on the angular parts alone (-angular for body1, angular for body2)
  // follow the three point rows; they are written first, which keeps fewer
  // vectors alive at once. The helper is inlined at each use: called, it
  // would take its captures through memory.
  c_constraint_row* row = first + 3;
  const auto angular_row = [&](int use, f4 angular, f4 bounds, float position,
                               float target) __attribute__((always_inline)) {
    const f4 minus = Negate(angular);
    StoreAngularRow(*row, bodies[use], minus, angular, bounds, kHingeSoftness);
    if constexpr (kVelocityPass) {
      row->rhs = VelocityRhs(AngularTerms(zero_linear, minus, angular, s1, s2, keep[use]), target);
    } else {
      row->rhs = position;
    }
    ++row;
  };
  for (const f4 dir : {u, v}) {
    const float position = kVelocityPass ? 0.0f : kCorrection * Dot3(tilt, dir) / dt;
    angular_row(kByIndex, dir, free, position, 0.0f);
  }
  const f4 a = Load3(h.world_axis);
  if (kVelocityPass && h.motor_enabled) {
    const float cap = h.motor_max_force * dt;
    angular_row(kByIndex, a, RowBounds(-cap, cap, block), 0.0f, h.motor_velocity);
  }
  if (h.limits_enabled && (h.at_lo_limit || h.at_hi_limit)) {
    const float position = kVelocityPass ? 0.0f : -kHingeLimitCorrection * h.limit_error / dt;
    const f4 one_sided = RowBounds(0.0f, kUnbounded, block);
    if (h.at_lo_limit) angular_row(kLeftOut, a, one_sided, position, 0.0f);
    if (h.at_hi_limit) angular_row(kLeftOut, Negate(a), one_sided, position, 0.0f);
  }

  // The anchors move together: the first three rows, along the world axes.
  const f4 r1_yzx = Swizzle<1, 2, 0, 3>(r1), r1_zxy = Swizzle<2, 0, 1, 3>(r1);
  const f4 r2_yzx = Swizzle<1, 2, 0, 3>(r2), r2_zxy = Swizzle<2, 0, 1, 3>(r2);
  alignas(16) float position_rhs[4] = {};
  if constexpr (!kVelocityPass) {
    const f4 gap = _mm_sub_ps(_mm_add_ps(Load3(b1.position), r1), _mm_add_ps(Load3(b2.position), r2));
    _mm_store_ps(position_rhs, _mm_div_ps(_mm_mul_ps(_mm_set1_ps(-kCorrection), gap), _mm_set1_ps(dt)));
  }
  for (int k = 0; k < 3; ++k) {
    // e and its turned copies (e.z, e.x, e.y), (e.y, e.z, e.x)
    const f4 e = _mm_castsi128_ps(_mm_set_epi32(0, k == 2 ? 0x3f800000 : 0, k == 1 ? 0x3f800000 : 0,
                                                k == 0 ? 0x3f800000 : 0));
    const f4 e_zxy = Swizzle<2, 0, 1, 3>(e), e_yzx = Swizzle<1, 2, 0, 3>(e);
    const f4 linear1 = Negate(e);
    const f4 angular1 = Negate(_mm_sub_ps(_mm_mul_ps(r1_yzx, e_zxy), _mm_mul_ps(r1_zxy, e_yzx)));
    const f4 angular2 = _mm_sub_ps(_mm_mul_ps(r2_yzx, e_zxy), _mm_mul_ps(r2_zxy, e_yzx));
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
#endif

// update_limits' work, inlined into count_rows too.
ZQV_PHY_INLINE bool HingeLimits(c_joint_hinge& h) {
  h.at_lo_limit = 0;
  h.at_hi_limit = 0;
  refresh_transform(*h.body1);
  refresh_transform(*h.body2);
#if defined(__SSE2__)
  const f4 axis1 = Rotate(ColumnsOf(*h.body1), h.axis1);
  const f4 axis2 = Rotate(ColumnsOf(*h.body2), h.axis2);
  _mm_store_ps(h.turned_axes[0], axis1);
  _mm_store_ps(h.turned_axes[1], axis2);
  const f4 axis_sum = _mm_add_ps(axis1, axis2);
  const f4 axis = _mm_mul_ps(axis_sum, _mm_set1_ps(0.5f));
  h.world_axis = Store3(axis);
  const f4 turn1 = Multiply(LoadQ(h.reference), LoadQ(h.body1->orientation));
  const f4 d = Multiply(turn1, Conjugate(LoadQ(h.body2->orientation)));
  const float m = std::sqrt(Dot3(d, d));
  const float sigma = Dot3(axis, d) < 0.0f ? -1.0f : 1.0f;
  const float dw = First(Lane<3>(d));
#else
  h.world_axis = scale(add(rotate_by(h.body1->transform, h.axis1), rotate_by(h.body2->transform, h.axis2)), 0.5f);
  const QUATERNION q = multiply(multiply(h.reference, h.body1->orientation), conjugate(h.body2->orientation));
  const float m = length(VectorPart(q));
  const float sigma = dot(h.world_axis, VectorPart(q)) < 0.0f ? -1.0f : 1.0f;
  const float dw = q.w;
#endif
  const float half = h.half_angle(sigma * m, dw);
  h.angle = -2.0f * half;

  if (h.lo_limit >= h.angle) {
    h.at_lo_limit = 1;
    h.limit_error = h.lo_limit - h.angle;
  }
  if (h.hi_limit <= h.angle) {
    h.at_hi_limit = 1;
    h.limit_error = h.angle - h.hi_limit;
  }
  return h.is_at_limit();
}

}  // namespace joint_detail

using namespace joint_detail;

namespace {

float Atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

uint64_t Atan2Key(float y, float x) {
  return uint64_t{std::bit_cast<uint32_t>(y)} << 32 | std::bit_cast<uint32_t>(x);
}

}  // namespace

// Both slots start with a true pair, so no flag tells a filled slot apart.
c_atan2_memo::c_atan2_memo()
    : m_keys{Atan2Key(0.0f, 1.0f), Atan2Key(0.0f, 1.0f)}, m_values{Atan2(0.0f, 1.0f), Atan2(0.0f, 1.0f)} {}

float c_atan2_memo::operator()(float y, float x) {
  const uint64_t key = Atan2Key(y, x);
  // The other slot first: the passes take turns.
  for (uint32_t slot : {m_latest ^ 1, m_latest}) {
    if (m_keys[slot] == key) {
      m_latest = slot;
      return m_values[slot];
    }
  }
  // The slot not met last takes the new pair.
  const uint32_t slot = m_latest ^ 1;
  m_keys[slot] = key;
  m_values[slot] = Atan2(y, x);
  m_latest = slot;
  return m_values[slot];
}

// --- hinge ---

int32_t c_joint_hinge::get_num_limit_rows() { return limits_enabled ? at_lo_limit + at_hi_limit : 0; }

bool c_joint_hinge::is_at_limit() { return limits_enabled && (at_lo_limit || at_hi_limit); }

void c_joint_hinge::capture_reference() { reference = RelativeOrientation(*body1, *body2); }

void c_joint_hinge::set_anchor(const VECTOR3& world_point) {
  if (body1 == nullptr || body2 == nullptr) return;
  SetAnchors(*this, world_point);
  capture_reference();
}

void c_joint_hinge::set_axis(const VECTOR3& world_direction) {
  if (body1 == nullptr || body2 == nullptr) return;
  const c_axis_frame f = AxisFrame(*body1, *body2, world_direction);
  axis1 = f.axis1;
  axis2 = f.axis2;
  perp_u1 = f.u1;
  perp_u2 = f.u2;
  perp_v1 = f.v1;
  perp_v2 = f.v2;
}

bool c_joint_hinge::update_limits() { return HingeLimits(*this); }

void c_joint_hinge::count_rows(int32_t& rows, int32_t& limit_rows, int32_t& motor_rows) {
  if (HingeLimits(*this)) limit_rows += get_num_limit_rows();
  motor_rows += get_num_motor_rows();
  rows += get_num_rows();
}

int32_t c_joint_hinge::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
#if defined(__SSE2__)
  // The rows c_joint_row_writer would write, formed on whole vectors and
  // stored straight into the context's rows.
  return position_pass ? FillHingeRows<false>(*this, first_row, *context)
                       : FillHingeRows<true>(*this, first_row, *context);
#else
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float dt = w.step_length();
  const c_anchor_points p = AnchorPoints(*this);
  WritePointRows(w, p, kHingeSoftness);

  // The perpendicular pair follows the dynamic bodies.
  const c_matrix34& t1 = body1->transform;
  const c_matrix34& t2 = body2->transform;
  VECTOR3 u, v;
  if (body1->dynamic && body2->dynamic) {
    u = scale(add(rotate_by(t1, perp_u1), rotate_by(t2, perp_u2)), 0.5f);
    v = scale(add(rotate_by(t1, perp_v1), rotate_by(t2, perp_v2)), 0.5f);
  } else if (body1->dynamic) {
    u = rotate_by(t1, perp_u1);
    v = rotate_by(t1, perp_v1);
  } else {
    u = rotate_by(t2, perp_u2);
    v = rotate_by(t2, perp_v2);
  }
  const VECTOR3 tilt = cross(rotate_by(t1, axis1), rotate_by(t2, axis2));
  for (const VECTOR3& dir : {u, v}) {
    w.add(c_joint_row_writer::kinematic_by_index, kZero, Negated(dir), kZero, dir, kCorrection * dot(tilt, dir) / dt,
          -kUnbounded, kUnbounded, kHingeSoftness);
  }

  const VECTOR3 a = world_axis;
  if (!position_pass && motor_enabled) {
    const float cap = motor_max_force * dt;
    w.add(c_joint_row_writer::kinematic_by_index, kZero, Negated(a), kZero, a, 0.0f, -cap, cap, kHingeSoftness,
          motor_velocity);
  }
  if (limits_enabled && at_lo_limit) {
    w.add(c_joint_row_writer::kinematic_left_out, kZero, Negated(a), kZero, a,
          -kHingeLimitCorrection * limit_error / dt, 0.0f, kUnbounded, kHingeSoftness);
  }
  if (limits_enabled && at_hi_limit) {
    w.add(c_joint_row_writer::kinematic_left_out, kZero, a, kZero, Negated(a),
          -kHingeLimitCorrection * limit_error / dt, 0.0f, kUnbounded, kHingeSoftness);
  }
  return w.written();
#endif
}

// --- ball-in-socket ---

void c_joint_ball_in_socket::set_anchor(const VECTOR3& world_point) {
  if (body1 == nullptr || body2 == nullptr) return;
  SetAnchors(*this, world_point);
}

int32_t c_joint_ball_in_socket::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float softness = w.context_softness();
  WritePointRows(w, AnchorPoints(*this), softness);
  if (!position_pass && motor_enabled) {
    // Angular friction: brakes the relative turn about each world axis.
    const float cap = motor_max_force * w.step_length();
    for (const VECTOR3& e : kAxes) {
      w.add(c_joint_row_writer::kinematic_left_out, kZero, Negated(e), kZero, e, 0.0f, -cap, cap, softness);
    }
  }
  return w.written();
}

// --- fixed ---

void c_joint_fixed::set_anchor(const VECTOR3& world_point) {
  if (body1 == nullptr || body2 == nullptr) return;
  SetAnchors(*this, world_point);
  reference = RelativeOrientation(*body1, *body2);
}

int32_t c_joint_fixed::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float softness = w.context_softness();
  const float dt = w.step_length();
  WritePointRows(w, AnchorPoints(*this), softness);
  // Twice the vector part of the turn is the small rotation since set_anchor.
  const VECTOR3 turn = VectorPart(TurnSinceReference(*body1, *body2, reference));
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& e = kAxes[k];
    w.add(c_joint_row_writer::kinematic_by_index, kZero, Negated(e), kZero, e,
          kFixedTurnCorrection * 2.0f * Component(turn, k) / dt, -kUnbounded, kUnbounded, softness);
  }
  return w.written();
}

// --- slider ---

int32_t c_joint_slider::get_num_limit_rows() { return limits_enabled ? at_lo_limit + at_hi_limit : 0; }

bool c_joint_slider::is_at_limit() { return limits_enabled && (at_lo_limit || at_hi_limit); }

void c_joint_slider::set_anchor(const VECTOR3& world_point) {
  if (body1 == nullptr || body2 == nullptr) return;
  refresh_transform(*body1);
  const VECTOR3 current_axis = rotate_by(body1->transform, axis1);
  SetAnchors(*this, world_point);
  reference = RelativeOrientation(*body1, *body2);
  set_axis(current_axis);
}

void c_joint_slider::set_axis(const VECTOR3& world_direction) {
  if (body1 == nullptr || body2 == nullptr) return;
  const c_axis_frame f = AxisFrame(*body1, *body2, world_direction);
  axis1 = f.axis1;
  axis2 = f.axis2;
  perp_u1 = f.u1;
  perp_u2 = f.u2;
  perp_v1 = f.v1;
  perp_v2 = f.v2;
  const VECTOR3 n = normalize(world_direction);
  position_offset = dot(sub(sub(body2->position, body1->position), rotate_by(body1->transform, anchor1)), n);
}

bool c_joint_slider::update_limits() {
  at_lo_limit = 0;
  at_hi_limit = 0;
  refresh_transform(*body1);
  world_axis = rotate_by(body1->transform, axis1);
  if (!limits_enabled) return false;

  const VECTOR3 a1w = add(body1->position, rotate_by(body1->transform, anchor1));
  position = dot(sub(body2->position, a1w), world_axis) - position_offset;
  if (lo_limit >= position) {
    at_lo_limit = 1;
    limit_error = lo_limit - position;
  }
  if (position >= hi_limit) {
    at_hi_limit = 1;
    limit_error = position - hi_limit;
  }
  return at_lo_limit || at_hi_limit;
}

int32_t c_joint_slider::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float dt = w.step_length();
  constexpr auto kOut = c_joint_row_writer::kinematic_left_out;

  refresh_transform(*body1);
  const c_matrix34& t1 = body1->transform;
  const VECTOR3 u = rotate_by(t1, perp_u1);
  const VECTOR3 v = rotate_by(t1, perp_v1);
  const VECTOR3 d = sub(add(body1->position, rotate_by(t1, anchor1)), body2->position);
  const VECTOR3 a = world_axis;

  const QUATERNION turn = TurnSinceReference(*body1, *body2, reference);
  const float turn_length = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z + turn.w * turn.w);
  const VECTOR3 g = turn_length <= FLT_EPSILON ? kZero : scale(VectorPart(turn), 1.0f / turn_length);
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& e = kAxes[k];
    w.add(kOut, kZero, Negated(e), kZero, e, kCorrection * 2.0f * Component(g, k) / dt, -kUnbounded, kUnbounded,
          kSliderSoftness);
  }
  for (const VECTOR3& side : {u, v}) {
    const VECTOR3 lever = scale(cross(side, d), 0.5f);
    w.add(kOut, Negated(side), lever, side, lever, -kCorrection * dot(d, side) / dt, -kUnbounded, kUnbounded,
          kSliderSoftness);
  }

  if (!position_pass && motor_enabled) {
    const float cap = motor_max_force * dt;
    w.add(kOut, Negated(a), kZero, a, kZero, 0.0f, -cap, cap, kSliderSoftness, motor_velocity);
  }
  if (limits_enabled && at_lo_limit) {
    w.add(kOut, Negated(a), kZero, a, kZero, -kCorrection * limit_error / dt, 0.0f, kUnbounded, kSliderSoftness);
  }
  if (limits_enabled && at_hi_limit) {
    w.add(kOut, a, kZero, Negated(a), kZero, -kCorrection * limit_error / dt, 0.0f, kUnbounded, kSliderSoftness);
  }
  return w.written();
}

}  // namespace zqv::phy
