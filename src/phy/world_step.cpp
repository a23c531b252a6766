// The world's step: joint preparation, row build, iteration, integration.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The list of the bodies' response scales, with room for count bodies.
c_body_response_scale* ResponseScales(std::vector<c_body_response_scale>& scales, size_t count) {
  if (scales.size() < count) {
    scales.reserve(std::bit_ceil(count));
    scales.resize(count);
  }
  return scales.data();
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

#if defined(__SSE2__)
// Contact rows worked out in SSE lanes: x, y and z of a vector in lanes 0 to
// 2. Every lane does the arithmetic of its component alone, and the sums of
// the dot products run in the same order as dot6's.

// A contact's vector, lane 3 cleared (it may hold the bits of an integer
// that follows it).
ZQV_PHY_INLINE __m128 Load3(const VECTOR3& v) {
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  return _mm_and_ps(_mm_loadu_ps(&v.x), xyz);
}

// Lanes of one vector moved by the integer shuffle, which takes its source
// apart from its destination and saves the register copy a float shuffle needs.
template <int i0, int i1, int i2, int i3>
ZQV_PHY_INLINE __m128 Lanes(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(i3, i2, i1, i0)));
}
ZQV_PHY_INLINE __m128 Yzx(__m128 v) { return Lanes<1, 2, 0, 3>(v); }
ZQV_PHY_INLINE __m128 Zxy(__m128 v) { return Lanes<2, 0, 1, 3>(v); }

// cross(a, b) from a and b turned to (y, z, x) and (z, x, y).
ZQV_PHY_INLINE __m128 Cross(__m128 a_yzx, __m128 a_zxy, __m128 b_yzx, __m128 b_zxy) {
  return _mm_sub_ps(_mm_mul_ps(a_yzx, b_zxy), _mm_mul_ps(a_zxy, b_yzx));
}

