// The simulation context: registry, the timed step's phases and options,
// the timings and the monotonic counter.
#include "phy/simulation_context.h"

#include <gtest/gtest.h>

#include <string>

#include "ball_scene.h"

using namespace zqv;

namespace {

using namespace phy_test;

struct CountingCallback : i_detector_callback {
  void on_collide(i_geom*, i_geom*) override { ++collisions; }
  void after_collide() override { ++after; }
  void end_step() override { ++ends; }
  int collisions = 0, after = 0, ends = 0;
};

TEST(SimulationContext, RegistryKeepsOrderAndRemovesOnlyWhatItHolds) {
  c_simulation_context ctx;
  c_dynamic_system* w1 = ctx.create_world();
  c_dynamic_system* w2 = ctx.create_world();
  c_geom_handler* h1 = ctx.create_geom_handler();
  EXPECT_EQ(ctx.get_num_worlds(), 2);
  EXPECT_EQ(ctx.get_num_handlers(), 1);
  EXPECT_EQ(ctx.get_worlds()[0].get(), w1) << "first registered comes first";
  EXPECT_EQ(ctx.get_worlds()[1].get(), w2);
  c_dynamic_system stranger;
  ctx.remove_world(&stranger);
  EXPECT_EQ(ctx.get_num_worlds(), 2);
  ctx.remove_world(w1);
  EXPECT_EQ(ctx.get_num_worlds(), 1);
  EXPECT_EQ(ctx.get_worlds()[0].get(), w2);
  ctx.remove_geom_handler(h1);
  EXPECT_EQ(ctx.get_num_handlers(), 0);
  ctx.step_profiled();  // nothing registered: nothing to step, no crash

  EXPECT_EQ(ctx.get_correction_pass(), 1);
  EXPECT_EQ(ctx.get_step_iterations(), 1);
  ctx.set_scales(2, 3, 4);
  EXPECT_FLOAT_EQ(ctx.scale_b, 3);
  EXPECT_EQ(ctx.get_debug_drawer(), nullptr);
}

// A ball falling freely: each step iteration moves it by one time step.
struct FallingBall {
  explicit FallingBall(c_simulation_context& ctx) : scene({0, -10, 0}, ctx) {
    ball = scene.add_ball({0, 50, 0}, {0, 0, 0});
    scene.handler->detector_callback = callback;
  }
  BallScene scene;
  c_body* ball;
  zqv::util::smartPtr<CountingCallback> callback{new CountingCallback()};
};

TEST(SimulationContext, StepRunsEveryPhaseAndNamesTheTimers) {
  c_simulation_context ctx;
  FallingBall f(ctx);
  ctx.step_profiled();
  EXPECT_EQ(f.callback->after, 1);
  EXPECT_EQ(f.callback->ends, 1);
  EXPECT_NEAR(f.ball->linear_velocity.y, -10 * kSubstep, 1e-6f);

  const char* names[] = {"",        "",        "tr_res",  "tr_upd",  "tr_col", "tr_step",
                         "tr_cres", "tr_cupd", "tr_ccol", "tr_corr", "tr_all", ""};
  for (int i = 0; i < 12; ++i) {
    std::string name = "unset";
    double ms = -1;
    ctx.get_timing(i, name, ms);
    EXPECT_EQ(name, names[i]) << i;
    if (i >= 2 && i <= 10) {
      EXPECT_GE(ms, 0) << i;
    }
    if (i == 11) {
      EXPECT_EQ(ms, 0);
    }
  }
  double all = 0, phase = 0;
  std::string name;
  ctx.get_timing(step_timer_all, name, all);
  ctx.get_timing(step_timer_solve, name, phase);
  EXPECT_GT(all, 0);
  EXPECT_LE(phase, all);
  EXPECT_GT(ctx.timings_ms[step_timer_start], 0) << "the raw start reading";
}

TEST(SimulationContext, TwoIterationsWithoutCorrectionStepTwiceAndEndOnce) {
  c_simulation_context ctx;
  FallingBall f(ctx);
  ctx.set_step_iterations(2);
  ctx.set_correction_pass(0);
  ctx.step_profiled();
  EXPECT_EQ(f.callback->after, 2);
  EXPECT_EQ(f.callback->ends, 1);
  EXPECT_NEAR(f.ball->linear_velocity.y, -2 * 10 * kSubstep, 1e-6f);
  for (int slot : {step_timer_correction_begin, step_timer_correction_update, step_timer_correction_collide,
                   step_timer_correction}) {
    EXPECT_EQ(ctx.timings_ms[slot], 0) << slot;
  }
}

TEST(SimulationContext, NoIterationsStillEndsTheStep) {
  c_simulation_context ctx;
  FallingBall f(ctx);
  ctx.set_step_iterations(0);
  ctx.step_profiled();
  EXPECT_EQ(f.callback->after, 0);
  EXPECT_EQ(f.callback->ends, 1);
  EXPECT_EQ(f.ball->linear_velocity.y, 0);
  EXPECT_EQ(ctx.timings_ms[step_timer_begin], 0);
  EXPECT_GE(ctx.timings_ms[step_timer_all], 0);
}

TEST(MonotonicCounter, SmallStepsBackAreHeldAndLargeOnesAccepted) {
  const int64_t frequency = 10000000;
  int64_t last = 50000000;
  EXPECT_EQ(filter_monotonic_reading(last, last - 100, frequency), 50000000);
  EXPECT_EQ(last, 50000000);
  EXPECT_EQ(filter_monotonic_reading(last, 30000000, frequency), 30000000);
  EXPECT_EQ(last, 30000000);
  EXPECT_EQ(filter_monotonic_reading(last, 30000007, frequency), 30000007);

  c_simulation_context clock;
  const int64_t a = clock.read_monotonic_counter();
  const int64_t b = clock.read_monotonic_counter();
  EXPECT_GE(b, a);
}

}  // namespace
