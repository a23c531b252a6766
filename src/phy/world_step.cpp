// The world's step: joint preparation, row build, iteration, integration.
#include <algorithm>
#include <bit>
#include <cmath>

#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace step_detail {

constexpr float kContactSoftness = 0.1f;
constexpr double kPi = 3.1415926535897;
constexpr float kRestSpeedSquared = 0.0001f;  // slower bodies are not moved by the integrator

bool HasBothBodies(const i_joint& joint) { return joint.body1 != nullptr && joint.body2 != nullptr; }

// A contact names a dynamic body by its 0-based index, any other by minus
// its 1-based kinematic index.
int32_t ContactSlot(const c_body* body) {
  if (body == nullptr) return -1;
  return body->dynamic ? body->index - 1 : -body->index;
}

c_vector6 OwnVelocity(const c_body& body) { return make_vector6(body.linear_velocity, body.angular_velocity); }

float InverseInertia(const c_body& body) { return body.inertia > 0.0f ? 1.0f / body.inertia : 0.0f; }

// J . v' for a friction or spin row: the predicted velocity of a dynamic
// body, the own velocity of a kinematic one when include_kinematic is set.
float PredictedTerm(const c_solver_context& s, const c_body* body, int32_t slot, const c_vector6& j,
                    bool include_kinematic) {
  if (body == nullptr) return 0.0f;
  if (slot >= 0) return dot6(j, s.predicted_velocity[slot]);
  return include_kinematic ? dot6(j, OwnVelocity(*body)) : 0.0f;
}

// The velocity a friction row's jacobian meets: the predicted velocity of a
// dynamic body, else own (the body's own velocity); null without a body.
const c_vector6* PredictedOr(const c_solver_context& s, const c_body* body, int32_t slot, const c_vector6& own) {
  if (body == nullptr) return nullptr;
  if (slot >= 0) return &s.predicted_velocity[static_cast<size_t>(slot)];
  return &own;
}

// The friction directions' cosine and sine for f of R rows (R up to 10, even),
// worked out once: the step used to call cos and sin in double for every row.
struct FrictionDirections {
  float c[11][10];
  float s[11][10];
};