ZQV_PHY_INLINE __m128 Negate(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

// A velocity: linear part and angular part, lane 3 unused.
struct c_lanes6 {
  __m128 linear;
  __m128 angular;
};

// The body's own velocity: its angular velocity follows the linear one.
ZQV_PHY_INLINE c_lanes6 OwnLanes(const c_body& b) {
  return {_mm_loadu_ps(&b.linear_velocity.x), _mm_loadu_ps(&b.angular_velocity.x)};
}

// An entry of a velocity array, read without going past its end.
ZQV_PHY_INLINE c_lanes6 EntryLanes(const c_vector6& v) {
  return {_mm_loadu_ps(v.data()), Lanes<1, 2, 3, 3>(_mm_loadu_ps(v.data() + 2))};
}

// dot6 of the jacobian (linear, angular) and v.
ZQV_PHY_INLINE float Dot6(__m128 linear, __m128 angular, const c_lanes6& v) {
  const __m128 p = _mm_mul_ps(linear, v.linear);
  const __m128 q = _mm_mul_ps(angular, v.angular);
  float sum = _mm_cvtss_f32(p) + _mm_cvtss_f32(Lanes<1, 1, 1, 1>(p));
  sum += _mm_cvtss_f32(Lanes<2, 2, 2, 2>(p));
  sum += _mm_cvtss_f32(q);
  sum += _mm_cvtss_f32(Lanes<1, 1, 1, 1>(q));
  sum += _mm_cvtss_f32(Lanes<2, 2, 2, 2>(q));
  return sum;
}

// Two dot6 side by side: lane 0 holds dot6 of (linear1, angular1) and v1,
// lane 1 that of (linear2, angular2) and v2, each summed in dot6's order.
ZQV_PHY_INLINE __m128 Dot6Pair(__m128 linear1, __m128 angular1, const c_lanes6& v1, __m128 linear2,
                               __m128 angular2, const c_lanes6& v2) {
  const __m128 p1 = _mm_mul_ps(linear1, v1.linear);
  const __m128 p2 = _mm_mul_ps(linear2, v2.linear);
  const __m128 q1 = _mm_mul_ps(angular1, v1.angular);
  const __m128 q2 = _mm_mul_ps(angular2, v2.angular);
  const __m128 p_xy = _mm_unpacklo_ps(p1, p2);  // x1 x2 y1 y2
  const __m128 q_xy = _mm_unpacklo_ps(q1, q2);
  __m128 sum = _mm_add_ps(p_xy, _mm_movehl_ps(p_xy, p_xy));
  sum = _mm_add_ps(sum, _mm_unpackhi_ps(p1, p2));
  sum = _mm_add_ps(sum, q_xy);
  sum = _mm_add_ps(sum, _mm_movehl_ps(q_xy, q_xy));
  return _mm_add_ps(sum, _mm_unpackhi_ps(q1, q2));
}

ZQV_PHY_INLINE float Lane1(__m128 v) { return _mm_cvtss_f32(Lanes<1, 1, 1, 1>(v)); }

// dot(a, b) of two vectors in lanes.
ZQV_PHY_INLINE float Dot3(__m128 a, __m128 b) {
  const __m128 p = _mm_mul_ps(a, b);
  float sum = _mm_cvtss_f32(p) + _mm_cvtss_f32(Lanes<1, 1, 1, 1>(p));
  sum += _mm_cvtss_f32(Lanes<2, 2, 2, 2>(p));
  return sum;
}

// Writes both jacobians with four stores. Each store also writes the lane
// after its part: the next store covers it, and the last one reaches into
// the row's contact field, which the caller writes afterwards.
static_assert(offsetof(c_constraint_row, jacobian2) == offsetof(c_constraint_row, jacobian1) + 6 * sizeof(float));
static_assert(offsetof(c_constraint_row, contact) == offsetof(c_constraint_row, jacobian2) + 6 * sizeof(float));
ZQV_PHY_INLINE void StoreJacobians(c_constraint_row& row, __m128 linear1, __m128 angular1, __m128 linear2,
                                   __m128 angular2) {
  float* const j = reinterpret_cast<float*>(reinterpret_cast<char*>(&row) + offsetof(c_constraint_row, jacobian1));
  _mm_storeu_ps(j, linear1);
  _mm_storeu_ps(j + 3, angular1);
  _mm_storeu_ps(j + 6, linear2);
  _mm_storeu_ps(j + 9, angular2);
}
#endif

// A body's response scales: its inverse mass m on the linear lanes, its
// inverse inertia w on the angular ones.
ZQV_PHY_INLINE void StoreResponseScale(c_body_response_scale& out, float m, float w) {
#if defined(__SSE2__)
  const __m128 mw = _mm_setr_ps(m, w, 0.0f, 0.0f);
  _mm_store_ps(out.head, Lanes<0, 0, 0, 1>(mw));
  _mm_store_ps(out.tail, Lanes<1, 1, 2, 2>(mw));
#else
  out = {{m, m, m, w}, {w, w, 0.0f, 0.0f}};
#endif
}

#if defined(__SSE2__)
// Moves one body over dt by the linear velocity v and the angular velocity
// w, both in lanes 0 to 2 (lane 3 unused): the body's own or any other.
ZQV_PHY_INLINE void Integrate(c_body& b, __m128 v, __m128 w, float dt) {
  bool moved = false;
  if (Dot3(v, v) > kRestSpeedSquared) {
    // position + v * dt component by component; the load takes the
    // orientation's x in lane 3, the stores leave it alone.
    const __m128 p = _mm_add_ps(_mm_loadu_ps(&b.position.x), _mm_mul_ps(v, _mm_set1_ps(dt)));
    _mm_storel_pi(reinterpret_cast<__m64*>(&b.position.x), p);
    _mm_store_ss(&b.position.z, Lanes<2, 2, 2, 2>(p));
    moved = true;
  }
  if (Dot3(w, w) > kRestSpeedSquared) {
    const float h = 0.5f * dt;
    // multiply({w, 0}, q) with each lane's four products summed in the
    // Hamilton product's order (a - b as a + -b), then normalize as the
    // quaternion rule does.
    const __m128 q = _mm_loadu_ps(&b.orientation.x);
    const __m128 t0 = _mm_mul_ps(_mm_setzero_ps(), q);
    const __m128 t1 = _mm_xor_ps(_mm_mul_ps(Lanes<0, 0, 0, 0>(w), Lanes<3, 2, 1, 0>(q)),
                                 _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f));
    const __m128 t2 = _mm_xor_ps(_mm_mul_ps(Lanes<1, 1, 1, 1>(w), Lanes<2, 3, 0, 1>(q)),
                                 _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f));
    const __m128 t3 = _mm_xor_ps(_mm_mul_ps(Lanes<2, 2, 2, 2>(w), Lanes<1, 0, 3, 2>(q)),
                                 _mm_setr_ps(-0.0f, 0.0f, 0.0f, -0.0f));
    const __m128 spin = _mm_add_ps(_mm_add_ps(_mm_add_ps(t0, t1), t2), t3);
    const __m128 turned = _mm_add_ps(q, _mm_mul_ps(_mm_set1_ps(h), spin));
    const __m128 squares = _mm_mul_ps(turned, turned);
    const float len = std::sqrt(((_mm_cvtss_f32(squares) + _mm_cvtss_f32(Lanes<1, 1, 1, 1>(squares))) +
                                 _mm_cvtss_f32(Lanes<2, 2, 2, 2>(squares))) +
                                _mm_cvtss_f32(Lanes<3, 3, 3, 3>(squares)));
    if (len <= FLT_EPSILON) {
      b.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
      _mm_storeu_ps(&b.orientation.x, _mm_div_ps(turned, _mm_set1_ps(len)));
    }
    moved = true;
  }
  if (moved) b.moved();
}

