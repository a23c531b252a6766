// The fast forms of the world step's per-body and per-contact phases:
// predicted velocities, contact rows and integration, worked on whole
// vectors in SIMD lanes (x, y and z in lanes 0 to 2). Every lane does the
// arithmetic of its component alone, and the sums of the dot products run
// in dot6's order, so the results are world_step.cpp's to the bit.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/fast/simd.h"
#include "phy/vector_ops.h"
#include "phy/world_step.h"

namespace zqv::phy::fast {

namespace step_detail {

using namespace simd;
using namespace step_terms;

// Contact rows worked out in SIMD lanes: x, y and z of a vector in lanes 0 to
// 2. Every lane does the arithmetic of its component alone, and the sums of
// the dot products run in the same order as dot6's.

// Lanes 0 to 2 into a vector.
ZQV_PHY_INLINE void StoreVector(VECTOR3& out, f4 v) {
  store2(&out.x, v);
  store1(&out.z, lane<2>(v));
}

// cross(a, b) from a and b turned to (y, z, x) and (z, x, y), which several
// crosses share.
ZQV_PHY_INLINE f4 CrossLanes(f4 a_yzx, f4 a_zxy, f4 b_yzx, f4 b_zxy) {
  return sub(mul(a_yzx, b_zxy), mul(a_zxy, b_yzx));
}

// A velocity: linear part and angular part, lane 3 unused.
struct c_lanes6 {
  f4 linear;
  f4 angular;
};

// The body's own velocity: its angular velocity follows the linear one.
ZQV_PHY_INLINE c_lanes6 OwnLanes(const c_body& b) {
  const float* v = velocity_words(b);
  return {loadu(v), loadu(v + 3)};
}

// An entry of a velocity array, read without going past its end.
ZQV_PHY_INLINE c_lanes6 EntryLanes(const c_vector6& v) {
  return {loadu(v.data()), lanes<1, 2, 3, 3>(loadu(v.data() + 2))};
}

// dot6 of the jacobian (linear, angular) and v.
ZQV_PHY_INLINE float Dot6(f4 linear, f4 angular, const c_lanes6& v) {
  const f4 p = mul(linear, v.linear);
  const f4 q = mul(angular, v.angular);
  float sum = first(p) + first(lane<1>(p));
  sum += first(lane<2>(p));
  sum += first(q);
  sum += first(lane<1>(q));
  sum += first(lane<2>(q));
  return sum;
}

// Two dot6 side by side: lane 0 holds dot6 of (linear1, angular1) and v1,
// lane 1 that of (linear2, angular2) and v2, each summed in dot6's order.
ZQV_PHY_INLINE f4 Dot6Pair(f4 linear1, f4 angular1, const c_lanes6& v1, f4 linear2, f4 angular2, const c_lanes6& v2) {
  const f4 p1 = mul(linear1, v1.linear);
  const f4 p2 = mul(linear2, v2.linear);
  const f4 q1 = mul(angular1, v1.angular);
  const f4 q2 = mul(angular2, v2.angular);
  const f4 p_xy = unpack_low(p1, p2);  // x1 x2 y1 y2
  const f4 q_xy = unpack_low(q1, q2);
  f4 sum = add(p_xy, high_halves(p_xy, p_xy));
  sum = add(sum, unpack_high(p1, p2));
  sum = add(sum, q_xy);
  sum = add(sum, high_halves(q_xy, q_xy));
  return add(sum, unpack_high(q1, q2));
}

ZQV_PHY_INLINE float Lane1(f4 v) { return first(lane<1>(v)); }

// dot(a, b) of two vectors in lanes.

// Writes both jacobians with four stores. Each store also writes the lane
// after its part: the next store covers it, and the last one reaches into
// the row's contact field, which the caller writes afterwards.
ZQV_PHY_INLINE void StoreJacobians(c_constraint_row& row, f4 linear1, f4 angular1, f4 linear2, f4 angular2) {
  float* const j = row_words(row) + row_layout::kJacobian1;
  storeu(j, linear1);
  storeu(j + 3, angular1);
  storeu(j + 6, linear2);
  storeu(j + 9, angular2);
}

// A body's response scales: its inverse mass m on the linear lanes, its
// inverse inertia w on the angular ones.
ZQV_PHY_INLINE void StoreResponseScale(c_body_response_scale& out, float m, float w) {
  const f4 mw = setr(m, w, 0.0f, 0.0f);
  store(out.head, lanes<0, 0, 0, 1>(mw));
  store(out.tail, lanes<1, 1, 2, 2>(mw));
}

// Moves one body over dt by the linear velocity v and the angular velocity
// w, both in lanes 0 to 2 (lane 3 unused): the body's own or any other.
ZQV_PHY_INLINE void Integrate(c_body& b, f4 v, f4 w, float dt) {
  bool moved = false;
  if (dot_rows(v, v) > kRestSpeedSquared) {
    // position + v * dt component by component; the load takes the
    // orientation's x in lane 3, the stores leave it alone.
    const f4 p = add(loadu(&b.position.x), mul(v, set1(dt)));
    StoreVector(b.position, p);
    moved = true;
  }
  if (dot_rows(w, w) > kRestSpeedSquared) {
    const float h = 0.5f * dt;
    // multiply({w, 0}, q) with each lane's four products summed in the
    // Hamilton product's order (a - b as a + -b), then normalize as the
    // quaternion rule does.
    const f4 q = loadu(&b.orientation.x);
    const f4 t0 = mul(zero(), q);
    const f4 t1 = bit_xor(mul(lane<0>(w), lanes<3, 2, 1, 0>(q)), setr(0.0f, -0.0f, 0.0f, -0.0f));
    const f4 t2 = bit_xor(mul(lane<1>(w), lanes<2, 3, 0, 1>(q)), setr(0.0f, 0.0f, -0.0f, -0.0f));
    const f4 t3 = bit_xor(mul(lane<2>(w), lanes<1, 0, 3, 2>(q)), setr(-0.0f, 0.0f, 0.0f, -0.0f));
    const f4 spin = add(add(add(t0, t1), t2), t3);
    const f4 turned = add(q, mul(set1(h), spin));
    const f4 squares = mul(turned, turned);
    const float len =
        std::sqrt(((first(squares) + first(lane<1>(squares))) + first(lane<2>(squares))) + first(lane<3>(squares)));
    if (len <= FLT_EPSILON) {
      b.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
      storeu(&b.orientation.x, div(turned, set1(len)));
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

}  // namespace step_detail

void predict_velocities(c_dynamic_system& world) {
  using namespace step_detail;
  // Held in locals: the stores below could otherwise alias the members.
  const float dt = world.time_step;
  const VECTOR3 gravity_now = world.gravity;
  const float linear_damping_now = world.linear_damping;
  const float angular_damping_now = world.angular_damping;
  const int32_t count = world.get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = world.dynamic_bodies.data();
  c_vector6* const predicted = world.solver.predicted_velocity.data();
  c_body_response_scale* const scales = room_for_scales(world.solver.response_scales, world.dynamic_bodies.size());
  for (int32_t i = 0; i < count; ++i) {
    const c_body& b = *bodies[i];
    VECTOR3 force, torque;
    applied_force(b, force, torque);
    const VECTOR3 g = felt_gravity(b, gravity_now);
    const float inverse_inertia = step_terms::inverse_inertia(b);
    StoreResponseScale(scales[i], b.inverse_mass, inverse_inertia);
    // The same sums component by component, in lanes.
    const f4 v = loadu(&b.linear_velocity.x);
    const f4 w = loadu(&b.angular_velocity.x);
    const f4 acceleration = add(sub(setr(g.x, g.y, g.z, 0.0f), mul(v, set1(linear_damping_now))),
                                mul(setr(force.x, force.y, force.z, 0.0f), set1(b.inverse_mass)));
    const f4 linear = add(v, mul(acceleration, set1(dt)));
    const f4 angular = sub(w, mul(sub(mul(w, set1(angular_damping_now)),
                                      mul(setr(torque.x, torque.y, torque.z, 0.0f), set1(inverse_inertia))),
                                  set1(dt)));
    // Entries 0 to 3, then 2 to 5: neither store leaves the entry.
    float* const p = predicted[i].data();
    storeu(p, linear);
    storeu(p + 2, move_first(lanes<3, 0, 1, 2>(angular), lane<2>(linear)));
  }
}

int32_t build_contact_rows(c_dynamic_system& world, bool position_pass, int32_t first_row) {
  using namespace step_detail;
  c_solver_context& solver = world.solver;
  const c_contact* const records = world.contacts.data();
  const int32_t count = world.get_num_contacts();
  const c_vector6* const predicted = solver.predicted_velocity.data();
  // Stored as its bits: an immediate store, no register held for it
  // across the loop.
  constexpr uint32_t softness_bits = std::bit_cast<uint32_t>(kContactSoftness);
  const auto set_softness = [](c_constraint_row& row) {
    const uint32_t bits = softness_bits;
    std::memcpy(&row.softness, &bits, sizeof(float));
  };

  // Normal rows come first, one per contact in its own block; the velocity
  // pass follows them with a block of every contact's friction rows (and
  // its spin row), written in the same pass over the contacts.
  solver.row_blocks.push_back(first_row);
  const int32_t normal_block = solver.current_block();
  c_constraint_row* normal_row = solver.rows.data() + first_row;
  c_constraint_row* friction_row = normal_row + count;
  int32_t friction_block = normal_block;
  if (!position_pass && world.contact_rows != 0) {
    solver.row_blocks.push_back(first_row + count);
    friction_block = solver.current_block();
  }

  const c_friction_directions& directions = friction_directions();
  // Contacts mostly share their row count and anisotropy: the bound factors
  // of the last pair are kept, from one build to the next. Held in locals
  // while the rows are written (a row's floats could alias the members).
  c_friction_factors& kept = solver.friction_factors;
  float factors[10];
  std::memcpy(factors, kept.bounds, sizeof factors);
  int32_t factors_rows = kept.rows;
  uint32_t factors_anisotropy = kept.anisotropy;
  const float inv_dt = 1.0f / world.time_step;

  // The loop is made once for each pass: the position pass keeps only its
  // normal rows' work.
  const auto fill = [&](auto pass) {
    constexpr bool position_pass = decltype(pass)::value;
    for (int32_t k = 0; k < count; ++k, ++normal_row) {
      const c_contact& c = records[k];
      const c_body* const body1 = c.body1;
      const c_body* const body2 = c.body2;
      const int32_t slot1 = contact_slot(body1);
      const int32_t slot2 = contact_slot(body2);
      // Each body's own velocity; zero without a body.
      const c_lanes6 own1 = body1 != nullptr ? OwnLanes(*body1) : c_lanes6{zero(), zero()};
      const c_lanes6 own2 = body2 != nullptr ? OwnLanes(*body2) : c_lanes6{zero(), zero()};
      const f4 n = load3_padded(c.normal);
      const f4 o1 = load3_padded(c.offset1);
      const f4 o2 = load3_padded(c.offset2);
      const f4 n_yzx = yzx(n), n_zxy = zxy(n);
      const f4 o1_yzx = yzx(o1), o1_zxy = zxy(o1);
      const f4 o2_yzx = yzx(o2), o2_zxy = zxy(o2);
      {
        c_constraint_row& row = *normal_row;
        const float e = c.restitution;
        const f4 linear1 = negate(n);
        const f4 angular1 = CrossLanes(n_yzx, n_zxy, o1_yzx, o1_zxy);  // n x offset1
        const f4 angular2 = CrossLanes(o2_yzx, o2_zxy, n_yzx, n_zxy);  // offset2 x n
        // Restitution aims the relative normal velocity at minus e times its
        // value before the step, measured against the bodies' own velocities.
        // Both bodies' current normal velocities at once (a missing body's
        // lanes are zero and unused): most contacts join two bodies.
        const f4 currents = Dot6Pair(linear1, angular1, own1, n, angular2, own2);
        // The position pass runs on predicted velocities reset_rows left at
        // +0: they are taken as such instead of read.
        const auto predicted_lanes = [&](int32_t slot) {
          return position_pass ? c_lanes6{zero(), zero()} : EntryLanes(predicted[slot]);
        };
        float rhs = 0;
        if (body1 != nullptr) {
          const float current = first(currents);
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
      const float* const cosines = directions.cosine[R];
      const float* const sines = directions.sine[R];
      const float friction = c.friction;
      const uint32_t flags = c.flags;
      const int32_t isotropic = (flags & 4) ? R : 0;
      const int32_t contact_value = c.contact_value;
      // The velocity a friction row's jacobian meets: predicted for a dynamic
      // body, its own for any other; none without a body.
      const c_lanes6 seen1 = slot1 >= 0 ? EntryLanes(predicted[slot1]) : own1;
      const c_lanes6 seen2 = slot2 >= 0 ? EntryLanes(predicted[slot2]) : own2;
      const f4 t1 = load3_padded(c.tangent1);
      const f4 t2 = load3_padded(c.tangent2);
      // The fields every friction row of the contact shares, in the row's
      // order: block to friction, then friction_index (the row's own, stored
      // over it) to body2.
      const f4 shared_head = bits(friction_block, k, contact_value, std::bit_cast<int32_t>(friction));
      const f4 shared_tail = bits(0, isotropic, slot1, slot2);
      for (int32_t f = 0; f < R; ++f, ++friction_row) {
        c_constraint_row& row = *friction_row;
        storeu(row_words(row) + row_layout::kBlock, shared_head);
        storeu(row_words(row) + row_layout::kFrictionIndex, shared_tail);
        row.friction_index = f;
        const f4 d = add(mul(t1, set1(cosines[f])), mul(t2, set1(sines[f])));
        const f4 d_yzx = yzx(d), d_zxy = zxy(d);
        const f4 angular1 = CrossLanes(o1_yzx, o1_zxy, d_yzx, d_zxy);          // offset1 x d
        const f4 angular2 = negate(CrossLanes(o2_yzx, o2_zxy, d_yzx, d_zxy));  // -(offset2 x d)
        const f4 linear2 = negate(d);
        const f4 seen = Dot6Pair(d, angular1, seen1, linear2, angular2, seen2);
        float rhs = (body1 != nullptr ? first(seen) : 0.0f) + (body2 != nullptr ? Lane1(seen) : 0.0f);
        if (flags & 4) rhs += -dot_rows(t2, d) * c.surface_speed;
        StoreJacobians(row, d, angular1, linear2, angular2);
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
    if (factors_rows != kept.rows || factors_anisotropy != kept.anisotropy) {
      std::memcpy(kept.bounds, factors, sizeof factors);
      kept.rows = factors_rows;
      kept.anisotropy = factors_anisotropy;
    }
  }
  return static_cast<int32_t>(friction_row - solver.rows.data());
}

void integrate_velocities(c_dynamic_system& world) {
  using namespace step_detail;
  // Held in a local: the bodies' stores could otherwise alias the member.
  const float dt = world.time_step;
  const int32_t count = world.get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = world.dynamic_bodies.data();
  const c_vector6* const predicted = world.solver.predicted_velocity.data();
  const c_vector6* const delta = world.solver.delta_velocity.data();
  for (int32_t i = 0; i < count; ++i) {
    c_body& b = *bodies[i];
    if (!b.awake) continue;
    const c_vector6& p = predicted[i];
    const c_vector6& d = delta[i];
    // p + d component by component: entries 0 to 3, then 2 to 5, stored
    // as the body's six velocity values, and moved by as they are.
    const f4 low = add(loadu(p.data()), loadu(d.data()));
    const f4 high = add(loadu(p.data() + 2), loadu(d.data() + 2));
    float* const velocity = velocity_words(b);
    storeu(velocity, low);
    storeu(velocity + 2, high);
    Integrate(b, low, lanes<1, 2, 3, 3>(high), dt);
  }
  for (auto& b : world.kinematic_bodies) {
    if (b->awake) Integrate(*b, dt);
  }
}

void integrate_positions(c_dynamic_system& world) {
  using namespace step_detail;
  const float dt = world.time_step;
  const int32_t count = world.get_num_dynamic_bodies();
  const std::unique_ptr<c_body>* const bodies = world.dynamic_bodies.data();
  const c_vector6* const delta = world.solver.delta_velocity.data();
  for (int32_t i = 0; i < count; ++i) {
    c_body& b = *bodies[i];
    if (!b.awake) continue;
    const c_lanes6 shift = EntryLanes(delta[i]);
    Integrate(b, shift.linear, shift.angular, dt);
  }
}

}  // namespace zqv::phy::fast
