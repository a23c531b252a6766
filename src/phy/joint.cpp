#include "phy/joint.h"

#include <algorithm>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

i_joint::i_joint(c_dynamic_system* w) : world(w) {
  if (world != nullptr) {
    auto_sleep = world->get_auto_sleep();
    sleep_timer = world->sleep_time;
  }
}

i_joint::~i_joint() = default;

bool i_joint::update_sleep_timer(float dt) {
  if (auto_sleep == 0 || world == nullptr || world->get_auto_sleep() == 0) return false;
  if (body1 == nullptr || body2 == nullptr) return false;
  float time = 0, linear = 0, angular = 0;
  world->get_auto_sleep_params(time, linear, angular);

  if (sleep_timer > 0.0f) {
    sleep_timer = std::max(0.0f, sleep_timer - dt);
    if (sleep_timer > 0.0f) return false;
  }

  const auto rests = [&](const c_body* b) {
    if (!b->dynamic) return true;
    return b->contact_count == 0 && length_l1(b->linear_velocity) <= linear &&
           length_l1(b->angular_velocity) <= angular;
  };
  if (rests(body1) && rests(body2)) {
    // A kinematic body keeps moving by its own velocity: only dynamic
    // bodies are stopped and sent to sleep.
    for (c_body* b : {body1, body2}) {
      if (!b->dynamic) continue;
      b->linear_velocity = {0, 0, 0};
      b->angular_velocity = {0, 0, 0};
      b->awake = 0;
    }
    return true;
  }
  sleep_timer = time;
  return false;
}

void i_joint::reset_sleep_timer(uint8_t on) { sleep_timer = on && world != nullptr ? world->sleep_time : 0.0f; }

void i_joint::disable() {
  reset_sleep_timer(0);
  for (c_body* b : {body1, body2}) {
    if (b == nullptr) continue;
    b->awake = 0;
    b->sleep_timer = 0;
    b->linear_velocity = {0, 0, 0};
    b->angular_velocity = {0, 0, 0};
  }
}

void i_joint::enable() {
  reset_sleep_timer(1);
  for (c_body* b : {body1, body2}) {
    if (b != nullptr) b->awake = 1;
  }
}

void i_joint::set_rest_flag(uint8_t at_rest) {
  for (c_body* b : {body1, body2}) {
    if (b != nullptr && b->dynamic) b->at_rest = at_rest;
  }
}

VECTOR3 i_joint::get_anchor1_offset() {
  if (body1 == nullptr) return {0, 0, 0};
  refresh_transform(*body1);
  return rotate_by(body1->transform, anchor1);
}

VECTOR3 i_joint::get_anchor2_offset() {
  if (body2 == nullptr) return {0, 0, 0};
  refresh_transform(*body2);
  return rotate_by(body2->transform, anchor2);
}

void i_joint::set_auto_sleep(uint8_t on) {
  auto_sleep = on;
  if (on) return;
  reset_sleep_timer(1);
  for (c_body* b : {body1, body2}) {
    if (b != nullptr) b->awake = 1;
  }
}

// --- row writer ---

c_joint_row_writer::c_joint_row_writer(c_solver_context* context, uint8_t position_pass, int32_t first_row,
                                       const c_body* body1, const c_body* body2)
    : m_context(context),
      m_position_pass(position_pass),
      m_first(first_row),
      m_next(first_row),
      m_body1(body1),
      m_body2(body2) {}

int32_t c_joint_row_writer::slot(const c_body* body, kinematic_use use) const {
  if (body == nullptr) return -1;
  if (body->dynamic) return body->index - 1;
  return use == kinematic_by_index ? -body->index : -1;
}

float c_joint_row_writer::velocity_term(const c_body* body, int32_t s, kinematic_use use,
                                        const c_vector6& jacobian) const {
  if (s >= 0) return dot6(jacobian, m_context->predicted_velocity[s]);
  if (body == nullptr || body->dynamic || use != kinematic_by_index) return 0.0f;
  return dot6(jacobian, make_vector6(body->linear_velocity, body->angular_velocity));
}

c_constraint_row& c_joint_row_writer::add(kinematic_use use, const VECTOR3& linear1, const VECTOR3& angular1,
                                          const VECTOR3& linear2, const VECTOR3& angular2, float position_rhs, float lo,
                                          float hi, float softness, float target) {
  c_constraint_row& row = m_context->rows[m_next++];
  row.body1 = slot(m_body1, use);
  row.body2 = slot(m_body2, use);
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
    row.rhs = velocity_term(m_body1, row.body1, use, row.jacobian1) +
              velocity_term(m_body2, row.body2, use, row.jacobian2) - target;
  }
  return row;
}

}  // namespace zqv::phy
