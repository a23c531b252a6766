// The cached transforms and the integration's turn, checked bit for bit
// against the plain rules over random and awkward poses, on both paths.
#include "phy/body.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/vector_ops.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::SameBits;

TEST(BodyTransform, RebuildMatchesThePlainTransformsBitForBit) {
  std::vector<QUATERNION> turns = {{0, 0, 0, 1},     {-0.0f, 0, -0.0f, 1},     {0, 0, 0, -1}, {1, 0, 0, 0},
                                   {0, -0.0f, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0},  {3, -2, 7, 0.1f}};
  std::vector<VECTOR3> places = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {1, 2, 3}, {-1e6f, 1e-7f, 250}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    QUATERNION q{unit(rng), unit(rng), unit(rng), unit(rng)};
    turns.push_back(i % 2 ? normalize(q) : q);
    places.push_back({unit(rng) * 50, unit(rng) * 50, unit(rng) * 50});
  }
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast path" : "reference path");
    c_dynamic_system world;
    world.set_fast_path(fast);
    c_body& body = *world.create_dynamic_body();
    for (size_t i = 0; i < turns.size(); ++i) {
      for (size_t j = 0; j < places.size(); j += 1 + i % 5) {
        body.orientation = turns[i];
        body.position = places[j];
        body.moved();
        rebuild_transform(body);
        SCOPED_TRACE(::testing::Message() << "pose " << i << ", " << j);
        EXPECT_TRUE(SameBits(body.transform, transform_of(turns[i], places[j]), "transform"));
        EXPECT_TRUE(SameBits(body.inverse_transform, inverse_transform_of(turns[i], places[j]), "inverse"));
        EXPECT_TRUE(body.transform_token == body.state_token);
      }
    }
  }
}

// A free body without forces or damping keeps its velocities through the
// row build, so one step turns it by exactly the plain rule.
TEST(BodyIntegration, TurnMatchesThePlainRuleBitForBit) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast path" : "reference path");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    c_dynamic_system world;
    world.set_fast_path(fast);
    world.set_gravity({0, 0, 0});
    world.set_linear_damping(0);
    world.set_angular_damping(0);
    c_body* body = world.create_dynamic_body();
    for (int i = 0; i < 300; ++i) {
      const float speed = i % 3 == 0 ? 0.02f : 20.0f;  // some turn barely, some fast
      const VECTOR3 w{unit(rng) * speed, unit(rng) * speed, unit(rng) * speed};
      const QUATERNION q = i % 4 == 0 ? QUATERNION{unit(rng), unit(rng), unit(rng), unit(rng)}
                                      : normalize(QUATERNION{unit(rng), unit(rng), unit(rng), unit(rng)});
      body->orientation = q;
      body->angular_velocity = w;
      body->linear_velocity = {0, 0, 0};
      body->moved();
      world.begin_step();
      world.solve_velocities();
      QUATERNION want = q;
      if (dot(w, w) > 0.0001f) {
        const QUATERNION spin = multiply({w.x, w.y, w.z, 0.0f}, q);
        const float h = 0.5f * world.get_time_step();
        want = normalize(QUATERNION{q.x + h * spin.x, q.y + h * spin.y, q.z + h * spin.z, q.w + h * spin.w});
      }
      EXPECT_TRUE(SameBits(body->orientation, want, "orientation")) << "step " << i;
    }
  }
}

}  // namespace
