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

void i_joint::count_rows(int32_t& rows, int32_t& limit_rows, int32_t& motor_rows) {
  if (update_limits()) limit_rows += get_num_limit_rows();
  motor_rows += get_num_motor_rows();
  rows += get_num_rows();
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
    : m_context(context), m_position_pass(position_pass), m_first(first_row), m_next(first_row) {
  const c_body* bodies[2] = {body1, body2};
  for (int b = 0; b < 2; ++b) {
    const c_body* body = bodies[b];
    m_own[b] = body != nullptr ? make_vector6(body->linear_velocity, body->angular_velocity) : c_vector6{};
    for (kinematic_use use : {kinematic_by_index, kinematic_left_out}) m_side[use][b] = side(body, use, m_own[b]);
  }
}

c_joint_row_writer::c_side c_joint_row_writer::side(const c_body* body, kinematic_use use, const c_vector6& own) const {
  int32_t slot = -1;
  if (body != nullptr) {
    if (body->dynamic) {
      slot = body->index - 1;
    } else if (use == kinematic_by_index) {
      slot = -body->index;
    }
  }
  // A dynamic slot meets the predicted velocity, a kinematic body named by
  // its index its own velocity.
  if (slot >= 0) return {slot, m_context->predicted_velocity.data() + slot};
  if (body == nullptr || body->dynamic || use != kinematic_by_index) return {slot, nullptr};
  return {slot, &own};
}

}  // namespace zqv::phy