// Moves one body by its own velocities over dt.
ZQV_PHY_INLINE void Integrate(c_body& b, float dt) {
  const c_lanes6 own = OwnLanes(b);
  Integrate(b, own.linear, own.angular, dt);
}
#else
// Moves one body over dt by the linear velocity v and the angular velocity w.
inline void Integrate(c_body& b, const VECTOR3& v, const VECTOR3& w, float dt) {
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

// Moves one body by its own velocities over dt.
inline void Integrate(c_body& b, float dt) { Integrate(b, VECTOR3(b.linear_velocity), VECTOR3(b.angular_velocity), dt); }
#endif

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
  solver.softness = step_detail::kContactSoftness;
  solver.step_length = time_step;
  m_next_row = 0;

  if (!position_pass) predict_velocities();
  build_contact_rows(position_pass);
  build_joint_rows(position_pass);
  finish_rows(position_pass);
  return true;
}

void c_dynamic_system::predict_velocities() {
  const float dt = time_step;
  const VECTOR3 gravity_now = gravity;
  const float linear_damping_now = linear_damping;
  const float angular_damping_now = angular_damping;
  const int32_t count = get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = dynamic_bodies.data();
  c_vector6* const predicted = solver.predicted_velocity.data();
  // The response scales are written here too, saving finish_rows a pass
  // over the bodies: nothing the rows' build does changes a mass.
  c_body_response_scale* const scales = step_detail::ResponseScales(solver.response_scales, dynamic_bodies.size());
  for (int32_t i = 0; i < count; ++i) {
    const c_body& b = *bodies[i];
    VECTOR3 force = b.force_accumulator;
    VECTOR3 torque = b.torque_accumulator;
    if (b.local_force_flags & 1) {
      const c_rotation R = rotation_of(b.orientation);
      force = apply(R, b.local_force);
      if (b.force_flags & 1) force = add(force, b.force_accumulator);
      if (b.extra_force_flags & 1) force = add(force, b.extra_force);
      torque = apply(R, cross(b.local_force_point, b.local_force));
      if (b.force_flags & 2) torque = add(torque, b.torque_accumulator);
    }

    // Fast bodies feel less of the gravity's z component: a ball racing
    // down the slope is not pressed into the playfield as hard.
    const float relief =
        std::min(std::max(0.0f, length(b.linear_velocity) + 0.7f * gravity_now.z) / 10.0f, 0.999f);
    const VECTOR3 g{gravity_now.x, gravity_now.y, gravity_now.z * (1.0f - relief)};
    const float inverse_inertia = step_detail::InverseInertia(b);
    step_detail::StoreResponseScale(scales[i], b.inverse_mass, inverse_inertia);
#if defined(__SSE2__)
    // The same sums component by component, in lanes.
    const __m128 v = _mm_loadu_ps(&b.linear_velocity.x);
    const __m128 w = _mm_loadu_ps(&b.angular_velocity.x);
    const __m128 acceleration =
        _mm_add_ps(_mm_sub_ps(_mm_setr_ps(g.x, g.y, g.z, 0.0f), _mm_mul_ps(v, _mm_set1_ps(linear_damping_now))),
                   _mm_mul_ps(_mm_setr_ps(force.x, force.y, force.z, 0.0f), _mm_set1_ps(b.inverse_mass)));
    const __m128 linear = _mm_add_ps(v, _mm_mul_ps(acceleration, _mm_set1_ps(dt)));
    const __m128 angular = _mm_sub_ps(
        w, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(w, _mm_set1_ps(angular_damping_now)),
                                 _mm_mul_ps(_mm_setr_ps(torque.x, torque.y, torque.z, 0.0f), _mm_set1_ps(inverse_inertia))),
                      _mm_set1_ps(dt)));
    // Entries 0 to 3, then 2 to 5: neither store leaves the entry.
    float* const p = predicted[i].data();
    _mm_storeu_ps(p, linear);
    _mm_storeu_ps(p + 2, _mm_move_ss(step_detail::Lanes<3, 0, 1, 2>(angular), step_detail::Lanes<2, 2, 2, 2>(linear)));
