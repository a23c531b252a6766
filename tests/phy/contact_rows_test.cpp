// The contacts' rows, checked bit for bit against a plain build of the same
// rule over random contacts: every kind of body pair, friction row count and
// flag, in both passes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/solver.h"
#include "phy/vector_ops.h"

using namespace zqv;

namespace {

using namespace zqv::phy;

c_vector6 Own(const c_body& b) { return make_vector6(b.linear_velocity, b.angular_velocity); }

int32_t Slot(const c_body* b) {
  if (b == nullptr) return -1;
  return b->dynamic ? b->index - 1 : -b->index;
}

// One row per field as the rule gives it; a snapshot of the own velocities
// taken before the pass stands for the bodies.
struct c_reference {
  std::vector<c_constraint_row> rows;
  std::vector<c_vector6> own;  // per body pointer slot, see OwnOf
  const std::vector<c_body*>* bodies = nullptr;

  c_vector6 OwnOf(const c_body* b) const {
    for (size_t i = 0; i < bodies->size(); ++i) {
      if ((*bodies)[i] == b) return own[i];
    }
    ADD_FAILURE() << "unknown body";
    return {};
  }
};

std::vector<c_constraint_row> PlainRows(const c_reference& ref, const std::vector<c_contact>& contacts,
                                        const std::vector<c_vector6>& predicted, float dt, bool position_pass) {
  std::vector<c_constraint_row> rows;
  int32_t friction_count = 0;
  for (const c_contact& c : contacts) friction_count += solver_friction_rows(c);
  const int32_t friction_block = friction_count != 0 ? 1 : 0;
  for (size_t k = 0; k < contacts.size(); ++k) {
    const c_contact& c = contacts[k];
    c_constraint_row row;
    const VECTOR3& n = c.normal;
    const float e = c.restitution;
    row.jacobian1 = make_vector6({-n.x, -n.y, -n.z}, cross(n, c.offset1));
    row.jacobian2 = make_vector6(n, cross(c.offset2, n));
    row.body1 = Slot(c.body1);
    row.body2 = Slot(c.body2);
    float rhs = 0;
    const c_body* bodies[2] = {c.body1, c.body2};
    const int32_t slots[2] = {row.body1, row.body2};
    const c_vector6* jacobians[2] = {&row.jacobian1, &row.jacobian2};
    for (int s = 0; s < 2; ++s) {
      if (bodies[s] == nullptr) continue;
      const float current = dot6(*jacobians[s], ref.OwnOf(bodies[s]));
      if (slots[s] >= 0) {
        rhs += e * current + dot6(*jacobians[s], predicted[slots[s]]);
      } else {
        rhs += (1.0f + e) * current;
      }
    }
    if (position_pass) {
      row.rhs = -(c.depth * (1.0f / dt) + rhs);
      row.lo = 0;
      row.hi = kUnbounded;
    } else {
      row.rhs = rhs;
      row.lo = c.lo;
      row.hi = c.hi;
    }
    row.block = 0;
    row.friction_row = -1;
    row.softness = 0.1f;
    row.restitution = e;
    row.contact = static_cast<int32_t>(k);
    rows.push_back(row);
  }
  if (position_pass) return rows;
  for (size_t k = 0; k < contacts.size(); ++k) {
    const c_contact& c = contacts[k];
    const int32_t R = solver_friction_rows(c);
    const c_vector6 own1 = c.body1 != nullptr ? ref.OwnOf(c.body1) : c_vector6{};
    const c_vector6 own2 = c.body2 != nullptr ? ref.OwnOf(c.body2) : c_vector6{};
    const int32_t slot1 = Slot(c.body1);
    const int32_t slot2 = Slot(c.body2);
    const c_vector6* seen1 = c.body1 == nullptr ? nullptr : (slot1 >= 0 ? &predicted[slot1] : &own1);
    const c_vector6* seen2 = c.body2 == nullptr ? nullptr : (slot2 >= 0 ? &predicted[slot2] : &own2);
    for (int32_t f = 0; f < R; ++f) {
      const double theta = f * 3.1415926535897 / R;
      const float cosine = static_cast<float>(std::cos(theta));
      const float sine = static_cast<float>(std::sin(theta));
      const VECTOR3 d = add(scale(c.tangent1, cosine), scale(c.tangent2, sine));
      c_constraint_row row;
      row.jacobian1 = make_vector6(d, cross(c.offset1, d));
      const VECTOR3 lever2 = cross(c.offset2, d);
      row.jacobian2 = make_vector6({-d.x, -d.y, -d.z}, {-lever2.x, -lever2.y, -lever2.z});
      row.body1 = slot1;
      row.body2 = slot2;
      row.rhs = (seen1 != nullptr ? dot6(row.jacobian1, *seen1) : 0.0f) +
                (seen2 != nullptr ? dot6(row.jacobian2, *seen2) : 0.0f);
      if (c.flags & 4) row.rhs += -dot(c.tangent2, d) * c.surface_speed;
      const float bound = friction_row_bound(R, f, c.anisotropy) * c.friction;
      row.lo = -bound;
      row.hi = bound;
      row.block = friction_block;
      row.friction_row = static_cast<int32_t>(k);
      row.friction = c.friction;
      row.friction_index = f;
      row.isotropic = (c.flags & 4) ? R : 0;
      row.contact_value = c.contact_value;
      row.softness = 0.1f;
      row.contact = static_cast<int32_t>(k);
      rows.push_back(row);
    }
    if (c.flags & 2) {
      c_constraint_row row;
      row.jacobian1 = make_vector6({0, 0, 0}, c.normal);
      row.jacobian2 = make_vector6({0, 0, 0}, {-c.normal.x, -c.normal.y, -c.normal.z});
      row.body1 = slot1;
      row.body2 = slot2;
      row.rhs = (slot1 >= 0 ? dot6(row.jacobian1, predicted[slot1]) : 0.0f) +
                (slot2 >= 0 ? dot6(row.jacobian2, predicted[slot2]) : 0.0f) + c.spin_target;
      row.lo = -c.spin_limit;
      row.hi = c.spin_limit;
      row.block = friction_block;
      row.friction_row = -1;
      row.softness = 0.1f;
      row.contact = static_cast<int32_t>(k);
      rows.push_back(row);
    }
  }
  return rows;
}

bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The fields the row build writes; the solver fills the others.
::testing::AssertionResult SameBuild(const c_constraint_row& got, const c_constraint_row& want) {
  const float got_values[] = {got.rhs, got.softness, got.lo, got.hi, got.friction, got.restitution};
  const float want_values[] = {want.rhs, want.softness, want.lo, want.hi, want.friction, want.restitution};
  for (int i = 0; i < 6; ++i) {
    if (!Same(got_values[i], want_values[i])) {
      return ::testing::AssertionFailure() << "value " << i << ": " << got_values[i] << " vs " << want_values[i];
    }
  }
  for (int i = 0; i < 6; ++i) {
    if (!Same(got.jacobian1[i], want.jacobian1[i]) || !Same(got.jacobian2[i], want.jacobian2[i])) {
      return ::testing::AssertionFailure() << "jacobian entry " << i;
    }
  }
  const int32_t got_ints[] = {got.block,   got.friction_row, got.contact_value, got.friction_index,
                              got.isotropic, got.body1,      got.body2,         got.contact};
  const int32_t want_ints[] = {want.block,   want.friction_row, want.contact_value, want.friction_index,
                               want.isotropic, want.body1,      want.body2,         want.contact};
  for (int i = 0; i < 8; ++i) {
    if (got_ints[i] != want_ints[i]) {
      return ::testing::AssertionFailure() << "field " << i << ": " << got_ints[i] << " vs " << want_ints[i];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ContactRows, MatchThePlainBuildBitForBit) {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const auto vec = [&](float scale) { return VECTOR3{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale}; };
  std::uniform_int_distribution<int> pick(0, 99);

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    c_dynamic_system world;
    world.set_gravity({0, -9.8f, unit(rng) * 5});
    world.set_linear_damping(0.01f);
    std::vector<c_body*> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(world.create_dynamic_body());
    for (int i = 0; i < 3; ++i) bodies.push_back(world.create_body());
    for (c_body* b : bodies) {
      b->linear_velocity = vec(3);
      // A resting body now and then: zero velocities meet the jacobians.
      b->angular_velocity = pick(rng) < 20 ? VECTOR3{0, 0, 0} : vec(2);
      b->position = vec(4);
      b->moved();
    }

    // Several builds in one world: nothing of a build may leak into the next.
    for (int build = 0; build < 3; ++build) {
      SCOPED_TRACE(::testing::Message() << "build " << build);
      const bool position_pass = (round + build) % 3 == 2;
      world.begin_step();
      std::vector<c_contact> contacts;
      const int count = (round + build) % 7;  // none, one, and several
      for (int k = 0; k < count; ++k) {
        c_contact c;
        const auto body = [&]() -> c_body* {
          const int p = pick(rng);
          return p < 10 ? nullptr : bodies[static_cast<size_t>(p % 6)];
        };
        c.body1 = body();
        c.body2 = body();
        c.normal = normalize(vec(1));
        c.offset1 = vec(1);
        c.offset2 = vec(2);
        c.depth = std::fabs(unit(rng)) * 0.1f;
        c.lo = pick(rng) < 50 ? 0.0f : -std::fabs(unit(rng));
        c.hi = pick(rng) < 50 ? kUnbounded : std::fabs(unit(rng)) * 10;
        c.friction = std::fabs(unit(rng));
        c.anisotropy = pick(rng) < 60 ? 1.0f : std::fabs(unit(rng));
        c.restitution = std::fabs(unit(rng)) * 0.5f;
        c.friction_rows = pick(rng) % 13 - 1;
        c.flags = static_cast<uint32_t>(pick(rng) % 8);
        c.spin_target = unit(rng);
        c.spin_limit = std::fabs(unit(rng));
        c.surface_speed = unit(rng) * 2;
        c.contact_value = pick(rng);
        compute_tangent_basis(c.normal, c.tangent1, c.tangent2);
        contacts.push_back(c);
        world.add_contact(c);
      }
      c_reference ref;
      ref.bodies = &bodies;
      for (c_body* b : bodies) ref.own.push_back(Own(*b));

      if (position_pass) {
        world.solve_positions();
      } else {
        world.solve_velocities();
      }
      if (contacts.empty()) continue;
      const std::vector<c_vector6> predicted(world.solver.predicted_velocity.begin(),
                                             world.solver.predicted_velocity.begin() + 3);
      const std::vector<c_constraint_row> want =
          PlainRows(ref, contacts, predicted, world.get_time_step(), position_pass);
      ASSERT_LE(want.size(), world.solver.rows.size());
      for (size_t r = 0; r < want.size(); ++r) EXPECT_TRUE(SameBuild(world.solver.rows[r], want[r])) << "row " << r;
    }
  }
}

}  // namespace
