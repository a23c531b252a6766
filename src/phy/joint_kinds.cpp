#include "phy/joint_kinds.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace joint_detail {

constexpr float kCorrection = 0.99f;  // share of a positional error removed per step
constexpr float kHingeLimitCorrection = 0.995f;
constexpr float kFixedTurnCorrection = 0.99f * 0.995f;
constexpr float kHingeSoftness = 0.01f;
constexpr float kSliderSoftness = 0.005f;
constexpr float kWheelCorrection = 0.95f;
constexpr float kWheelLimitCorrection = 0.9f;
constexpr float kProjectedCorrection = 0.95f;  // applied after kCorrection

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

// set_axis of the joints with an axis: the axis and its perpendicular pair
// in both frames. False, with nothing changed, while a body is missing.
template <class Joint>
bool SetAxisFrame(Joint& joint, const VECTOR3& direction) {
  if (joint.body1 == nullptr || joint.body2 == nullptr) return false;
  const c_axis_frame f = AxisFrame(*joint.body1, *joint.body2, direction);
  joint.axis1 = f.axis1;
  joint.axis2 = f.axis2;
  joint.perp_u1 = f.u1;
  joint.perp_u2 = f.u2;
  joint.perp_v1 = f.v1;
  joint.perp_v2 = f.v2;
  return true;
}

