// The joint kinds: hinge, ball-in-socket, slider, fixed, wheel and projected.
//
// Notation of the row code: p1, p2 are the bodies' positions, R1, R2 their
// rotations, r1 = R1 anchor1 and r2 = R2 anchor2 the anchors' offsets, and
// a1w = p1 + r1, a2w = p2 + r2 the anchors in the world. Rows come in a
// fixed order: main rows, then motor or friction rows (velocity pass only),
// then limit rows. Position-pass rows ask the solver to remove most of the
// positional error within one step.
#pragma once

#include <cstdint>

#include "math/vector.h"
#include "phy/joint.h"

namespace zqv::phy {

// atan2 of two floats, worked out in double and rounded to float, kept for
// the last two distinct pairs of arguments (compared bit for bit): a hinge
// pressed against its stop swings between the same two poses, one for each
// pass of the step.
class c_atan2_memo {
 public:
  c_atan2_memo();
  float operator()(float y, float x);

 private:
  uint64_t m_keys[2];
  float m_values[2];
  uint32_t m_latest = 0;  // slot of the pair met last
};

// Two bodies turning about one axis through a shared anchor; the angle can
// be held between limits and driven by a motor of bounded torque. Final: the
// step's calls from one member to another go direct.
class c_joint_hinge final : public i_joint {
 public:
  explicit c_joint_hinge(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 5; }
  int32_t get_num_limit_rows() override;
  int32_t get_num_motor_rows() override { return motor_enabled ? 1 : 0; }
  // Computes the angle and the limit flags whether or not the limits are on.
  bool update_limits() override;
  bool is_at_limit() override;
  void count_rows(int32_t& rows, int32_t& limit_rows, int32_t& motor_rows) override;
  // Anchors from the world point, then the reference pose of angle 0.
  void set_anchor(const VECTOR3& world_point) override;
  // Call after set_anchor.
  void set_axis(const VECTOR3& world_direction) override;
  // The axes and limits are those of the pass's preparation (count_rows or
  // update_limits), made on the same poses.
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;

  // The pose of angle 0: normalised q2 q1* at set_anchor.
  void capture_reference();

  QUATERNION reference{0, 0, 0, 1};
  VECTOR3 axis1{1, 0, 0};  // body1's frame
  VECTOR3 axis2{1, 0, 0};  // body2's frame
  VECTOR3 perp_u1{0, 1, 0};
  VECTOR3 perp_u2{0, 1, 0};
  VECTOR3 perp_v1{0, 0, 1};
  VECTOR3 perp_v2{0, 0, 1};
  uint8_t at_lo_limit = 0;
  uint8_t at_hi_limit = 0;
  float angle = 0;        // radians; grows as body2 turns positively about the axis relative to body1
  float limit_error = 0;  // how far the active limit is passed
  VECTOR3 world_axis{1, 0, 0};
  // axis1 and axis2 turned into the world by the preparation, which the
  // rows of the same pass read; lane 3 unused.
  alignas(16) float turned_axes[2][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
  c_atan2_memo half_angle;  // the angle's atan2
};

// Keeps one anchor point of both bodies together; all rotation is free,
// optionally braked by an angular friction (motor_enabled, motor_max_force).
class c_joint_ball_in_socket : public i_joint {
 public:
  explicit c_joint_ball_in_socket(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 3; }
  int32_t get_num_motor_rows() override { return motor_enabled ? 3 : 0; }
  void set_anchor(const VECTOR3& world_point) override;
  void set_axis(const VECTOR3& /*world_direction*/) override {}
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;
};

// Welds two bodies: the anchor point and the relative orientation at
// set_anchor are held.
class c_joint_fixed : public i_joint {
 public:
  explicit c_joint_fixed(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 6; }
  void set_anchor(const VECTOR3& world_point) override;
  void set_axis(const VECTOR3& /*world_direction*/) override {}
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;

