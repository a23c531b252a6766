// A small table for the physical tests: a world and a handler made through
// a simulation context, kinematic meshes on one body, and balls (radius 1,
// mass 0.07) stepped at the table's substep.
#pragma once

#include <vector>

#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/simulation_context.h"
#include "phy_test_util.h"

namespace phy_test {

using namespace zqv;
using namespace zqv::phy;

inline constexpr uint32_t kBallMaterial = 0;
inline constexpr uint32_t kFieldMaterial = 1;
inline constexpr float kSubstep = 1.0f / 360.0f;

struct BallScene {
  explicit BallScene(const VECTOR3& gravity, c_simulation_context& ctx_in) : ctx(ctx_in) {
    world = ctx.create_world();
    handler = ctx.create_geom_handler();
    world->set_auto_sleep(0);
    world->set_iterations(10, 6);
    world->set_time_step(kSubstep);
    world->set_gravity(gravity);
    ground = world->create_body();
  }
  ~BallScene() {
    ctx.remove_geom_handler(handler);
    ctx.remove_world(world);
  }

  // Friction and restitution of ball against field and of ball against ball.
  void set_surfaces(float field_friction, float field_restitution, float ball_friction, float ball_restitution) {
    handler->set_surface_pair(kBallMaterial, kFieldMaterial, {1, field_friction, 1.0f, field_restitution});
    handler->set_surface_pair(kBallMaterial, kBallMaterial, {1, ball_friction, 1.0f, ball_restitution});
  }

  c_geom_mesh* add_mesh(c_mesh* mesh) {
    mesh->build();
    c_geom_mesh* geom = handler->create_mesh(zqv::util::smartPtr<c_mesh>(mesh), 1, kFieldMaterial);
    geom->collide_mask = 2;
    geom->set_body(ground);
    return geom;
  }

  c_body* add_ball(const VECTOR3& position, const VECTOR3& velocity) {
    c_body* ball = world->create_dynamic_body();
    MakeBall(ball);
    ball->position = position;
    ball->linear_velocity = velocity;
    ball->moved();
    c_geom_sphere* geom = handler->create_sphere(1.0f, 2, kBallMaterial);
    geom->collide_mask = 3;
    geom->set_body(ball);
    balls.push_back(ball);
    return ball;
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) ctx.step_profiled();
  }

  c_simulation_context& ctx;
  c_dynamic_system* world = nullptr;
  c_geom_handler* handler = nullptr;
  c_body* ground = nullptr;
  std::vector<c_body*> balls;
};

// A flat grid of square cells of the given size, front faces up, at height y.
inline c_mesh* MakeFlatGrid(float half, float cell, float y = 0) {
  auto* mesh = new c_mesh();
  const int cells = static_cast<int>(half / cell);
  mesh->make_grid(half, half, cells, cells, {0, y, 0});
  return mesh;
}

}  // namespace phy_test