// set_anchor of the hinge and the wheel: both anchors, then the reference
// pose of angle 0.
template <class Joint>
void SetAnchorAndReference(Joint& joint, const VECTOR3& point) {
  if (joint.body1 == nullptr || joint.body2 == nullptr) return;
  SetAnchors(joint, point);
  joint.capture_reference();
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

// Rows 1 to 3 of the hinge, ball, fixed and wheel joints: the two anchors
// move together.
ZQV_PHY_INLINE void WritePointRows(c_joint_row_writer& w, const c_anchor_points& p, float softness,
                                   float correction = kCorrection,
                                   c_joint_row_writer::kinematic_use use = c_joint_row_writer::kinematic_by_index) {
  const float dt = w.step_length();
  const VECTOR3 gap = sub(p.a1, p.a2);
  for (int k = 0; k < 3; ++k) {
    const VECTOR3& e = kAxes[k];
    w.add(use, Negated(e), Negated(cross(p.r1, e)), e, cross(p.r2, e), -correction * Component(gap, k) / dt,
          -kUnbounded, kUnbounded, softness);
  }
}

bool OnFastPath(const i_joint& joint) { return joint.world != nullptr ? joint.world->get_fast_path() : kFastPathBuilt; }

// The hinge's axis in the world (the mean of both bodies' turned axes) and
// how far body2 turned relative to body1 since the reference pose: the turn
// q = reference q1 q2*, as the length m of its vector part, the sign of that
// part along the axis and its scalar part dw.
void HingeAxisAndTurn(c_joint_hinge& h, float& m, float& sigma, float& dw) {
  if constexpr (kFastPathBuilt) {
    if (OnFastPath(h)) return fast::hinge_axis_and_turn(h, m, sigma, dw);
  }
  h.world_axis = scale(add(rotate_by(h.body1->transform, h.axis1), rotate_by(h.body2->transform, h.axis2)), 0.5f);
  const QUATERNION q = multiply(multiply(h.reference, h.body1->orientation), conjugate(h.body2->orientation));
  m = length(VectorPart(q));
  sigma = dot(h.world_axis, VectorPart(q)) < 0.0f ? -1.0f : 1.0f;
  dw = q.w;
}

// update_limits' work, inlined into count_rows too.
ZQV_PHY_INLINE bool HingeLimits(c_joint_hinge& h) {
  h.at_lo_limit = 0;
  h.at_hi_limit = 0;
  refresh_transform(*h.body1);
  refresh_transform(*h.body2);
  float m, sigma, dw;
  HingeAxisAndTurn(h, m, sigma, dw);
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

float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

uint64_t Atan2Key(float y, float x) { return uint64_t{std::bit_cast<uint32_t>(y)} << 32 | std::bit_cast<uint32_t>(x); }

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

void c_joint_hinge::set_anchor(const VECTOR3& world_point) { SetAnchorAndReference(*this, world_point); }

void c_joint_hinge::set_axis(const VECTOR3& world_direction) { SetAxisFrame(*this, world_direction); }

bool c_joint_hinge::update_limits() { return HingeLimits(*this); }

void c_joint_hinge::count_rows(int32_t& rows, int32_t& limit_rows, int32_t& motor_rows) {
  if (HingeLimits(*this)) limit_rows += get_num_limit_rows();
  motor_rows += get_num_motor_rows();
  rows += get_num_rows();
}

int32_t c_joint_hinge::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  if constexpr (kFastPathBuilt) {
    if (context->fast_path) return fast::fill_hinge_rows(*this, position_pass, first_row, *context);
  }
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
  if (!SetAxisFrame(*this, world_direction)) return;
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

// --- wheel ---

int32_t c_joint_rcwheel::get_num_limit_rows() { return limits_enabled ? at_lo_limit + at_hi_limit : 0; }

bool c_joint_rcwheel::is_at_limit() { return limits_enabled && (at_lo_limit || at_hi_limit); }

void c_joint_rcwheel::capture_reference() { reference = RelativeOrientation(*body1, *body2); }

void c_joint_rcwheel::set_anchor(const VECTOR3& world_point) { SetAnchorAndReference(*this, world_point); }

void c_joint_rcwheel::set_axis(const VECTOR3& world_direction) { SetAxisFrame(*this, world_direction); }

bool c_joint_rcwheel::update_limits() {
  at_lo_limit = 0;
  at_hi_limit = 0;
  refresh_transform(*body1);
  refresh_transform(*body2);
  world_axis = scale(add(rotate_by(body1->transform, axis1), rotate_by(body2->transform, axis2)), 0.5f);
  if (!limits_enabled) return false;

  // The turn q1 q2* reference: the hinge's, with the reference on the right.
  const QUATERNION d = multiply(multiply(body1->orientation, conjugate(body2->orientation)), reference);
  const VECTOR3 turn = VectorPart(d);
  const float sigma = dot(world_axis, turn) < 0.0f ? -1.0f : 1.0f;
  angle = -2.0f * Atan2(sigma * length(turn), d.w);
  if (lo_limit >= angle) {
    at_lo_limit = 1;
    limit_error = lo_limit - angle;
  }
  if (hi_limit <= angle) {
    at_hi_limit = 1;
    limit_error = angle - hi_limit;
  }
  return at_lo_limit || at_hi_limit;
}

int32_t c_joint_rcwheel::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  constexpr auto kOut = c_joint_row_writer::kinematic_left_out;
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float dt = w.step_length();
  const float softness = w.context_softness();
  const c_anchor_points p = AnchorPoints(*this);
  WritePointRows(w, p, softness, kWheelCorrection, kOut);

  // The perpendicular pair is the mean of both frames whatever the kinds.
  const c_matrix34& t1 = body1->transform;
  const c_matrix34& t2 = body2->transform;
  const VECTOR3 u = scale(add(rotate_by(t1, perp_u1), rotate_by(t2, perp_u2)), 0.5f);
  const VECTOR3 v = scale(add(rotate_by(t1, perp_v1), rotate_by(t2, perp_v2)), 0.5f);
  const VECTOR3 tilt = cross(rotate_by(t1, axis1), rotate_by(t2, axis2));
  for (const VECTOR3& dir : {u, v}) {
    w.add(kOut, kZero, Negated(dir), kZero, dir, kWheelCorrection * dot(tilt, dir) / dt, -kUnbounded, kUnbounded,
          softness);
  }

  const VECTOR3 a = world_axis;
  if (!position_pass && motor_enabled) {
    const float cap = motor_max_force * dt;
    w.add(kOut, kZero, Negated(a), kZero, a, 0.0f, -cap, cap, softness, motor_velocity);
  }
  if (limits_enabled && at_lo_limit) {
    w.add(kOut, kZero, Negated(a), kZero, a, -kWheelLimitCorrection * limit_error / dt, 0.0f, kUnbounded, softness);
  }
  if (limits_enabled && at_hi_limit) {
    w.add(kOut, kZero, a, kZero, Negated(a), -kWheelLimitCorrection * limit_error / dt, 0.0f, kUnbounded, softness);
  }
  return w.written();
}

// --- projected ---

void c_joint_projected::set_axis(const VECTOR3& world_direction) { SetAxisFrame(*this, world_direction); }

int32_t c_joint_projected::fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) {
  constexpr auto kByIndex = c_joint_row_writer::kinematic_by_index;
  c_joint_row_writer w(context, position_pass, first_row, body1, body2);
  const float dt = w.step_length();
  const float softness = w.context_softness();
  const c_anchor_points p = AnchorPoints(*this);

  // Two dynamic bodies share the plane; otherwise the frame of the body
  // that is not moved by the rows holds it.
  const c_matrix34& t1 = body1->transform;
  const c_matrix34& t2 = body2->transform;
  VECTOR3 n, u, v;
  if (body1->dynamic && body2->dynamic) {
    n = scale(add(rotate_by(t1, axis1), rotate_by(t2, axis2)), 0.5f);
    u = scale(add(rotate_by(t1, perp_u1), rotate_by(t2, perp_u2)), 0.5f);
    v = scale(add(rotate_by(t1, perp_v1), rotate_by(t2, perp_v2)), 0.5f);
  } else if (body1->dynamic) {
    n = rotate_by(t2, axis2);
    u = rotate_by(t2, perp_u2);
    v = rotate_by(t2, perp_v2);
  } else {
    n = rotate_by(t1, axis1);
    u = rotate_by(t1, perp_u1);
    v = rotate_by(t1, perp_v1);
  }

  const float gap = dot(sub(p.a1, p.a2), n);
  w.add(kByIndex, Negated(n), Negated(cross(p.r1, n)), n, cross(p.r2, n),
        gap / dt * kCorrection * -kProjectedCorrection, -kUnbounded, kUnbounded, softness);
  const VECTOR3 tilt = cross(rotate_by(t1, axis1), rotate_by(t2, axis2));
  for (const VECTOR3& dir : {u, v}) {
    w.add(kByIndex, kZero, Negated(dir), kZero, dir, dot(tilt, dir) / dt * kCorrection * kProjectedCorrection,
          -kUnbounded, kUnbounded, softness);
  }
  return w.written();
}

}  // namespace zqv::phy