  QUATERNION reference{0, 0, 0, 1};  // normalised q2 q1* at set_anchor
};

// A prismatic joint: the relative orientation is locked and body2 moves
// relative to body1 along one axis, optionally between limits and driven by
// a motor of bounded force.
class c_joint_slider : public i_joint {
 public:
  explicit c_joint_slider(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 5; }
  int32_t get_num_limit_rows() override;
  int32_t get_num_motor_rows() override { return motor_enabled ? 1 : 0; }
  // Refreshes the world axis always, the position and flags only with the
  // limits on.
  bool update_limits() override;
  bool is_at_limit() override;
  // Anchors and reference, then set_axis with the current world axis.
  void set_anchor(const VECTOR3& world_point) override;
  // The axis in both frames and the offset that makes the position start at 0.
  void set_axis(const VECTOR3& world_direction) override;
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;

  QUATERNION reference{0, 0, 0, 1};  // the relative orientation held
  VECTOR3 axis1{1, 0, 0};            // body1's frame; the rows read the body1 copies only
  VECTOR3 axis2{1, 0, 0};
  VECTOR3 perp_u1{0, 1, 0};
  VECTOR3 perp_u2{0, 1, 0};
  VECTOR3 perp_v1{0, 0, 1};
  VECTOR3 perp_v2{0, 0, 1};
  uint8_t at_lo_limit = 0;
  uint8_t at_hi_limit = 0;
  float position = 0;  // body2's travel along the axis from where set_axis found it
  float limit_error = 0;
  float position_offset = 0;
  VECTOR3 world_axis{1, 0, 0};
};

// The axle of a vehicle wheel: the hinge's set-up and rows, but softer (the
// contacts' softness), correcting less drift per step, with every body that
// is not dynamic left out of every row, and the angle measured only while
// the limits are on (the motor row needs only the axle, which is always
// refreshed).
class c_joint_rcwheel final : public i_joint {
 public:
  explicit c_joint_rcwheel(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 5; }
  int32_t get_num_limit_rows() override;
  int32_t get_num_motor_rows() override { return motor_enabled ? 1 : 0; }
  // Refreshes world_axis always, the angle and the flags only with the
  // limits on.
  bool update_limits() override;
  bool is_at_limit() override;
  // Anchors from the world point, then the reference pose of angle 0.
  void set_anchor(const VECTOR3& world_point) override;
  // Call after set_anchor.
  void set_axis(const VECTOR3& world_direction) override;
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;

  // The pose of angle 0: normalised q2 q1* at set_anchor.
  void capture_reference();

  QUATERNION reference{0, 0, 0, 1};
  VECTOR3 axis1{1, 0, 0};  // body1's frame
  VECTOR3 axis2{1, 0, 0};  // body2's frame
  VECTOR3 perp_u1{0, 1, 0};
  VECTOR3 perp_u2{0, 1, 0};
  VECTOR3 perp_v1{0, 0, 1};
  VECTOR3 perp_v2{0, 0, 1};
  uint8_t at_lo_limit = 0;
  uint8_t at_hi_limit = 0;
  float angle = 0;  // radians, as last measured with the limits on
  float limit_error = 0;
  VECTOR3 world_axis{1, 0, 0};
};

// Keeps the two bodies' origins on one plane: no motion along its normal,
// no turn about the plane's own directions; sliding in the plane and turning
// about the normal are free. No limits, no motor.
class c_joint_projected final : public i_joint {
 public:
  explicit c_joint_projected(c_dynamic_system* world) : i_joint(world) {}

  int32_t get_num_rows() override { return 3; }
  // The normal and its perpendicular pair in both body frames, from the
  // bodies' poses now.
  void set_axis(const VECTOR3& world_direction) override;
  int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) override;

  // Read before set_axis, these give the plane of normal x.
  VECTOR3 axis1{1, 0, 0};  // the normal in body1's frame
  VECTOR3 axis2{1, 0, 0};
  VECTOR3 perp_u1{0, 1, 0};
  VECTOR3 perp_u2{0, 1, 0};
  VECTOR3 perp_v1{0, 0, 1};
  VECTOR3 perp_v2{0, 0, 1};
};

}  // namespace zqv::phy