const FrictionDirections& FrictionDirectionTable() {
  static const FrictionDirections table = [] {
    FrictionDirections t{};
    for (int32_t R = 1; R <= 10; ++R) {
      for (int32_t f = 0; f < R; ++f) {
        const double theta = f * kPi / R;
        t.c[R][f] = static_cast<float>(std::cos(theta));
        t.s[R][f] = static_cast<float>(std::sin(theta));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace step_detail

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

c_joint_fixed* c_dynamic_system::create_joint_fixed(c_body* body1, c_body* body2) {
  return add_joint<c_joint_fixed>(body1, body2);
}

// --- row build ---

void c_dynamic_system::prepare_joints() {
  using step_detail::HasBothBodies;
  const float dt = time_step;
  // begin_step empties these; emptying them here again keeps a pass run
  // without begin_step from listing a joint twice.
  active_joints.clear();
  joint_rows = 0;
  joint_limit_rows = 0;
  joint_motor_rows = 0;

  // A joint that lost a body (clear) stays in the list but takes no part.
  for (auto& joint : joints) {
    if (HasBothBodies(*joint)) joint->update_sleep_timer(dt);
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

bool c_dynamic_system::build_rows(bool position_pass) {
  prepare_joints();

  // Counted afresh: records stay writable after add_contact.
  contact_rows = 0;
  contact_extra_rows = 0;
  for (const c_contact& c : contacts) {
    contact_rows += solver_friction_rows(c);
    contact_extra_rows += solver_extra_rows(c);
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
  solver.softness = step_detail::kContactSoftness;
  solver.step_length = time_step;
  m_next_row = 0;

  if (!position_pass) predict_velocities();
  build_contact_rows(position_pass);
  if (!position_pass) build_friction_rows();
  build_joint_rows(position_pass);
  finish_rows(position_pass);
  return true;
}

void c_dynamic_system::predict_velocities() {
  const float dt = time_step;
  for (int32_t i = 0; i < get_num_dynamic_bodies(); ++i) {
    const c_body& b = *dynamic_bodies[i];
    const c_rotation R = rotation_of(b.orientation);
    VECTOR3 force = b.force_accumulator;
    VECTOR3 torque = b.torque_accumulator;
    if (b.local_force_flags & 1) {
      force = apply(R, b.local_force);
      if (b.force_flags & 1) force = add(force, b.force_accumulator);
      if (b.extra_force_flags & 1) force = add(force, b.extra_force);
      torque = apply(R, cross(b.local_force_point, b.local_force));
      if (b.force_flags & 2) torque = add(torque, b.torque_accumulator);
    }

    // Fast bodies feel less of the gravity's z component: a ball racing
    // down the slope is not pressed into the playfield as hard.
    const float relief = std::min(std::max(0.0f, length(b.linear_velocity) + 0.7f * gravity.z) / 10.0f, 0.999f);
    const VECTOR3 g{gravity.x, gravity.y, gravity.z * (1.0f - relief)};

    const VECTOR3 acceleration = add(sub(g, scale(b.linear_velocity, linear_damping)), scale(force, b.inverse_mass));
    const VECTOR3 linear = add(b.linear_velocity, scale(acceleration, dt));
    const VECTOR3 angular =
        sub(b.angular_velocity,
            scale(sub(scale(b.angular_velocity, angular_damping), scale(torque, step_detail::InverseInertia(b))), dt));
    solver.predicted_velocity[i] = make_vector6(linear, angular);
  }
}

void c_dynamic_system::build_contact_rows(bool position_pass) {
  using step_detail::ContactSlot;
  using step_detail::OwnVelocity;
  const float inv_dt = 1.0f / time_step;
  solver.row_blocks.push_back(0);
  for (int32_t k = 0; k < get_num_contacts(); ++k) {
    const c_contact& c = contacts[k];
    c_constraint_row& row = solver.rows[m_next_row++];
    const VECTOR3& n = c.normal;
    const float e = c.restitution;
    row.jacobian1 = make_vector6({-n.x, -n.y, -n.z}, cross(n, c.offset1));
    row.jacobian2 = make_vector6(n, cross(c.offset2, n));
    row.body1 = ContactSlot(c.body1);
    row.body2 = ContactSlot(c.body2);

    // Restitution aims the relative normal velocity at minus e times its
    // value before the step, measured against the bodies' own velocities.
    float rhs = 0;
    const c_body* bodies[2] = {c.body1, c.body2};
    const int32_t slots[2] = {row.body1, row.body2};
    const c_vector6* jacobians[2] = {&row.jacobian1, &row.jacobian2};
    for (int s = 0; s < 2; ++s) {
      if (bodies[s] == nullptr) continue;
      const float current = dot6(*jacobians[s], OwnVelocity(*bodies[s]));
      if (slots[s] >= 0) {
        rhs += e * current + dot6(*jacobians[s], solver.predicted_velocity[slots[s]]);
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
    row.block = solver.current_block();
    row.friction_row = -1;
    row.softness = step_detail::kContactSoftness;
    row.restitution = e;
    row.contact = k;
  }
}

void c_dynamic_system::build_friction_rows() {
  using step_detail::ContactSlot;
  using step_detail::OwnVelocity;
  using step_detail::PredictedOr;
  using step_detail::PredictedTerm;
  if (contact_rows != 0) solver.row_blocks.push_back(m_next_row);
  const step_detail::FrictionDirections& directions = step_detail::FrictionDirectionTable();
  // Contacts mostly share their row count and anisotropy: the bound factors
  // of the last pair are kept.
  float factors[10];
  int32_t factors_rows = -1;
  uint32_t factors_anisotropy = 0;
  for (int32_t k = 0; k < get_num_contacts(); ++k) {
    const c_contact& c = contacts[k];
    const int32_t slot1 = ContactSlot(c.body1);
    const int32_t slot2 = ContactSlot(c.body2);
    const int32_t R = solver_friction_rows(c);
    const uint32_t anisotropy = std::bit_cast<uint32_t>(c.anisotropy);
    if (R != factors_rows || anisotropy != factors_anisotropy) {
      for (int32_t f = 0; f < R; ++f) factors[f] = friction_row_bound(R, f, c.anisotropy);
      factors_rows = R;
      factors_anisotropy = anisotropy;
    }
    const float* cosines = directions.c[R];
    const float* sines = directions.s[R];
    // The velocity each jacobian meets in the right-hand side: predicted for
    // a dynamic body, its own for any other; none without a body.
    const c_vector6 own1 = c.body1 != nullptr ? OwnVelocity(*c.body1) : c_vector6{};
    const c_vector6 own2 = c.body2 != nullptr ? OwnVelocity(*c.body2) : c_vector6{};
    const c_vector6* seen1 = PredictedOr(solver, c.body1, slot1, own1);
    const c_vector6* seen2 = PredictedOr(solver, c.body2, slot2, own2);
    for (int32_t f = 0; f < R; ++f) {
      const VECTOR3 d = add(scale(c.tangent1, cosines[f]), scale(c.tangent2, sines[f]));
      c_constraint_row& row = solver.rows[m_next_row++];
      row.jacobian1 = make_vector6(d, cross(c.offset1, d));
      const VECTOR3 lever2 = cross(c.offset2, d);
      row.jacobian2 = make_vector6({-d.x, -d.y, -d.z}, {-lever2.x, -lever2.y, -lever2.z});
      row.body1 = slot1;
      row.body2 = slot2;
      row.rhs = (seen1 != nullptr ? dot6(row.jacobian1, *seen1) : 0.0f) +
                (seen2 != nullptr ? dot6(row.jacobian2, *seen2) : 0.0f);
      if (c.flags & 4) row.rhs += -dot(c.tangent2, d) * c.surface_speed;
      const float bound = factors[f] * c.friction;
      row.lo = -bound;
      row.hi = bound;
      row.block = solver.current_block();
      row.friction_row = k;
      row.friction = c.friction;
      row.friction_index = f;
      row.isotropic = (c.flags & 4) ? R : 0;
      row.contact_value = c.contact_value;
      row.softness = step_detail::kContactSoftness;
      row.contact = k;
    }
    if (c.flags & 2) {
      // Spin about the normal, driven toward spin_target within spin_limit.
      c_constraint_row& row = solver.rows[m_next_row++];
      row.jacobian1 = make_vector6({0, 0, 0}, c.normal);
      row.jacobian2 = make_vector6({0, 0, 0}, {-c.normal.x, -c.normal.y, -c.normal.z});
      row.body1 = slot1;
      row.body2 = slot2;
      row.rhs = PredictedTerm(solver, c.body1, slot1, row.jacobian1, false) +
                PredictedTerm(solver, c.body2, slot2, row.jacobian2, false) + c.spin_target;
      row.lo = -c.spin_limit;
      row.hi = c.spin_limit;
      row.block = solver.current_block();
      row.friction_row = -1;
      row.softness = step_detail::kContactSoftness;
      row.contact = k;
    }
  }
}

void c_dynamic_system::build_joint_rows(bool position_pass) {
  if (active_joints.empty()) return;
  solver.row_blocks.push_back(m_next_row);
  for (i_joint* joint : active_joints) {
    m_next_row += joint->fill_rows(position_pass ? 1 : 0, m_next_row, &solver);
  }
}

void c_dynamic_system::finish_rows(bool position_pass) {
  std::vector<c_body_response_scale>& scales = solver.response_scales;
  if (scales.size() < dynamic_bodies.size()) {
    scales.reserve(std::bit_ceil(dynamic_bodies.size()));
    scales.resize(dynamic_bodies.size());
  }
  for (size_t i = 0; i < dynamic_bodies.size(); ++i) {
    const c_body& b = *dynamic_bodies[i];
    const float m = b.inverse_mass;
    const float w = step_detail::InverseInertia(b);
    scales[i] = {{m, m, m, w}, {w, w, 0.0f, 0.0f}};
  }
  complete_rows(solver, position_pass);
}

// --- passes ---

void c_dynamic_system::solve_velocities() {
  // A step of no length has nothing to move, and would divide by zero.
  if (!(time_step > 0.0f)) return;
  if (!build_rows(false)) return;
  iterate_rows(solver, false, velocity_iterations);
  for (int32_t i = 0; i < get_num_dynamic_bodies(); ++i) {
    c_body& b = *dynamic_bodies[i];
    if (!b.awake) continue;
    const c_vector6& p = solver.predicted_velocity[i];
    const c_vector6& d = solver.delta_velocity[i];
    b.linear_velocity = {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
    b.angular_velocity = {p[3] + d[3], p[4] + d[4], p[5] + d[5]};
    integrate(b, time_step);
  }
  for (auto& b : kinematic_bodies) {
    if (b->awake) integrate(*b, time_step);
  }
}

void c_dynamic_system::solve_positions() {
  if (!(time_step > 0.0f)) return;
  if (contacts.empty() && joints.empty()) return;
  if (!build_rows(true)) return;
  if (contacts.empty() && active_joints.empty()) return;
  iterate_rows(solver, true, position_iterations);
  // The rows' pseudo-velocities move the bodies; their real velocities stay.
  for (int32_t i = 0; i < get_num_dynamic_bodies(); ++i) {
    c_body& b = *dynamic_bodies[i];
    if (!b.awake) continue;
    const VECTOR3 linear = b.linear_velocity;
    const VECTOR3 angular = b.angular_velocity;
    const c_vector6& d = solver.delta_velocity[i];
    b.linear_velocity = {d[0], d[1], d[2]};
    b.angular_velocity = {d[3], d[4], d[5]};
    integrate(b, time_step);
    b.linear_velocity = linear;
    b.angular_velocity = angular;
  }
}

void c_dynamic_system::integrate(c_body& b, float dt) {
  bool moved = false;
  const VECTOR3& v = b.linear_velocity;
  if (dot(v, v) > step_detail::kRestSpeedSquared) {
    b.position = add(b.position, scale(v, dt));
    moved = true;
  }
  const VECTOR3& w = b.angular_velocity;
  if (dot(w, w) > step_detail::kRestSpeedSquared) {
    const QUATERNION spin = multiply({w.x, w.y, w.z, 0.0f}, b.orientation);
    const float h = 0.5f * dt;
    const QUATERNION& q = b.orientation;
    b.orientation = normalize(QUATERNION{q.x + h * spin.x, q.y + h * spin.y, q.z + h * spin.z, q.w + h * spin.w});
    moved = true;
  }
  if (moved) b.moved();
}

}  // namespace zqv::phy
