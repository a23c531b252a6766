// One game step of the physics world (velocity pass and correction pass,
// iterations 10 and 6) for a table-like scene: balls resting on the
// playfield with one contact each, and two motorised flippers with limits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"

using namespace zqv;

namespace {

using namespace zqv::phy;

void BM_GameStep(benchmark::State& state) {
  const int balls = static_cast<int>(state.range(0));
  c_dynamic_system world;
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, -990 * 0.996f, -990 * 0.087f});
  c_body* playfield = world.create_body();

  for (float side : {-1.0f, 1.0f}) {
    c_body* flipper = world.create_dynamic_body();
    flipper->position = {side * 8, 0, 30};
    flipper->moved();
    c_joint_hinge* hinge = world.create_joint_hinge(flipper, playfield);
    hinge->set_anchor(flipper->position);
    hinge->set_axis({0, 1, 0});
    hinge->set_limits_enabled(1);
    hinge->set_lo_limit(-0.5f);
    hinge->set_hi_limit(0.5f);
    hinge->set_motor_enabled(1);
    hinge->set_motor_velocity(side * 30);
    hinge->set_motor_max_force(50);
  }

  std::vector<c_body*> ball_bodies;
  for (int i = 0; i < balls; ++i) {
    c_body* ball = world.create_dynamic_body();
    ball->mass = 0.07f;
    ball->inverse_mass = 1 / 0.07f;
    ball->inertia = 0.028f;
    ball->position = {static_cast<float>(i % 8) * 3 - 10, 1, static_cast<float>(i / 8) * 3};
    ball->linear_velocity = {1, 0, -2};
    ball->moved();
    ball_bodies.push_back(ball);
  }

  c_contact touch;
  touch.body2 = playfield;
  touch.normal = {0, -1, 0};
  touch.friction = 0.2f;
  compute_tangent_basis(touch.normal, touch.tangent1, touch.tangent2);
  touch.offset1 = {0, -1, 0};
  const auto add_contacts = [&] {
    for (c_body* ball : ball_bodies) {
      touch.body1 = ball;
      touch.offset2 = {ball->position.x, 0, ball->position.z};
      touch.depth = std::max(0.0f, 1 - ball->position.y);
      world.add_contact(touch);
    }
  };

  for (auto _ : state) {
    world.begin_step();
    add_contacts();
    world.solve_velocities();
    world.begin_step();
    add_contacts();
    world.solve_positions();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameStep)->Arg(1)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
