// The contacts' rows on the fast path against the reference path, bit for
// bit: random contacts of every kind of body pair, friction row count and
// flag, in both passes, built (and finished) by two worlds made alike.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/solver.h"
#include "phy/vector_ops.h"
#include "phy_test_util.h"

namespace {

using namespace zqv::phy;
using phy_test::SameBits;

// A contact between two of the six bodies by position (-1: none).
struct c_contact_plan {
  int body1, body2;
  c_contact record;
};

struct c_world_pair {
  c_dynamic_system worlds[2];  // fast, reference
  std::vector<c_body*> bodies[2];

  c_world_pair() {
    worlds[0].set_fast_path(true);
    worlds[1].set_fast_path(false);
  }
};

TEST(ContactRows, FastPathBuildsTheReferenceRowsBitForBit) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const auto vec = [&](float scale) { return VECTOR3{unit(rng) * scale, unit(rng) * scale, unit(rng) * scale}; };
  std::uniform_int_distribution<int> pick(0, 99);

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    c_world_pair pair;
    const VECTOR3 gravity{0, -9.8f, unit(rng) * 5};
    struct c_motion {
      VECTOR3 linear, angular, position;
    };
    std::vector<c_motion> motions;
    for (int i = 0; i < 6; ++i) {
      // A resting body now and then: zero velocities meet the jacobians.
      const VECTOR3 linear = vec(3);
      const VECTOR3 angular = pick(rng) < 20 ? VECTOR3{0, 0, 0} : vec(2);
      motions.push_back({linear, angular, vec(4)});
    }
    for (int w = 0; w < 2; ++w) {
      c_dynamic_system& world = pair.worlds[w];
      world.set_gravity(gravity);
      world.set_linear_damping(0.01f);
      for (int i = 0; i < 3; ++i) pair.bodies[w].push_back(world.create_dynamic_body());
      for (int i = 0; i < 3; ++i) pair.bodies[w].push_back(world.create_body());
      for (int i = 0; i < 6; ++i) {
        c_body* b = pair.bodies[w][static_cast<size_t>(i)];
        b->linear_velocity = motions[static_cast<size_t>(i)].linear;
        b->angular_velocity = motions[static_cast<size_t>(i)].angular;
        b->position = motions[static_cast<size_t>(i)].position;
        b->moved();
      }
    }

    // Several builds in one world: nothing of a build may leak into the next.
    for (int build = 0; build < 3; ++build) {
      SCOPED_TRACE(::testing::Message() << "build " << build);
      const bool position_pass = (round + build) % 3 == 2;
      std::vector<c_contact_plan> plans;
      const int count = (round + build) % 7;  // none, one, and several
      for (int k = 0; k < count; ++k) {
        c_contact_plan plan;
        const auto body = [&] {
          const int p = pick(rng);
          return p < 10 ? -1 : p % 6;
        };
        plan.body1 = body();
        plan.body2 = body();
        c_contact& c = plan.record;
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
        plans.push_back(plan);
      }
      for (int w = 0; w < 2; ++w) {
        c_dynamic_system& world = pair.worlds[w];
        world.begin_step();
        for (const c_contact_plan& plan : plans) {
          c_contact c = plan.record;
          c.body1 = plan.body1 < 0 ? nullptr : pair.bodies[w][static_cast<size_t>(plan.body1)];
          c.body2 = plan.body2 < 0 ? nullptr : pair.bodies[w][static_cast<size_t>(plan.body2)];
          world.add_contact(c);
        }
        ASSERT_TRUE(world.build_rows(position_pass));
      }
      const c_solver_context& fast = pair.worlds[0].solver;
      const c_solver_context& reference = pair.worlds[1].solver;
      ASSERT_EQ(fast.row_count, reference.row_count);
      EXPECT_EQ(fast.row_blocks, reference.row_blocks);
      ASSERT_TRUE(SameBits(fast.rows.data(), reference.rows.data(), static_cast<size_t>(fast.row_count), "row"));
      ASSERT_TRUE(SameBits(fast.predicted_velocity.data(), reference.predicted_velocity.data(), 3, "body"));
    }
  }
}

}  // namespace
