// Counts heap allocations during steady steps: the step must reuse its
// storage. Replaces the global allocation functions of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ball_scene.h"
#include "box_scene.h"
#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#include "support/other_new_forms.h"
#pragma GCC diagnostic pop

namespace {

using namespace zqv::phy;

class SteadyStep : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(BothPaths, SteadyStep, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& path) { return path.param ? "fast" : "reference"; });

TEST_P(SteadyStep, AllocatesNothing) {
  g_allocations = 0;
  c_dynamic_system world;
  world.set_fast_path(GetParam());
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, -990, 0});
  c_body* floor = world.create_body();
  c_body* ball = world.create_dynamic_body();
  phy_test::MakeBall(ball);
  ball->position = {0, 1, 0};
  ball->linear_velocity = {5, 0, 0};
  ball->moved();
  c_body* flipper = world.create_dynamic_body();
  flipper->position = {10, 0, 0};
  flipper->moved();
  c_joint_hinge* hinge = world.create_joint_hinge(flipper, floor);
  hinge->set_anchor({10, 0, 0});
  hinge->set_axis({0, 0, 1});
  hinge->set_motor_enabled(1);
  hinge->set_motor_velocity(10);
  hinge->set_motor_max_force(1);
  hinge->set_limits_enabled(1);
  hinge->set_lo_limit(-0.3f);
  hinge->set_hi_limit(0.3f);
  c_body* bob = world.create_dynamic_body();
  bob->position = {-5, -4, 0};
  bob->moved();
  world.create_joint_ball_in_socket(bob, floor)->set_anchor({-5, 0, 0});

  c_contact touch;
  touch.body1 = ball;
  touch.body2 = floor;
  touch.normal = {0, -1, 0};
  touch.offset1 = {0, -1, 0};
  touch.friction = 0.3f;
  touch.flags = 2;
  compute_tangent_basis(touch.normal, touch.tangent1, touch.tangent2);

  const auto step = [&] {
    world.begin_step();
    touch.offset2 = {ball->position.x, 0, ball->position.z};
    touch.depth = std::max(0.0f, 1.0f - ball->position.y);
    world.add_contact(touch);
    world.solve_velocities();
    world.begin_step();
    world.add_contact(touch);
    world.solve_positions();
  };
  for (int i = 0; i < 20; ++i) step();  // storage grows to its working size
  g_counting = true;
  for (int i = 0; i < 100; ++i) step();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GE(world.solver.row_count, 9) << "the correction pass had hinge, ball joint and contact rows";
}

TEST_P(SteadyStep, TimedStepWithBallsOnAMeshAllocatesNothing) {
  g_allocations = 0;
  c_simulation_context ctx;
  ctx.set_fast_path(GetParam());
  phy_test::BallScene scene({0, -990, 0}, ctx);
  scene.set_surfaces(0.3f, 0.4f, 0.1f, 0.9f);
  scene.add_mesh(phy_test::MakeFlatGrid(20, 0.5f));
  scene.add_ball({0.3f, 1, 0.1f}, {10, 0, 5});
  scene.add_ball({2.4f, 1, 0.1f}, {-10, 0, 5});
  scene.add_ball({-5, 1, -5}, {0, 0, 0});
  scene.step(200);  // storage grows to its working size
  g_counting = true;
  scene.step(200);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GE(scene.world->get_num_contacts(), 1);
}

struct c_hit_counter : i_detector_callback {
  void on_collide(i_geom*, i_geom*) override { ++count; }
  int count = 0;
};

TEST_P(SteadyStep, TimedStepWithBoxesAllocatesNothing) {
  g_allocations = 0;
  c_simulation_context ctx;
  ctx.set_fast_path(GetParam());
  phy_test::BoxScene scene({0, -990, 0}, ctx);
  scene.set_surfaces(0.4f, 0.0f, 0.4f, 0.0f);
  scene.add_plane();
  scene.add_fixed_box({1, 1, 1}, {10, 1, 0});
  scene.add_box({1, 0.5f, 1}, {0, 0.5f, 0});                                          // on the plane
  scene.add_box({1, 0.5f, 1}, {10.1f, 2.5f, 0}, phy_test::AxisAngle({0, 1, 0}, 30));  // on the box
  scene.add_ball({0, 2, 0}, {0, 0, 0});                                               // on a box
  // A box on a mesh; on still bodies, two crossing meshes and a capsule
  // across one of them.
  scene.add_mesh(phy_test::MakeFlatGrid(4, 2))->set_offset_position({30, 0.5f, 0});  // over the plane
  scene.add_box({1, 0.5f, 1}, {30.2f, 1, 0.1f});
  const auto still = [&](i_geom_placeable* geom) {
    geom->collide_mask = 4;
    geom->set_body(scene.world->create_body());
  };
  auto* lower = new c_mesh();
  lower->make_triangle({-2, 0, -2}, {-2, 0, 2}, {2, 0, -2});
  lower->build();
  auto* upper = new c_mesh();
  upper->make_triangle({-0.8f, -0.1f, -0.5f}, {-0.2f, -0.1f, -0.5f}, {-0.5f, 0.215f, -0.5f});
  upper->build();
  still(scene.handler->create_mesh(zqv::util::smartPtr<c_mesh>(lower), 4, 0));
  still(scene.handler->create_mesh(zqv::util::smartPtr<c_mesh>(upper), 4, 0));
  c_geom_lss* capsule = scene.handler->create_lss(1, 0.2f, 4, 0);
  capsule->type |= kGeomReportFlag;
  still(capsule);
  capsule->get_body()->position = {-1, 0, -1};
  capsule->get_body()->moved();
  zqv::util::smartPtr<c_hit_counter> hits(new c_hit_counter());
  scene.handler->detector_callback = hits;
  scene.step(200);  // storage grows to its working size
  g_counting = true;
  scene.step(200);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // The steady steps ran each of the box and mesh tests: box on plane, on
  // box and on mesh, ball on box, mesh on mesh, capsule across a mesh.
  int kinds[16][16] = {};
  for (int32_t k = 0; k < scene.world->get_num_contacts(); ++k) {
    const c_contact& c = scene.world->get_contact(k);
    ++kinds[geom_kind_of(c.geom1->type)][geom_kind_of(c.geom2->type)];
  }
  EXPECT_GE(kinds[geom_kind_box][geom_kind_plane], 3);
  EXPECT_GE(kinds[geom_kind_box][geom_kind_box], 3);
  EXPECT_EQ(kinds[geom_kind_box][geom_kind_sphere], 1);
  EXPECT_GE(kinds[geom_kind_box][geom_kind_mesh], 3);
  EXPECT_EQ(kinds[geom_kind_mesh][geom_kind_mesh], 1);
  EXPECT_EQ(hits->count, 4 * 200) << "the capsule across the mesh: twice a step";
}

}  // namespace