#else
    const VECTOR3 acceleration =
        add(sub(g, scale(b.linear_velocity, linear_damping_now)), scale(force, b.inverse_mass));
    const VECTOR3 linear = add(b.linear_velocity, scale(acceleration, dt));
    const VECTOR3 angular =
        sub(b.angular_velocity,
            scale(sub(scale(b.angular_velocity, angular_damping_now), scale(torque, inverse_inertia)), dt));
    predicted[i] = make_vector6(linear, angular);
#endif
  }
}

void c_dynamic_system::build_contact_rows(bool position_pass) {
  using step_detail::ContactSlot;
  const c_contact* const records = contacts.data();
  const int32_t count = get_num_contacts();
  const c_vector6* const predicted = solver.predicted_velocity.data();
  // Stored as its bits: an immediate store, no register held for it
  // across the loop.
  constexpr uint32_t softness_bits = std::bit_cast<uint32_t>(step_detail::kContactSoftness);
  const auto set_softness = [](c_constraint_row& row) {
    const uint32_t bits = softness_bits;
    std::memcpy(&row.softness, &bits, sizeof(float));
  };

  // Normal rows come first, one per contact in its own block; the velocity
  // pass follows them with a block of every contact's friction rows (and
  // its spin row), written in the same pass over the contacts.
  solver.row_blocks.push_back(m_next_row);
  const int32_t normal_block = solver.current_block();
  c_constraint_row* normal_row = solver.rows.data() + m_next_row;
  c_constraint_row* friction_row = normal_row + count;
  int32_t friction_block = normal_block;
  if (!position_pass && contact_rows != 0) {
    solver.row_blocks.push_back(m_next_row + count);
    friction_block = solver.current_block();
  }

  const step_detail::FrictionDirections& directions = step_detail::FrictionDirectionTable();
  // Contacts mostly share their row count and anisotropy: the bound factors
  // of the last pair are kept, from one build to the next. Held in locals
  // while the rows are written (a row's floats could alias the members).
  float factors[10];
  std::memcpy(factors, m_friction_factors.bounds, sizeof factors);
  int32_t factors_rows = m_friction_factors.rows;
  uint32_t factors_anisotropy = m_friction_factors.anisotropy;
  const float inv_dt = 1.0f / time_step;

  // The loop is made once for each pass: the position pass keeps only its
  // normal rows' work. The velocity pass holds more vectors than there are
  // registers; a second loop over the contacts for the friction rows (its
  // slots read back from the normal rows, a body's own velocity read only
  // for a kinematic body), the offsets turned afresh for each friction row,
  // a table of the rows' bounds per friction and a lane mask for a missing
  // body each moved the spills elsewhere and took no instructions off.
  const auto fill = [&](auto pass) {
    constexpr bool position_pass = decltype(pass)::value;
    for (int32_t k = 0; k < count; ++k, ++normal_row) {
      const c_contact& c = records[k];
      const c_body* const body1 = c.body1;
      const c_body* const body2 = c.body2;
      const int32_t slot1 = ContactSlot(body1);
      const int32_t slot2 = ContactSlot(body2);
#if defined(__SSE2__)
      using namespace step_detail;
      // Each body's own velocity; zero without a body.
      const c_lanes6 own1 = body1 != nullptr ? OwnLanes(*body1) : c_lanes6{_mm_setzero_ps(), _mm_setzero_ps()};
      const c_lanes6 own2 = body2 != nullptr ? OwnLanes(*body2) : c_lanes6{_mm_setzero_ps(), _mm_setzero_ps()};
      const __m128 n = Load3(c.normal);
      const __m128 o1 = Load3(c.offset1);
      const __m128 o2 = Load3(c.offset2);
      const __m128 n_yzx = Yzx(n), n_zxy = Zxy(n);
      const __m128 o1_yzx = Yzx(o1), o1_zxy = Zxy(o1);
      const __m128 o2_yzx = Yzx(o2), o2_zxy = Zxy(o2);
      {
        c_constraint_row& row = *normal_row;
        const float e = c.restitution;
        const __m128 linear1 = Negate(n);
        const __m128 angular1 = Cross(n_yzx, n_zxy, o1_yzx, o1_zxy);  // n x offset1
        const __m128 angular2 = Cross(o2_yzx, o2_zxy, n_yzx, n_zxy);  // offset2 x n
        // Restitution aims the relative normal velocity at minus e times its
        // value before the step, measured against the bodies' own velocities.
        // Both bodies' current normal velocities at once (a missing body's
        // lanes are zero and unused). A contact on one body taking its
        // current and predicted ones side by side instead branched more than
        // it saved: most contacts join two bodies.
        const __m128 currents = Dot6Pair(linear1, angular1, own1, n, angular2, own2);
        // The position pass runs on predicted velocities reset_rows left at
        // +0: they are taken as such instead of read.
        const auto predicted_lanes = [&](int32_t slot) {
          return position_pass ? c_lanes6{_mm_setzero_ps(), _mm_setzero_ps()} : EntryLanes(predicted[slot]);
        };
        float rhs = 0;
        if (body1 != nullptr) {
          const float current = _mm_cvtss_f32(currents);
          if (slot1 >= 0) {
            rhs += e * current + Dot6(linear1, angular1, predicted_lanes(slot1));
          } else {
            rhs += (1.0f + e) * current;
          }
        }
        if (body2 != nullptr) {
          const float current = Lane1(currents);
          if (slot2 >= 0) {
            rhs += e * current + Dot6(n, angular2, predicted_lanes(slot2));
          } else {
            rhs += (1.0f + e) * current;
          }
        }
        StoreJacobians(row, linear1, angular1, n, angular2);
#else
      // Each body's own velocity; zero without a body.
      const c_vector6 own1 = body1 != nullptr ? step_detail::OwnVelocity(*body1) : c_vector6{};
      const c_vector6 own2 = body2 != nullptr ? step_detail::OwnVelocity(*body2) : c_vector6{};
      {
        c_constraint_row& row = *normal_row;
        const VECTOR3 n = c.normal;
        const float e = c.restitution;
        const c_vector6 j1 = make_vector6({-n.x, -n.y, -n.z}, cross(n, c.offset1));
        const c_vector6 j2 = make_vector6(n, cross(c.offset2, n));
        // Restitution aims the relative normal velocity at minus e times its
        // value before the step, measured against the bodies' own velocities.
        float rhs = 0;
        if (body1 != nullptr) {
          const float current = dot6(j1, own1);
          if (slot1 >= 0) {
            rhs += e * current + dot6(j1, predicted[slot1]);
          } else {
            rhs += (1.0f + e) * current;
          }
        }
        if (body2 != nullptr) {
          const float current = dot6(j2, own2);
          if (slot2 >= 0) {
            rhs += e * current + dot6(j2, predicted[slot2]);
          } else {
            rhs += (1.0f + e) * current;
          }
        }
        row.jacobian1 = j1;
        row.jacobian2 = j2;
#endif
        row.body1 = slot1;
        row.body2 = slot2;
        // Rows come blank from reset_rows: fields a row leaves at the blank
        // row's values (lo 0, friction_row -1) are not written again.
        if (position_pass) {
          row.rhs = -(c.depth * inv_dt + rhs);
          row.hi = kUnbounded;
        } else {
          row.rhs = rhs;
          row.lo = c.lo;
          row.hi = c.hi;
        }
        row.block = normal_block;
        set_softness(row);
        row.restitution = e;
        row.contact = k;
      }
      if (position_pass) continue;

      const int32_t R = solver_friction_rows(c);
      const uint32_t anisotropy = std::bit_cast<uint32_t>(c.anisotropy);
      if (R != factors_rows || anisotropy != factors_anisotropy) {
        for (int32_t f = 0; f < R; ++f) factors[f] = friction_row_bound(R, f, c.anisotropy);
        factors_rows = R;
        factors_anisotropy = anisotropy;
      }
      const float* const cosines = directions.c[R];
      const float* const sines = directions.s[R];
      const float friction = c.friction;
      const uint32_t flags = c.flags;
      const int32_t isotropic = (flags & 4) ? R : 0;
      const int32_t contact_value = c.contact_value;
      // The velocity a friction row's jacobian meets: predicted for a dynamic
      // body, its own for any other; none without a body.
#if defined(__SSE2__)
      const c_lanes6 seen1 = slot1 >= 0 ? EntryLanes(predicted[slot1]) : own1;
      const c_lanes6 seen2 = slot2 >= 0 ? EntryLanes(predicted[slot2]) : own2;
      const __m128 t1 = Load3(c.tangent1);
      const __m128 t2 = Load3(c.tangent2);
      // The fields every friction row of the contact shares, in the row's
      // order: block to friction, then friction_index (the row's own, stored
      // over it) to body2.
      static_assert(offsetof(c_constraint_row, friction) == offsetof(c_constraint_row, block) + 12);
      static_assert(offsetof(c_constraint_row, body2) == offsetof(c_constraint_row, friction_index) + 12);
      const __m128i shared_head =
          _mm_setr_epi32(friction_block, k, contact_value, std::bit_cast<int32_t>(friction));
      const __m128i shared_tail = _mm_setr_epi32(0, isotropic, slot1, slot2);
      for (int32_t f = 0; f < R; ++f, ++friction_row) {
        c_constraint_row& row = *friction_row;
        char* const base = reinterpret_cast<char*>(&row);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(base + offsetof(c_constraint_row, block)), shared_head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(base + offsetof(c_constraint_row, friction_index)), shared_tail);
        row.friction_index = f;
        const __m128 d = _mm_add_ps(_mm_mul_ps(t1, _mm_set1_ps(cosines[f])), _mm_mul_ps(t2, _mm_set1_ps(sines[f])));
        const __m128 d_yzx = Yzx(d), d_zxy = Zxy(d);
        const __m128 angular1 = Cross(o1_yzx, o1_zxy, d_yzx, d_zxy);                  // offset1 x d
        const __m128 angular2 = Negate(Cross(o2_yzx, o2_zxy, d_yzx, d_zxy));          // -(offset2 x d)
        const __m128 linear2 = Negate(d);
        const __m128 seen = Dot6Pair(d, angular1, seen1, linear2, angular2, seen2);
        float rhs = (body1 != nullptr ? _mm_cvtss_f32(seen) : 0.0f) + (body2 != nullptr ? Lane1(seen) : 0.0f);
        if (flags & 4) rhs += -Dot3(t2, d) * c.surface_speed;
        StoreJacobians(row, d, angular1, linear2, angular2);
#else
      const c_vector6* const seen1 = body1 == nullptr ? nullptr : (slot1 >= 0 ? &predicted[slot1] : &own1);
      const c_vector6* const seen2 = body2 == nullptr ? nullptr : (slot2 >= 0 ? &predicted[slot2] : &own2);
      const VECTOR3 t1 = c.tangent1;
      const VECTOR3 t2 = c.tangent2;
      const VECTOR3 o1 = c.offset1;
      const VECTOR3 o2 = c.offset2;
      for (int32_t f = 0; f < R; ++f, ++friction_row) {
        c_constraint_row& row = *friction_row;
        const VECTOR3 d = add(scale(t1, cosines[f]), scale(t2, sines[f]));
        const VECTOR3 lever2 = cross(o2, d);
        const c_vector6 j1 = make_vector6(d, cross(o1, d));
        const c_vector6 j2 = make_vector6({-d.x, -d.y, -d.z}, {-lever2.x, -lever2.y, -lever2.z});
        float rhs = (seen1 != nullptr ? dot6(j1, *seen1) : 0.0f) + (seen2 != nullptr ? dot6(j2, *seen2) : 0.0f);
        if (flags & 4) rhs += -dot(t2, d) * c.surface_speed;
        row.jacobian1 = j1;
        row.jacobian2 = j2;
        row.body1 = slot1;
        row.body2 = slot2;
        row.block = friction_block;
        row.friction_row = k;
        row.friction = friction;
        row.friction_index = f;
        row.isotropic = isotropic;
        row.contact_value = contact_value;
#endif
        const float bound = factors[f] * friction;
        row.rhs = rhs;
        row.lo = -bound;
        row.hi = bound;
        set_softness(row);
        row.contact = k;
      }
      if (flags & 2) {
        // Spin about the normal, driven toward spin_target within spin_limit.
        c_constraint_row& row = *friction_row++;
        const VECTOR3 normal = c.normal;
        const c_vector6 j1 = make_vector6({0, 0, 0}, normal);
        const c_vector6 j2 = make_vector6({0, 0, 0}, {-normal.x, -normal.y, -normal.z});
        row.jacobian1 = j1;
        row.jacobian2 = j2;
        row.body1 = slot1;
        row.body2 = slot2;
        row.rhs = (slot1 >= 0 ? dot6(j1, predicted[slot1]) : 0.0f) + (slot2 >= 0 ? dot6(j2, predicted[slot2]) : 0.0f) +
                  c.spin_target;
        row.lo = -c.spin_limit;
        row.hi = c.spin_limit;
        row.block = friction_block;
        row.friction_row = -1;
        set_softness(row);
        row.contact = k;
      }
    }
  };
  if (position_pass) {
    fill(std::true_type{});
  } else {
    fill(std::false_type{});
    if (factors_rows != m_friction_factors.rows || factors_anisotropy != m_friction_factors.anisotropy) {
      std::memcpy(m_friction_factors.bounds, factors, sizeof factors);
      m_friction_factors.rows = factors_rows;
      m_friction_factors.anisotropy = factors_anisotropy;
    }
  }
  m_next_row = static_cast<int32_t>(friction_row - solver.rows.data());
}

void c_dynamic_system::build_joint_rows(bool position_pass) {
  if (active_joints.empty()) return;
  solver.row_blocks.push_back(m_next_row);
  for (i_joint* joint : active_joints) {
    m_next_row += joint->fill_rows(position_pass ? 1 : 0, m_next_row, &solver);
  }
}

void c_dynamic_system::finish_rows(bool position_pass) {
  // The velocity pass's predict_velocities wrote the response scales.
  if (position_pass) {
    const size_t count = dynamic_bodies.size();
    const std::unique_ptr<c_body>* const bodies = dynamic_bodies.data();
    c_body_response_scale* const scales = step_detail::ResponseScales(solver.response_scales, count);
    for (size_t i = 0; i < count; ++i) {
      const c_body& b = *bodies[i];
      step_detail::StoreResponseScale(scales[i], b.inverse_mass, step_detail::InverseInertia(b));
    }
  }
  complete_rows(solver, position_pass);
}

// --- passes ---

void c_dynamic_system::solve_velocities() {
  // A step of no length has nothing to move, and would divide by zero.
  if (!(time_step > 0.0f)) return;
  if (!build_rows(false)) return;
  iterate_rows(solver, false, velocity_iterations);
  // Held in a local: the bodies' stores could otherwise alias the member.
  const float dt = time_step;
  const int32_t count = get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = dynamic_bodies.data();
  const c_vector6* const predicted = solver.predicted_velocity.data();
  const c_vector6* const delta = solver.delta_velocity.data();
  for (int32_t i = 0; i < count; ++i) {
    c_body& b = *bodies[i];
    if (!b.awake) continue;
    const c_vector6& p = predicted[i];
    const c_vector6& d = delta[i];
#if defined(__SSE2__)
    // p + d component by component: entries 0 to 3, then 2 to 5, stored
    // from linear_velocity.x and linear_velocity.z (the angular velocity
    // follows the linear one), and moved by as they are.
    const __m128 low = _mm_add_ps(_mm_loadu_ps(p.data()), _mm_loadu_ps(d.data()));
    const __m128 high = _mm_add_ps(_mm_loadu_ps(p.data() + 2), _mm_loadu_ps(d.data() + 2));
    _mm_storeu_ps(&b.linear_velocity.x, low);
    _mm_storeu_ps(&b.linear_velocity.z, high);
    step_detail::Integrate(b, low, step_detail::Lanes<1, 2, 3, 3>(high), dt);
#else
    b.linear_velocity = {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
    b.angular_velocity = {p[3] + d[3], p[4] + d[4], p[5] + d[5]};
    step_detail::Integrate(b, dt);
#endif
  }
  for (auto& b : kinematic_bodies) {
    if (b->awake) step_detail::Integrate(*b, dt);
  }
}

void c_dynamic_system::solve_positions() {
  if (!(time_step > 0.0f)) return;
  if (contacts.empty() && joints.empty()) return;
  if (!build_rows(true)) return;
  if (contacts.empty() && active_joints.empty()) return;
  iterate_rows(solver, true, position_iterations);
  // The rows' pseudo-velocities move the bodies; their real velocities stay.
  const float dt = time_step;
  const int32_t count = get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = dynamic_bodies.data();
  const c_vector6* const delta = solver.delta_velocity.data();
  for (int32_t i = 0; i < count; ++i) {
    c_body& b = *bodies[i];
    if (!b.awake) continue;
    const c_vector6& d = delta[i];
#if defined(__SSE2__)
    const step_detail::c_lanes6 shift = step_detail::EntryLanes(d);
    step_detail::Integrate(b, shift.linear, shift.angular, dt);
#else
    step_detail::Integrate(b, VECTOR3{d[0], d[1], d[2]}, VECTOR3{d[3], d[4], d[5]}, dt);
#endif
  }
}

}  // namespace zqv::phy
