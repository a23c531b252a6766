// Base of the joints that constrain a pair of bodies.
//
// A joint joins exactly two bodies; a joint to the fixed world takes a
// kinematic body as the second. The world keeps one counted reference per
// joint. Each step the solver asks every joint to prepare (sleep timer,
// limits) and then to write its rows, once for the velocity pass and once
// for the position pass.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"
#include "phy/solver.h"
#include "phy/vector_ops.h"
#include "util/ref_count.h"

namespace zqv::phy {

class c_dynamic_system;
struct c_body;

class i_joint : public util::i_ref_<0> {
 public:
  // Takes the world's sleeping switch and sleep time; world may be null.
  explicit i_joint(c_dynamic_system* world);
  i_joint(const i_joint&) = delete;
  i_joint& operator=(const i_joint&) = delete;
  ~i_joint() override;

  virtual void set_body1(c_body* body) { body1 = body; }
  virtual void set_body2(c_body* body) { body2 = body; }

  // Rows: always written, in both passes
  virtual int32_t get_num_rows() = 0;
  // Rows of the active limits, in both passes
  virtual int32_t get_num_limit_rows() { return 0; }
  // Rows written in the velocity pass only
  virtual int32_t get_num_motor_rows() { return 0; }

  // Limits (radians for angular joints, lengths for sliders)
  virtual void set_limits_enabled(uint8_t on) { limits_enabled = on; }
  virtual uint8_t get_limits_enabled() { return limits_enabled; }
  virtual void set_lo_limit(float limit) { lo_limit = limit; }
  virtual void set_hi_limit(float limit) { hi_limit = limit; }
  virtual float get_lo_limit() { return lo_limit; }
  virtual float get_hi_limit() { return hi_limit; }
  // Refreshes the joint's position; true when limit rows are needed.
  virtual bool update_limits() { return false; }
  // A pass's preparation in one call: update_limits, then adds get_num_rows,
  // the limit rows when it answered true and get_num_motor_rows to the
  // counts.
  virtual void count_rows(int32_t& rows, int32_t& limit_rows, int32_t& motor_rows);
  virtual bool is_at_limit() { return false; }

  // Sleeping. The timer counts down and the bodies are tested for rest only
  // when it runs out; a failed test restarts the whole period. True when
  // the joint put its bodies to sleep.
  virtual bool update_sleep_timer(float dt);
  virtual bool is_awake() { return sleep_timer > 0.0f; }
  // The world's sleep time when on, else 0.
  virtual void reset_sleep_timer(uint8_t on);
  // Forces sleep: bodies stop and sleep at once.
  virtual void disable();
  virtual void enable();
  virtual bool get_extra_flag() { return false; }
  virtual void set_rest_flag(uint8_t at_rest);

  // Motor (for the ball joint: angular friction)
  virtual void set_motor_enabled(uint8_t on) { motor_enabled = on; }
  virtual uint8_t get_motor_enabled() { return motor_enabled; }
  virtual void set_motor_max_force(float force) { motor_max_force = force; }
  virtual void set_motor_velocity(float velocity) { motor_velocity = velocity; }
  virtual float get_motor_velocity() { return motor_velocity; }

  // Joints with an anchor turn the world point into anchor1 and anchor2.
  virtual void set_anchor(const VECTOR3& /*world_point*/) {}
  // The anchor's world position minus the body's position; zero without
  // the body. Refreshes the body's cached transform first.
  virtual VECTOR3 get_anchor1_offset();
  virtual VECTOR3 get_anchor2_offset();
  virtual void set_axis(const VECTOR3& world_direction) = 0;

  // Writes the joint's rows from first_row on (they come reset) and answers
  // how many: get_num_rows, the limit rows when update_limits answered true
  // in this pass's preparation, and the motor rows in the velocity pass.
  virtual int32_t fill_rows(uint8_t position_pass, int32_t first_row, c_solver_context* context) = 0;

  // Switching it off also restarts the timer and wakes both bodies.
  void set_auto_sleep(uint8_t on);
  uint8_t get_auto_sleep() const { return auto_sleep; }

  c_body* body1 = nullptr;
  c_body* body2 = nullptr;  // a kinematic body for a joint to the fixed world
  VECTOR3 anchor1{};        // body1's frame
  VECTOR3 anchor2{};        // body2's frame
  float lo_limit = 0;
  float hi_limit = 0;
  uint8_t limits_enabled = 0;
  uint8_t motor_enabled = 0;
  uint8_t auto_sleep = 0;
  float sleep_timer = 0;  // seconds left before the next rest test
  float motor_max_force = 0;
  float motor_velocity = 0;
  c_dynamic_system* world = nullptr;
  std::string name;  // not used by the engine
};

// Writes joint rows in the shared form: jacobians of two bodies, the
// velocity-pass right-hand side from the bodies' velocities, the position
// pass's error term as given, the joints' block and no friction row.
class c_joint_row_writer {
 public:
  // How a row names a body that is not dynamic: by minus its index with its
  // own velocity in the right-hand side, or as -1 and left out.
  enum kinematic_use : uint8_t { kinematic_by_index, kinematic_left_out };

  c_joint_row_writer(c_solver_context* context, uint8_t position_pass, int32_t first_row, const c_body* body1,
                     const c_body* body2);
  // Rows read the writer's own copies of the bodies' velocities.
  c_joint_row_writer(const c_joint_row_writer&) = delete;
  c_joint_row_writer& operator=(const c_joint_row_writer&) = delete;

  float step_length() const { return m_context->step_length; }
  float context_softness() const { return m_context->softness; }

  // position_rhs is used in the position pass only; target is subtracted
  // from the velocity-pass right-hand side (motor rows). Inlined: its
  // arguments are mostly constants and small vectors of the caller.
  ZQV_PHY_INLINE c_constraint_row& add(kinematic_use use, const VECTOR3& linear1, const VECTOR3& angular1,
                                       const VECTOR3& linear2, const VECTOR3& angular2, float position_rhs, float lo,
                                       float hi, float softness, float target = 0.0f) {
    c_constraint_row& row = m_context->rows[m_next++];
    const c_side& side1 = m_side[use][0];
    const c_side& side2 = m_side[use][1];
    row.body1 = side1.slot;
    row.body2 = side2.slot;
    row.jacobian1 = make_vector6(linear1, angular1);
    row.jacobian2 = make_vector6(linear2, angular2);
    row.softness = softness;
    row.lo = lo;
    row.hi = hi;
    row.block = m_context->current_block();
    row.friction_row = -1;
    if (m_position_pass) {
      row.rhs = position_rhs;
    } else {
      const float term1 = side1.velocity != nullptr ? dot6(row.jacobian1, *side1.velocity) : 0.0f;
      const float term2 = side2.velocity != nullptr ? dot6(row.jacobian2, *side2.velocity) : 0.0f;
      row.rhs = term1 + term2 - target;
    }
    return row;
  }

  int32_t written() const { return m_next - m_first; }

 private:
  // How a row sees one body under one kinematic_use: its index in the row
  // and the velocity its jacobian meets in the right-hand side (none: 0).
  struct c_side {
    int32_t slot;
    const c_vector6* velocity;
  };

  c_side side(const c_body* body, kinematic_use use, const c_vector6& own) const;

  c_solver_context* m_context;
  uint8_t m_position_pass;
  int32_t m_first;
  int32_t m_next;
  c_vector6 m_own[2];   // the bodies' own velocities
  c_side m_side[2][2];  // [kinematic_use][body]
};

}  // namespace zqv::phy
