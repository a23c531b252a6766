// The world's step, the reference path: joint preparation, row build,
// iteration, integration. Each phase that has a fast form hands over to it
// first when the world's switch is on (src/phy/fast); both give the same bits.
#include "phy/world_step.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/joint_kinds.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace step_terms {

const c_friction_directions& friction_directions() {
  static const c_friction_directions table = [] {
    constexpr double kPi = 3.1415926535897;
    c_friction_directions t{};
    for (int32_t R = 1; R <= 10; ++R) {
      for (int32_t f = 0; f < R; ++f) {
        const double theta = f * kPi / R;
        t.cosine[R][f] = static_cast<float>(std::cos(theta));
        t.sine[R][f] = static_cast<float>(std::sin(theta));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace step_terms

namespace step_detail {

using namespace step_terms;

bool HasBothBodies(const i_joint& joint) { return joint.body1 != nullptr && joint.body2 != nullptr; }

c_vector6 OwnVelocity(const c_body& body) { return make_vector6(body.linear_velocity, body.angular_velocity); }

// Moves one body over dt by the linear velocity v and the angular velocity
// w: the position along v, the orientation turned by the quaternion rate
// (w, 0) q / 2 and normalised. Slower than the rest speed, neither moves.
void Integrate(c_body& b, const VECTOR3& v, const VECTOR3& w, float dt) {
  bool moved = false;
  if (dot(v, v) > kRestSpeedSquared) {
    b.position = add(b.position, scale(v, dt));
    moved = true;
  }
  if (dot(w, w) > kRestSpeedSquared) {
    const float h = 0.5f * dt;
    const QUATERNION spin = multiply({w.x, w.y, w.z, 0.0f}, b.orientation);
    const QUATERNION& q = b.orientation;
    b.orientation = normalize(QUATERNION{q.x + h * spin.x, q.y + h * spin.y, q.z + h * spin.z, q.w + h * spin.w});
    moved = true;
  }
  if (moved) b.moved();
}

}  // namespace step_detail

using step_detail::HasBothBodies;
using step_detail::Integrate;
using step_detail::OwnVelocity;
using step_terms::applied_force;
using step_terms::c_friction_directions;
using step_terms::contact_slot;
using step_terms::felt_gravity;
using step_terms::friction_directions;
using step_terms::inverse_inertia;
using step_terms::kContactSoftness;
using step_terms::room_for_scales;

// --- joint creation ---

template <class Joint>
Joint* c_dynamic_system::add_joint(c_body* body1, c_body* body2) {
  auto* joint = new Joint(this);
  joints.emplace_back(joint);
  joint->set_body1(body1);
  joint->set_body2(body2);
  joint_rows += joint->get_num_rows();
  return joint;
}

c_joint_ball_in_socket* c_dynamic_system::create_joint_ball_in_socket(c_body* body1, c_body* body2) {
  return add_joint<c_joint_ball_in_socket>(body1, body2);
}

c_joint_hinge* c_dynamic_system::create_joint_hinge(c_body* body1, c_body* body2) {
  return add_joint<c_joint_hinge>(body1, body2);
}

c_joint_slider* c_dynamic_system::create_joint_slider(c_body* body1, c_body* body2) {
  return add_joint<c_joint_slider>(body1, body2);
}

c_joint_rcwheel* c_dynamic_system::create_joint_rcwheel(c_body* body1, c_body* body2) {
  return add_joint<c_joint_rcwheel>(body1, body2);
}

c_joint_fixed* c_dynamic_system::create_joint_fixed(c_body* body1, c_body* body2) {
  return add_joint<c_joint_fixed>(body1, body2);
}

c_joint_projected* c_dynamic_system::create_joint_projected(c_body* body1, c_body* body2) {
  return add_joint<c_joint_projected>(body1, body2);
}

// --- the passes ---

void c_dynamic_system::solve_velocities() {
  // A step of no length has nothing to move, and would divide by zero.
  if (!(time_step > 0.0f)) return;
  if (!build_rows(false)) return;
  iterate_rows(solver, false, velocity_iterations);
  integrate_velocities();
}

void c_dynamic_system::solve_positions() {
  if (!(time_step > 0.0f)) return;
  if (contacts.empty() && joints.empty()) return;
  if (!build_rows(true)) return;
  if (contacts.empty() && active_joints.empty()) return;
  iterate_rows(solver, true, position_iterations);
  integrate_positions();
}

// --- row build ---

bool c_dynamic_system::build_rows(bool position_pass) {
  prepare_joints();

  // Counted afresh: records stay writable after add_contact. The position
  // pass writes no friction or spin rows and leaves the counts alone.
  if (!position_pass) {
    contact_rows = 0;
    contact_extra_rows = 0;
    for (const c_contact& c : contacts) {
      contact_rows += solver_friction_rows(c);
      contact_extra_rows += solver_extra_rows(c);
    }
  }
  const int32_t contact_count = get_num_contacts();
  const int32_t budget = position_pass ? joint_rows + joint_limit_rows + contact_count
                                       : joint_rows + joint_limit_rows + joint_motor_rows + contact_rows +
                                             contact_extra_rows + contact_count;

  const int32_t body_count = get_num_dynamic_bodies();
  if (body_count == 0) {
    solver.body_count = 0;
    solver.active_row_count = 0;
    return false;
  }
  reset_rows(solver, budget, body_count);
  solver.softness = kContactSoftness;
  solver.step_length = time_step;

  if (position_pass) {
    // The velocity pass's predict_velocities writes the response scales;
    // this pass predicts nothing.
    const size_t count = dynamic_bodies.size();
    c_body_response_scale* const scales = room_for_scales(solver.response_scales, count);
    for (size_t i = 0; i < count; ++i) {
      const c_body& b = *dynamic_bodies[i];
      scales[i] = make_response_scale(b.inverse_mass, inverse_inertia(b));
    }
  } else {
    predict_velocities();
  }
  const int32_t joint_row = build_contact_rows(position_pass, 0);
  build_joint_rows(position_pass, joint_row);
  finish_rows(solver, position_pass);
  return true;
}

void c_dynamic_system::prepare_joints() {
  const float dt = time_step;
  // begin_step empties these; emptying them here again keeps a pass run
  // without begin_step from listing a joint twice.
  active_joints.clear();
  joint_rows = 0;
  joint_limit_rows = 0;
  joint_motor_rows = 0;

  // A joint that lost a body (clear) stays in the list but takes no part.
  // The timers run only while the world's sleeping is on: no joint kind
  // replaces i_joint::update_sleep_timer, which does nothing otherwise.
  if (auto_sleep) {
    for (auto& joint : joints) {
      if (HasBothBodies(*joint)) joint->update_sleep_timer(dt);
    }
  }

  // A sleeping body that collided is woken and restarts its joint's timer.
  for (bool woke = true; woke;) {
    woke = false;
    for (auto& joint : joints) {
      if (!HasBothBodies(*joint)) continue;
      c_body* pair[2] = {joint->body1, joint->body2};
      if (pair[0]->awake && pair[1]->awake) continue;
      bool collided = false;
      for (c_body* b : pair) {
        if (!b->dynamic || b->contact_count <= 0) continue;
        collided = true;
        if (!b->awake) {
          b->awake = 1;
          woke = true;
        }
      }
      if (collided) joint->reset_sleep_timer(1);
    }
  }

  for (auto& owned : joints) {
    i_joint* joint = owned.get();
    if (!HasBothBodies(*joint)) continue;
    c_body* pair[2] = {joint->body1, joint->body2};
    const bool awake = joint->is_awake();
    if (!awake && !pair[0]->in_solve && !pair[1]->in_solve) {
      for (c_body* b : pair) {
        if (b->dynamic) b->awake = 0;
      }
      continue;
    }
    if (!awake) joint->reset_sleep_timer(1);
    joint->count_rows(joint_rows, joint_limit_rows, joint_motor_rows);
    active_joints.push_back(joint);
    for (c_body* b : pair) {
      if (!b->dynamic || b->in_solve) continue;
      b->in_solve = 1;
      b->awake = 1;
      woken_bodies.push_back(b);
    }
  }
}

void c_dynamic_system::predict_velocities() {
  if constexpr (kFastPathBuilt) {
    if (solver.fast_path) return fast::predict_velocities(*this);
  }
  const float dt = time_step;
  c_body_response_scale* const scales = room_for_scales(solver.response_scales, dynamic_bodies.size());
  for (size_t i = 0; i < dynamic_bodies.size(); ++i) {
    const c_body& b = *dynamic_bodies[i];
    VECTOR3 force, torque;
    applied_force(b, force, torque);
    const VECTOR3 g = felt_gravity(b, gravity);
    const float w = inverse_inertia(b);
    scales[i] = make_response_scale(b.inverse_mass, w);

    const VECTOR3 acceleration = add(sub(g, scale(b.linear_velocity, linear_damping)), scale(force, b.inverse_mass));
    const VECTOR3 linear = add(b.linear_velocity, scale(acceleration, dt));
    const VECTOR3 angular =
        sub(b.angular_velocity, scale(sub(scale(b.angular_velocity, angular_damping), scale(torque, w)), dt));
    solver.predicted_velocity[i] = make_vector6(linear, angular);
  }
}

namespace {

// A contact's normal row. Restitution aims the relative normal velocity at
// minus e times its value before the step, measured against the bodies' own
// velocities; the position pass aims at removing the depth within the step.
void FillNormalRow(c_constraint_row& row, const c_contact& c, const std::vector<c_vector6>& predicted,
                   bool position_pass, float inv_dt) {
  const VECTOR3 n = c.normal;
  const float e = c.restitution;
  row.body1 = contact_slot(c.body1);
  row.body2 = contact_slot(c.body2);
  row.jacobian1 = make_vector6({-n.x, -n.y, -n.z}, cross(n, c.offset1));
  row.jacobian2 = make_vector6(n, cross(c.offset2, n));
  float rhs = 0;
  const c_body* bodies[2] = {c.body1, c.body2};
  const int32_t slots[2] = {row.body1, row.body2};
  const c_vector6* jacobians[2] = {&row.jacobian1, &row.jacobian2};
  for (int s = 0; s < 2; ++s) {
    if (bodies[s] == nullptr) continue;
    const float current = dot6(*jacobians[s], OwnVelocity(*bodies[s]));
    if (slots[s] >= 0) {
      rhs += e * current + dot6(*jacobians[s], predicted[static_cast<size_t>(slots[s])]);
    } else {
      rhs += (1.0f + e) * current;
    }
  }
  if (position_pass) {
    row.rhs = -(c.depth * inv_dt + rhs);
    row.lo = 0;
    row.hi = kUnbounded;
  } else {
    row.rhs = rhs;
    row.lo = c.lo;
    row.hi = c.hi;
  }
  row.softness = kContactSoftness;
  row.restitution = e;
}

// What a contact's friction and spin rows share: the bodies' slots and the
// velocity each row's jacobian meets (predicted for a dynamic body, its own
// for any other; none without a body).
struct c_friction_bodies {
  int32_t slot1, slot2;
  c_vector6 own1, own2;
  const c_vector6* seen1;
  const c_vector6* seen2;
};

// Friction row f of R along the direction d; aims the sliding velocity at
// zero (at the surface speed along tangent2 with flag 4).
void FillFrictionRow(c_constraint_row& row, const c_contact& c, const c_friction_bodies& bodies, const VECTOR3& d,
                     int32_t R, int32_t f) {
  const VECTOR3 lever2 = cross(c.offset2, d);
  row.body1 = bodies.slot1;
  row.body2 = bodies.slot2;
  row.jacobian1 = make_vector6(d, cross(c.offset1, d));
  row.jacobian2 = make_vector6({-d.x, -d.y, -d.z}, {-lever2.x, -lever2.y, -lever2.z});
  float rhs = (bodies.seen1 != nullptr ? dot6(row.jacobian1, *bodies.seen1) : 0.0f) +
              (bodies.seen2 != nullptr ? dot6(row.jacobian2, *bodies.seen2) : 0.0f);
  if (c.flags & 4) rhs += -dot(c.tangent2, d) * c.surface_speed;
  const float bound = friction_row_bound(R, f, c.anisotropy) * c.friction;
  row.rhs = rhs;
  row.lo = -bound;
  row.hi = bound;
  row.friction = c.friction;
  row.friction_index = f;
  row.isotropic = (c.flags & 4) ? R : 0;
  row.contact_value = c.contact_value;
  row.softness = kContactSoftness;
}

// Spin about the normal, driven toward spin_target within spin_limit.
void FillSpinRow(c_constraint_row& row, const c_contact& c, int32_t slot1, int32_t slot2,
                 const std::vector<c_vector6>& predicted) {
  row.body1 = slot1;
  row.body2 = slot2;
  row.jacobian1 = make_vector6({0, 0, 0}, c.normal);
  row.jacobian2 = make_vector6({0, 0, 0}, {-c.normal.x, -c.normal.y, -c.normal.z});
  row.rhs = (slot1 >= 0 ? dot6(row.jacobian1, predicted[static_cast<size_t>(slot1)]) : 0.0f) +
            (slot2 >= 0 ? dot6(row.jacobian2, predicted[static_cast<size_t>(slot2)]) : 0.0f) + c.spin_target;
  row.lo = -c.spin_limit;
  row.hi = c.spin_limit;
  row.friction_row = -1;
  row.softness = kContactSoftness;
}

// The contact's friction rows, R of them, bounded by its normal row: at
// their bounds they form a polygon of 2R sides around the friction circle.
// A spin row (flag 2) follows. Answers the row after them.
int32_t FillFrictionRows(c_solver_context& solver, const c_contact& c, int32_t k, int32_t next, int32_t block,
                         const std::vector<c_vector6>& predicted) {
  const c_friction_directions& directions = friction_directions();
  const int32_t R = solver_friction_rows(c);
  c_friction_bodies bodies{contact_slot(c.body1), contact_slot(c.body2), {}, {}, nullptr, nullptr};
  bodies.own1 = c.body1 != nullptr ? OwnVelocity(*c.body1) : c_vector6{};
  bodies.own2 = c.body2 != nullptr ? OwnVelocity(*c.body2) : c_vector6{};
  bodies.seen1 =
      c.body1 == nullptr ? nullptr : (bodies.slot1 >= 0 ? &predicted[static_cast<size_t>(bodies.slot1)] : &bodies.own1);
  bodies.seen2 =
      c.body2 == nullptr ? nullptr : (bodies.slot2 >= 0 ? &predicted[static_cast<size_t>(bodies.slot2)] : &bodies.own2);
  for (int32_t f = 0; f < R; ++f) {
    c_constraint_row& row = solver.rows[static_cast<size_t>(next++)];
    const VECTOR3 d = add(scale(c.tangent1, directions.cosine[R][f]), scale(c.tangent2, directions.sine[R][f]));
    FillFrictionRow(row, c, bodies, d, R, f);
    row.block = block;
    row.friction_row = k;
    row.contact = k;
  }
  if (c.flags & 2) {
    c_constraint_row& row = solver.rows[static_cast<size_t>(next++)];
    FillSpinRow(row, c, bodies.slot1, bodies.slot2, predicted);
    row.block = block;
    row.contact = k;
  }
  return next;
}

}  // namespace

int32_t c_dynamic_system::build_contact_rows(bool position_pass, int32_t first_row) {
  if constexpr (kFastPathBuilt) {
    if (solver.fast_path) return fast::build_contact_rows(*this, position_pass, first_row);
  }
  const int32_t count = get_num_contacts();
  const float inv_dt = 1.0f / time_step;
  const std::vector<c_vector6>& predicted = solver.predicted_velocity;

  // Normal rows: one per contact, in the first block.
  solver.row_blocks.push_back(first_row);
  const int32_t normal_block = solver.current_block();
  for (int32_t k = 0; k < count; ++k) {
    c_constraint_row& row = solver.rows[static_cast<size_t>(first_row + k)];
    FillNormalRow(row, contacts[static_cast<size_t>(k)], predicted, position_pass, inv_dt);
    row.block = normal_block;
    row.friction_row = -1;
    row.contact = k;
  }
  int32_t next = first_row + count;
  if (position_pass) return next;

  // Friction rows in a block of their own when there are any.
  int32_t friction_block = normal_block;
  if (contact_rows != 0) {
    solver.row_blocks.push_back(next);
    friction_block = solver.current_block();
  }
  for (int32_t k = 0; k < count; ++k) {
    next = FillFrictionRows(solver, contacts[static_cast<size_t>(k)], k, next, friction_block, predicted);
  }
  return next;
}

int32_t c_dynamic_system::build_joint_rows(bool position_pass, int32_t first_row) {
  if (active_joints.empty()) return first_row;
  solver.row_blocks.push_back(first_row);
  int32_t next = first_row;
  for (i_joint* joint : active_joints) next += joint->fill_rows(position_pass ? 1 : 0, next, &solver);
  return next;
}

// --- integration ---

void c_dynamic_system::integrate_velocities() {
  if constexpr (kFastPathBuilt) {
    if (solver.fast_path) return fast::integrate_velocities(*this);
  }
  const float dt = time_step;
  for (size_t i = 0; i < dynamic_bodies.size(); ++i) {
    c_body& b = *dynamic_bodies[i];
    if (!b.awake) continue;
    const c_vector6& p = solver.predicted_velocity[i];
    const c_vector6& d = solver.delta_velocity[i];
    b.linear_velocity = {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
    b.angular_velocity = {p[3] + d[3], p[4] + d[4], p[5] + d[5]};
    Integrate(b, b.linear_velocity, b.angular_velocity, dt);
  }
  for (auto& b : kinematic_bodies) {
    if (b->awake) Integrate(*b, b->linear_velocity, b->angular_velocity, dt);
  }
}

void c_dynamic_system::integrate_positions() {
  if constexpr (kFastPathBuilt) {
    if (solver.fast_path) return fast::integrate_positions(*this);
  }
  // The rows' pseudo-velocities move the bodies; their real velocities stay.
  const float dt = time_step;
  for (size_t i = 0; i < dynamic_bodies.size(); ++i) {
    c_body& b = *dynamic_bodies[i];
    if (!b.awake) continue;
    const c_vector6& d = solver.delta_velocity[i];
    Integrate(b, VECTOR3{d[0], d[1], d[2]}, VECTOR3{d[3], d[4], d[5]}, dt);
  }
}

}  // namespace zqv::phy
