#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"
#include "phy/solver.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::MakeBall;
using phy_test::Near;
using phy_test::SameBits;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;

// One game step: velocity pass, then the correction pass.
void GameStep(c_dynamic_system& world) {
  world.begin_step();
  world.solve_velocities();
  world.begin_step();
  world.solve_positions();
}

VECTOR3 AnchorGap(i_joint& j) {
  return sub(add(j.body1->position, j.get_anchor1_offset()), add(j.body2->position, j.get_anchor2_offset()));
}

void Turn(c_body* body, const VECTOR3& axis, float degrees) {
  body->orientation = multiply(AxisAngle(axis, degrees), body->orientation);
  body->moved();
}

// Turns the body about a world point.
void TurnAbout(c_body* body, const VECTOR3& pivot, const VECTOR3& axis, float degrees) {
  const QUATERNION q = AxisAngle(axis, degrees);
  body->position = add(pivot, rotate(q, sub(body->position, pivot)));
  body->orientation = multiply(q, body->orientation);
  body->moved();
}

// Row build by hand: a context sized for the world's dynamic bodies, the
// joints' block started, predicted velocities as given.
struct RowBench {
  explicit RowBench(c_dynamic_system& world, int32_t rows = 16) {
    reset_rows(context, rows, world.get_num_dynamic_bodies());
    context.row_blocks.push_back(0);
    context.step_length = kStep;
  }
  c_solver_context context;
};

// --- the row writer ---

// The writer's rows against the rule written plainly, bit for bit: every
// pairing of dynamic, kinematic and missing bodies, both kinematic uses and
// both passes.
TEST(RowWriter, MatchesThePlainRule) {
  c_dynamic_system world;
  c_body* d1 = world.create_dynamic_body();
  c_body* d2 = world.create_dynamic_body();
  c_body* k1 = world.create_body();
  c_body* k2 = world.create_body();
  c_body* candidates[] = {d1, d2, k1, k2, nullptr};
  float seed = 0.37f;
  const auto next = [&] {
    seed = std::fmod(seed * 7.31f + 0.113f, 2.0f);
    return seed - 1.0f;
  };
  for (c_body* b : {d1, d2, k1, k2}) {
    b->linear_velocity = {next(), next(), next()};
    b->angular_velocity = {next(), next(), next()};
  }
  const auto plain_slot = [](const c_body* b, c_joint_row_writer::kinematic_use use) {
    if (b == nullptr) return -1;
    if (b->dynamic) return b->index - 1;
    return use == c_joint_row_writer::kinematic_by_index ? -b->index : -1;
  };
  for (c_body* b1 : candidates) {
    for (c_body* b2 : candidates) {
      for (uint8_t position_pass : {0, 1}) {
        RowBench bench(world, 2);
        for (c_vector6& v : bench.context.predicted_velocity) {
          for (float& x : v) x = next();
        }
        c_joint_row_writer w(&bench.context, position_pass, 0, b1, b2);
        for (auto use : {c_joint_row_writer::kinematic_by_index, c_joint_row_writer::kinematic_left_out}) {
          const VECTOR3 l1{next(), next(), 0.0f}, a1{-0.0f, next(), next()};
          const VECTOR3 l2{next(), -0.0f, next()}, a2{next(), next(), 0.0f};
          const float target = next();
          const c_constraint_row& row = w.add(use, l1, a1, l2, a2, 0.25f, -1.0f, 2.0f, 0.01f, target);

          c_constraint_row want;
          want.body1 = plain_slot(b1, use);
          want.body2 = plain_slot(b2, use);
          want.jacobian1 = make_vector6(l1, a1);
          want.jacobian2 = make_vector6(l2, a2);
          want.softness = 0.01f;
          want.lo = -1.0f;
          want.hi = 2.0f;
          want.block = 0;
          const auto term = [&](const c_body* b, int32_t slot, const c_vector6& j) {
            if (slot >= 0) return dot6(j, bench.context.predicted_velocity[slot]);
            if (b == nullptr || b->dynamic || use != c_joint_row_writer::kinematic_by_index) return 0.0f;
            return dot6(j, make_vector6(b->linear_velocity, b->angular_velocity));
          };
          want.rhs = position_pass
                         ? 0.25f
                         : term(b1, want.body1, want.jacobian1) + term(b2, want.body2, want.jacobian2) - target;
          EXPECT_TRUE(SameBits(row, want, "row")) << "bodies " << (b1 ? b1->index : 0) << ", " << (b2 ? b2->index : 0)
                                                  << " pass " << int(position_pass) << " use " << int(use);
        }
        EXPECT_EQ(w.written(), 2);
      }
    }
  }
}

// --- the joint base ---

class JointBase : public ::testing::Test {
 protected:
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_body* fixed = world.create_body();
};

TEST_F(JointBase, NewJointTakesTheWorldsSleeping) {
  world.set_auto_sleep_params(2.0f, 0.5f, 0.5f);
  world.set_auto_sleep(0);
  c_joint_hinge* joint = world.create_joint_hinge(a, fixed);
  EXPECT_EQ(joint->get_auto_sleep(), 0);
  EXPECT_FLOAT_EQ(joint->sleep_timer, 2.0f);
  EXPECT_EQ(joint->world, &world);
  EXPECT_EQ(joint->body1, a);
  EXPECT_EQ(joint->body2, fixed);
  EXPECT_EQ(world.joint_rows, 5);
  EXPECT_FALSE(joint->update_sleep_timer(1.0f)) << "automatic sleeping off: no effect";
  EXPECT_FLOAT_EQ(joint->sleep_timer, 2.0f);
}

TEST_F(JointBase, SleepTimerTestsForRestOnlyWhenItRunsOut) {
  c_joint_ball_in_socket* joint = world.create_joint_ball_in_socket(a, b);
  a->linear_velocity = {0.1f, 0, 0};
  joint->sleep_timer = 0.05f;
  EXPECT_FALSE(joint->update_sleep_timer(0.02f));
  EXPECT_FALSE(joint->update_sleep_timer(0.02f));
  EXPECT_TRUE(joint->update_sleep_timer(0.02f)) << "the third call reaches 0 and finds both at rest";
  EXPECT_EQ(joint->sleep_timer, 0.0f);
  EXPECT_EQ(a->awake, 0);
  EXPECT_EQ(b->awake, 0);
  EXPECT_TRUE(Near(a->linear_velocity, {0, 0, 0}, 0));
  EXPECT_FALSE(joint->is_awake());
}

TEST_F(JointBase, FailedRestTestRestartsTheFullPeriod) {
  struct Case {
    VECTOR3 v, w;
    int32_t contacts;
  };
  const Case cases[] = {{{1.5f, 0, 0}, {0, 0, 0}, 0}, {{0, 0, 0}, {0, 0.2f, 0}, 0}, {{0, 0, 0}, {0, 0, 0}, 1}};
  for (const Case& c : cases) {
    c_joint_ball_in_socket joint(&world);
    joint.body1 = a;
    joint.body2 = fixed;
    a->linear_velocity = c.v;
    a->angular_velocity = c.w;
    a->contact_count = c.contacts;
    joint.sleep_timer = 0;
    EXPECT_FALSE(joint.update_sleep_timer(0.02f));
    EXPECT_FLOAT_EQ(joint.sleep_timer, world.sleep_time);
    EXPECT_EQ(a->awake, 1);
  }
}

TEST_F(JointBase, KinematicBodyKeepsMovingWhenTheJointSleeps) {
  c_joint_ball_in_socket* joint = world.create_joint_ball_in_socket(a, fixed);
  fixed->linear_velocity = {3, 0, 0};
  joint->sleep_timer = 0;
  EXPECT_TRUE(joint->update_sleep_timer(0.02f));
  EXPECT_EQ(a->awake, 0);
  EXPECT_EQ(fixed->awake, 1);
  EXPECT_TRUE(Near(fixed->linear_velocity, {3, 0, 0}, 0));
}

TEST_F(JointBase, DisableEnableAndFlags) {
  c_joint_slider* joint = world.create_joint_slider(a, fixed);
  a->linear_velocity = {1, 2, 3};
  joint->disable();
  EXPECT_FALSE(joint->is_awake());
  EXPECT_EQ(a->awake, 0);
  EXPECT_EQ(a->sleep_timer, 0.0f);
  EXPECT_TRUE(Near(a->linear_velocity, {0, 0, 0}, 0));
  joint->enable();
  EXPECT_TRUE(joint->is_awake());
  EXPECT_EQ(a->awake, 1);
  joint->set_rest_flag(1);
  EXPECT_EQ(a->at_rest, 1);
  EXPECT_EQ(fixed->at_rest, 0) << "only dynamic bodies";
  joint->sleep_timer = 0;
  a->awake = 0;
  joint->set_auto_sleep(0);
  EXPECT_FLOAT_EQ(joint->sleep_timer, world.sleep_time);
  EXPECT_EQ(a->awake, 1);
  EXPECT_FALSE(joint->get_extra_flag());
}

TEST_F(JointBase, AnchorOffsetsFollowAStaleTransform) {
  c_joint_fixed* joint = world.create_joint_fixed(a, b);
  joint->set_anchor({1, 0, 0});
  a->orientation = AxisAngle({0, 0, 1}, 90);
  a->position = {5, 0, 0};
  a->moved();
  EXPECT_TRUE(Near(joint->get_anchor1_offset(), {0, 1, 0}));
  EXPECT_TRUE(a->transform_token == a->state_token) << "the cached transform was refreshed";
  c_joint_fixed loose(&world);
  EXPECT_TRUE(Near(loose.get_anchor1_offset(), {0, 0, 0}, 0));
  loose.set_anchor({1, 1, 1});  // no bodies: nothing happens
  EXPECT_TRUE(Near(loose.anchor1, {0, 0, 0}, 0));
}

// --- hinge ---

class HingeRows : public ::testing::Test {
 protected:
  void SetUp() override {
    a->position = {1, 2, 0};
    a->orientation = AxisAngle({1, 1, 0}, 30);
    a->moved();
    b->position = {3, 2, 0};
    b->orientation = AxisAngle({0, 1, 1}, -50);
    b->moved();
    hinge = world.create_joint_hinge(a, b);
    hinge->set_anchor({2, 2, 0});
    hinge->set_axis({0, 0, 1});
  }
  float Angle() {
    hinge->update_limits();
    return hinge->angle;
  }
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_joint_hinge* hinge = nullptr;
};

TEST_F(HingeRows, AngleFollowsTheRightHandRule) {
  EXPECT_NEAR(Angle(), 0.0f, 1e-6f) << "angle 0 at set_anchor whatever the orientations";
  Turn(b, {0, 0, 1}, 30);
  EXPECT_NEAR(Angle(), 30 * kPi / 180, 1e-4f);
  Turn(b, {0, 0, 1}, -30);
  Turn(a, {0, 0, 1}, 30);
  EXPECT_NEAR(Angle(), -30 * kPi / 180, 1e-4f);
  Turn(a, {0, 0, 1}, -30);
  Turn(b, {0, 0, 1}, 200);
  EXPECT_NEAR(Angle(), 200 * kPi / 180, 1e-4f) << "beyond pi the angle keeps growing";
}

TEST_F(HingeRows, LimitFlagsAndRowCounts) {
  TurnAbout(b, {2, 2, 0}, {0, 0, 1}, 10);
  hinge->set_lo_limit(-0.5f);
  hinge->set_hi_limit(0.1f);
  EXPECT_FALSE(hinge->update_limits()) << "limits off";
  EXPECT_EQ(hinge->at_hi_limit, 1);
  EXPECT_NEAR(hinge->limit_error, 10 * kPi / 180 - 0.1f, 1e-5f);
  EXPECT_EQ(hinge->get_num_limit_rows(), 0);
  EXPECT_FALSE(hinge->is_at_limit());

  hinge->set_limits_enabled(1);
  const float angle = Angle();
  hinge->set_lo_limit(angle);
  hinge->set_hi_limit(angle);
  EXPECT_TRUE(hinge->update_limits());
  EXPECT_EQ(hinge->get_num_limit_rows(), 2);
  EXPECT_EQ(hinge->limit_error, 0.0f);

  hinge->set_motor_enabled(1);
  RowBench bench(world);
  EXPECT_EQ(hinge->fill_rows(0, 0, &bench.context), 8);
  const auto& rows = bench.context.rows;
  EXPECT_EQ(rows[5].lo, -hinge->motor_max_force * kStep);
  EXPECT_EQ(rows[6].lo, 0.0f) << "lower limit after the motor";
  EXPECT_EQ(rows[6].jacobian2[5], hinge->world_axis.z);
  EXPECT_EQ(rows[7].jacobian2[5], -hinge->world_axis.z) << "upper limit last, reversed";
  EXPECT_EQ(hinge->fill_rows(1, 0, &bench.context), 7) << "no motor row in the position pass";
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(rows[r].softness, 0.01f);
    EXPECT_NEAR(rows[r].rhs, 0.0f, 1e-3f) << "nothing to correct at the anchored pose, row " << r;
  }
}

TEST_F(HingeRows, PositionErrorTerms) {
  b->position = add(b->position, {0, 0.01f, 0});
  b->moved();
  RowBench bench(world);
  hinge->update_limits();
  hinge->fill_rows(1, 0, &bench.context);
  const auto& rows = bench.context.rows;
  EXPECT_NEAR(rows[1].rhs, 0.99f * 0.01f / kStep, 1e-3f) << "error signed like the relative velocity";
  EXPECT_NEAR(rows[0].rhs, 0.0f, 1e-3f);
  EXPECT_EQ(rows[0].body1, 0);
  EXPECT_EQ(rows[0].body2, 1);
}

TEST(Hinge, KinematicSecondBody) {
  c_dynamic_system world;
  world.create_body();
  c_body* flipper = world.create_dynamic_body();
  c_body* base = world.create_body();  // kinematic index 2
  base->angular_velocity = {0, 0, 2};
  c_joint_hinge* hinge = world.create_joint_hinge(flipper, base);
  hinge->set_anchor({0, 0, 0});
  hinge->set_axis({0, 0, 1});
  hinge->set_motor_enabled(1);
  hinge->set_motor_velocity(5);
  hinge->set_limits_enabled(1);
  ASSERT_TRUE(hinge->update_limits());  // limits 0 and 0
  RowBench bench(world);
  ASSERT_EQ(hinge->fill_rows(0, 0, &bench.context), 8);
  const auto& rows = bench.context.rows;
  for (int r = 0; r < 6; ++r) EXPECT_EQ(rows[r].body2, -2) << r;
  EXPECT_NEAR(rows[5].rhs, 2.0f - 5.0f, 1e-6f) << "the base's own spin minus the target";
  for (int r = 6; r < 8; ++r) {
    EXPECT_EQ(rows[r].body2, -1) << r;
    EXPECT_EQ(rows[r].rhs, 0.0f) << "limit rows leave the kinematic velocity out";
  }
}

TEST(Hinge, AxisFrames) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_body();
  c_joint_hinge* hinge = world.create_joint_hinge(a, b);
  hinge->set_axis({0, 0, 1});
  EXPECT_TRUE(Near(hinge->perp_u1, {1, 0, 0}));
  EXPECT_TRUE(Near(hinge->perp_v1, {0, 1, 0}));
  hinge->set_axis({0, 0, 0});
  EXPECT_TRUE(Near(hinge->axis1, {1, 0, 0}));
  a->orientation = AxisAngle({0, 1, 0}, 90);
  a->moved();
  hinge->set_axis({0, 0, 1});
  EXPECT_TRUE(Near(hinge->axis1, {-1, 0, 0})) << "in body1's frame";
  EXPECT_TRUE(Near(hinge->axis2, {0, 0, 1}));
}

// The hinge's preparation written plainly, with atan2 called afresh: what
// the angle's memo must give back whatever poses it met before.
struct PlainHinge {
  float angle, limit_error;
  uint8_t at_lo, at_hi;
  VECTOR3 world_axis;
};

PlainHinge PlainUpdateLimits(const c_joint_hinge& h) {
  PlainHinge out{};
  const c_matrix34& t1 = h.body1->transform;
  const c_matrix34& t2 = h.body2->transform;
  out.world_axis = scale(add(rotate_by(t1, h.axis1), rotate_by(t2, h.axis2)), 0.5f);
  const QUATERNION d = multiply(multiply(h.reference, h.body1->orientation), conjugate(h.body2->orientation));
  const VECTOR3 turn{d.x, d.y, d.z};
  const float m = length(turn);
  const float sigma = dot(out.world_axis, turn) < 0.0f ? -1.0f : 1.0f;
  out.angle = -2.0f * static_cast<float>(std::atan2(static_cast<double>(sigma * m), static_cast<double>(d.w)));
  if (h.lo_limit >= out.angle) {
    out.at_lo = 1;
    out.limit_error = h.lo_limit - out.angle;
  }
  if (h.hi_limit <= out.angle) {
    out.at_hi = 1;
    out.limit_error = out.angle - h.hi_limit;
  }
  return out;
}

// Random poses, velocities and settings over every pairing of dynamic and
// kinematic bodies: the hinge's preparation and rows on the fast path match
// the reference path's bit for bit, in both passes.
TEST(Hinge, FastPathMatchesTheReference) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;  // [-1, 1)
  };
  const auto vec = [&](float s) { return VECTOR3{s * next(), s * next(), s * next()}; };
  const auto turn = [&] { return normalize(QUATERNION{next(), next(), next(), next()}); };
  for (int pairing = 0; pairing < 4; ++pairing) {
    for (int trial = 0; trial < 60; ++trial) {
      c_dynamic_system world;
      world.create_body();  // kinematic bodies start at index 2
      world.create_dynamic_body();
      // dynamic and dynamic, dynamic and kinematic, kinematic and dynamic, both kinematic
      c_body* b1 = pairing >= 2 ? world.create_body() : world.create_dynamic_body();
      c_body* b2 = pairing % 2 == 1 ? world.create_body() : world.create_dynamic_body();
      for (c_body* b : {b1, b2}) {
        b->position = vec(5);
        b->orientation = turn();
        b->linear_velocity = vec(3);
        b->angular_velocity = vec(3);
        b->moved();
      }
      c_joint_hinge* hinge = world.create_joint_hinge(b1, b2);
      hinge->set_anchor(vec(4));
      hinge->set_axis(vec(1));
      // Then the bodies drift apart and tilt, so every error term is alive.
      for (c_body* b : {b1, b2}) {
        b->position = add(b->position, vec(0.2f));
        b->orientation = normalize(multiply(turn(), b->orientation));
        b->orientation = normalize(
            QUATERNION{b->orientation.x + 0.1f * next(), b->orientation.y, b->orientation.z, b->orientation.w});
        b->moved();
      }
      hinge->set_limits_enabled(trial % 3 != 0);
      hinge->set_lo_limit(next() * 2);
      hinge->set_hi_limit(next() * 2);
      hinge->set_motor_enabled(trial % 2);
      hinge->set_motor_max_force(100 * next());
      hinge->set_motor_velocity(10 * next());

      // The preparation on each path: the axis, the angle and the limits.
      struct c_preparation {
        bool active;
        VECTOR3 world_axis;
        float angle, limit_error;
        uint8_t at_lo, at_hi;
        int32_t rows, limit_rows, motor_rows;
      } prepared[2];
      for (int path = 0; path < 2; ++path) {
        world.set_fast_path(path == 0);
        c_preparation& p = prepared[path];
        p.active = hinge->update_limits();
        p.world_axis = hinge->world_axis;
        p.angle = hinge->angle;
        p.limit_error = hinge->limit_error;
        p.at_lo = hinge->at_lo_limit;
        p.at_hi = hinge->at_hi_limit;
        // The preparation's counts, added to what is there.
        p.rows = 1, p.limit_rows = 2, p.motor_rows = 3;
        hinge->count_rows(p.rows, p.limit_rows, p.motor_rows);
      }
      const c_preparation& fast = prepared[0];
      const c_preparation& reference = prepared[1];
      ASSERT_EQ(fast.active, reference.active);
      ASSERT_TRUE(SameBits(fast.world_axis, reference.world_axis, "world axis"));
      ASSERT_TRUE(SameBits(fast.angle, reference.angle, "angle"));
      ASSERT_EQ(fast.at_lo, reference.at_lo);
      ASSERT_EQ(fast.at_hi, reference.at_hi);
      if (reference.at_lo || reference.at_hi) {
        ASSERT_TRUE(SameBits(fast.limit_error, reference.limit_error, "limit error"));
      }
      ASSERT_EQ(fast.rows, 1 + 5);
      ASSERT_EQ(fast.limit_rows, reference.limit_rows);
      ASSERT_EQ(fast.motor_rows, 3 + hinge->motor_enabled);

      for (uint8_t position_pass : {0, 1}) {
        RowBench benches[2] = {RowBench(world, 12), RowBench(world, 12)};
        const float dt = 0.003f + 0.01f * (next() + 1);
        for (size_t i = 0; i < benches[0].context.predicted_velocity.size(); ++i) {
          for (float& x : benches[0].context.predicted_velocity[i]) x = 4 * next();
          benches[1].context.predicted_velocity[i] = benches[0].context.predicted_velocity[i];
        }
        int32_t written[2];
        for (int path = 0; path < 2; ++path) {
          // Each path's rows follow its own preparation.
          world.set_fast_path(path == 0);
          hinge->update_limits();
          c_solver_context& context = benches[path].context;
          context.fast_path = path == 0;
          context.step_length = dt;
          written[path] = hinge->fill_rows(position_pass, 2, &context);
        }
        ASSERT_EQ(written[0], written[1]);
        ASSERT_TRUE(SameBits(benches[0].context.rows.data(), benches[1].context.rows.data(), 12, "row"))
            << "pairing " << pairing << " trial " << trial << " pass " << int(position_pass);
      }
    }
  }
}

// The memo against atan2 itself, bit for bit, over pairs drawn from a small
// pool (so pairs come back at every distance, alternating ones included).
// The pool holds signed zeros, infinities, a NaN and subnormals, and pairs
// that differ from another in one argument only: by one ulp, by its sign, or
// by trading places.
TEST(Atan2Memo, MatchesTheLibraryCall) {
  const float special[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-40f, -1e-40f, 1.0f, -1.0f};
  uint32_t state = 777;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const auto value = [&] {
    const uint32_t pick = next();
    return pick % 4 == 0 ? special[pick / 4 % std::size(special)] : static_cast<float>(pick % 20001) / 1000.0f - 10.0f;
  };
  std::vector<std::pair<float, float>> pool;
  for (int i = 0; i < 4; ++i) {
    const float y = value(), x = value();
    for (const auto& pair :
         {std::pair{y, x}, std::pair{y, std::nextafter(x, INFINITY)}, std::pair{std::nextafter(y, -INFINITY), x},
          std::pair{-y, x}, std::pair{y, -x}, std::pair{x, y}}) {
      pool.push_back(pair);
    }
  }
  c_atan2_memo memo;
  for (int k = 0; k < 20000; ++k) {
    // Runs of two alternating pairs, broken by others now and then.
    const uint32_t pick = next();
    const size_t run = k / 64 % (pool.size() - 1);
    const auto& [y, x] = pool[pick % 8 < 6 ? run + k % 2 : pick / 8 % pool.size()];
    const float want = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    const float got = memo(y, x);
    ASSERT_TRUE(SameBits(got, want, "atan2")) << "call " << k << ": atan2(" << y << ", " << x << ")";
  }
}

// A hinge whose bodies come back to poses met before (one, two or more
// preparations back) finds the angle of the plain rule every time.
TEST(Hinge, PosesMetAgainGiveThePlainAngle) {
  c_dynamic_system world;
  c_body* flipper = world.create_dynamic_body();
  c_body* base = world.create_body();
  c_joint_hinge* hinge = world.create_joint_hinge(flipper, base);
  hinge->set_anchor({0, 0, 0});
  hinge->set_axis({0, 0, 1});
  const QUATERNION poses[] = {AxisAngle({0, 0, 1}, 20), AxisAngle({0, 0, 1}, 20.001f), AxisAngle({0, 0, 1}, -35),
                              AxisAngle({0, 1, 1}, 3)};
  const int order[] = {0, 1, 0, 1, 0, 2, 0, 2, 1, 3, 1, 3, 3, 0, 0, 2, 1, 0};
  for (int pose : order) {
    flipper->orientation = poses[pose];
    flipper->moved();
    hinge->update_limits();
    const PlainHinge want = PlainUpdateLimits(*hinge);
    ASSERT_TRUE(SameBits(hinge->angle, want.angle, "angle")) << "pose " << pose;
  }
}

// A flipper turning about its own centre, hinged to the fixed world.
class Flipper : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep_params(2.0f, 0.5f, 0.5f);
    world.set_auto_sleep(0);
    world.set_iterations(10, 6);
    world.set_gravity({0, -990, 0});
    flipper->mass = 0.5f;
    flipper->inverse_mass = 2.0f;
    flipper->inertia = 0.01f;
    hinge = world.create_joint_hinge(flipper, base);
    hinge->set_anchor({0, 0, 0});
    hinge->set_axis({0, 0, 1});
    hinge->set_motor_enabled(1);
  }
  // Rate of the hinge angle: body2 is still, so minus the flipper's spin.
  float AngleRate() const { return -dot(flipper->angular_velocity, {0, 0, 1}); }

  c_dynamic_system world;
  c_body* flipper = world.create_dynamic_body();
  c_body* base = world.create_body();
  c_joint_hinge* hinge = nullptr;
};

TEST_F(Flipper, MotorReachesItsTargetUnderTheTorqueCap) {
  const float target = 20;
  const float torque = 1;
  hinge->set_motor_velocity(target);
  hinge->set_motor_max_force(torque);
  const float most_per_step = torque * kStep / flipper->inertia;
  float last = 0;
  for (int i = 0; i < 40; ++i) {
    GameStep(world);
    const float rate = AngleRate();
    EXPECT_LE(rate - last, most_per_step * 1.001f) << "step " << i;
    EXPECT_GE(rate, last - 1e-3f) << "step " << i;
    last = rate;
  }
  EXPECT_NEAR(last, target, 0.01f * target);
  EXPECT_LT(length(AnchorGap(*hinge)), 1e-4f);
}

TEST_F(Flipper, StopsAtItsLimitWithinOneStep) {
  const float target = 20;
  hinge->set_motor_velocity(target);
  hinge->set_motor_max_force(10);
  hinge->set_limits_enabled(1);
  hinge->set_lo_limit(-0.2f);
  hinge->set_hi_limit(0.9f);
  const float step_travel = target * kStep;
  int reached = -1;
  for (int i = 0; i < 60; ++i) {
    GameStep(world);
    hinge->update_limits();
    const float angle = hinge->angle;
    EXPECT_LE(angle - hinge->hi_limit, 0.01f * step_travel) << "step " << i;
    if (reached < 0 && angle >= hinge->hi_limit - 0.01f * step_travel) reached = i;
    if (reached >= 0 && i > reached) {
      EXPECT_LT(std::fabs(AngleRate()), 0.01f * target) << "still turning at step " << i;
      EXPECT_GT(angle, hinge->hi_limit - 0.01f * step_travel) << "bounced off at step " << i;
    }
  }
  EXPECT_GE(reached, 0) << "the flipper never reached its limit";
}

// --- ball-in-socket ---

TEST(BallJoint, RowCountsAndFriction) {
  c_dynamic_system world;
  world.create_body();
  c_body* a = world.create_dynamic_body();
  c_body* base = world.create_body();
  base->linear_velocity = {1, 0, 0};
  base->angular_velocity = {0, 0, 1};
  c_joint_ball_in_socket* joint = world.create_joint_ball_in_socket(a, base);
  joint->set_anchor({0, 1, 0});
  joint->set_limits_enabled(1);
  joint->set_motor_velocity(3);  // neither has any effect
  RowBench bench(world);
  EXPECT_EQ(joint->fill_rows(0, 0, &bench.context), 3);
  EXPECT_EQ(joint->fill_rows(1, 0, &bench.context), 3);
  joint->set_motor_enabled(1);
  EXPECT_EQ(joint->fill_rows(1, 0, &bench.context), 3);
  EXPECT_EQ(joint->fill_rows(0, 0, &bench.context), 6);
  const auto& rows = bench.context.rows;
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(rows[r].body2, -2);
    EXPECT_EQ(rows[r].softness, bench.context.softness);
  }
  // The base's anchor point moves at (1, 0, 0) + (0, 0, 1) x (0, 1, 0) = (0, 0, 0).
  EXPECT_NEAR(rows[0].rhs, 0.0f, 1e-6f);
  for (int r = 3; r < 6; ++r) {
    EXPECT_EQ(rows[r].body2, -1);
    EXPECT_EQ(rows[r].lo, 0.0f) << "friction torque 0";
    EXPECT_EQ(rows[r].hi, 0.0f);
  }
}

// A pendulum: the ball hangs from a kinematic pivot by a ball-in-socket
// anchored at the pivot, one to three radii above its centre. (Much longer
// levers leave the ball's own inertia tiny beside m L^2; ten iterations
// without warm start then no longer hold the anchor to 1e-3.)
TEST(BallJoint, PendulumPeriod) {
  const float g = 990;
  const float amplitude = 0.25f;
  struct Case {
    float length_, dt;
  };
  for (const Case c : {Case{1, 1.0f / 60}, Case{3, 1.0f / 60}, Case{1, 1.0f / 240}, Case{3, 1.0f / 240}}) {
    const float length_ = c.length_;
    const float dt = c.dt;
    SCOPED_TRACE(::testing::Message() << "L " << length_ << " dt " << dt);
    c_dynamic_system world;
    world.set_auto_sleep(0);
    world.set_iterations(10, 6);
    world.set_gravity({0, -g, 0});
    world.set_time_step(dt);
    c_body* ball = world.create_dynamic_body();
    c_body* pivot = world.create_body();
    MakeBall(ball);
    ball->position = {length_ * std::sin(amplitude), -length_ * std::cos(amplitude), 0};
    ball->moved();
    c_joint_ball_in_socket* joint = world.create_joint_ball_in_socket(ball, pivot);
    joint->set_anchor({0, 0, 0});

    const float m = phy_test::kBallMass;
    const float expected = 2 * kPi * std::sqrt((phy_test::kBallInertia + m * length_ * length_) / (m * g * length_));
    std::vector<float> crossings;  // times x passes 0 going up
    float drift = 0;
    float t = 0;
    float last_x = ball->position.x;
    while (crossings.size() < 4 && t < 10 * expected) {
      GameStep(world);
      t += dt;
      const float x = ball->position.x;
      if (last_x < 0 && x >= 0) crossings.push_back(t - dt * x / (x - last_x));
      last_x = x;
      drift = std::max(drift, length(AnchorGap(*joint)));
    }
    ASSERT_EQ(crossings.size(), 4u);
    const float period = (crossings[3] - crossings[0]) / 3;
    EXPECT_NEAR(period, expected, 0.02f * expected);
    EXPECT_LT(drift, 1e-3f);
  }
}

// --- fixed ---

TEST(FixedJoint, ErrorTermsAndKinematicRows) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* base = world.create_body();
  a->position = {0, 2, 0};
  a->orientation = AxisAngle({1, 2, 3}, 40);
  a->moved();
  base->orientation = AxisAngle({0, 1, 0}, -70);
  base->moved();
  c_joint_fixed* joint = world.create_joint_fixed(a, base);
  joint->set_anchor({0, 1, 0});
  joint->set_axis({1, 0, 0});
  joint->set_limits_enabled(1);
  joint->set_motor_enabled(1);
  EXPECT_EQ(world.joint_rows, 6);

  RowBench bench(world);
  const auto& rows = bench.context.rows;
  ASSERT_EQ(joint->fill_rows(1, 0, &bench.context), 6);
  for (int r = 0; r < 6; ++r) {
    EXPECT_NEAR(rows[r].rhs, 0.0f, 1e-4f) << "row " << r;
    EXPECT_EQ(rows[r].body2, -1) << "the kinematic body by minus its index";
  }
  ASSERT_EQ(joint->fill_rows(0, 0, &bench.context), 6) << "limits and motor change nothing";

  // Body2 turned a little about world y relative to body1.
  const float theta = 0.02f;
  Turn(base, {0, 1, 0}, theta * 180 / kPi);
  joint->fill_rows(1, 0, &bench.context);
  EXPECT_NEAR(rows[4].rhs, 0.99f * 0.995f * theta / kStep, 0.01f);
  EXPECT_NEAR(rows[3].rhs, 0.0f, 1e-3f);
  EXPECT_NEAR(rows[5].rhs, 0.0f, 1e-3f);
}

TEST(FixedJoint, HoldsALoadUnderGravity) {
  c_dynamic_system world;
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, -990, 0});
  c_body* ball = world.create_dynamic_body();
  c_body* wall = world.create_body();
  MakeBall(ball);
  ball->position = {1, 0, 0};
  ball->moved();
  c_joint_fixed* joint = world.create_joint_fixed(ball, wall);
  joint->set_anchor({0, 0, 0});
  for (int i = 0; i < 120; ++i) {
    GameStep(world);
    ASSERT_LT(length(AnchorGap(*joint)), 5e-3f) << "step " << i;
  }
  EXPECT_NEAR(ball->position.y, 0.0f, 5e-3f) << "the weld barely sags";
  EXPECT_LT(std::fabs(ball->orientation.z), 5e-3f) << "the weight must not turn it";
}

// --- slider ---

class SliderRows : public ::testing::Test {
 protected:
  void SetUp() override {
    a->position = {1, 0, 0};
    a->orientation = AxisAngle({0, 0, 1}, 90);
    a->moved();
    b->position = {1, 3, 0};
    b->moved();
    slider = world.create_joint_slider(a, b);
    slider->set_anchor({1, 1, 0});
    slider->set_axis({0, 1, 0});
    slider->set_limits_enabled(1);
    slider->set_lo_limit(-1);
    slider->set_hi_limit(1);
  }
  void Move(c_body* body, float along) {
    body->position = add(body->position, {0, along, 0});
    body->moved();
  }
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_joint_slider* slider = nullptr;
};

TEST_F(SliderRows, PositionAlongTheAxis) {
  EXPECT_FALSE(slider->update_limits());
  EXPECT_NEAR(slider->position, 0.0f, 1e-6f);
  Move(b, 0.5f);
  slider->update_limits();
  EXPECT_NEAR(slider->position, 0.5f, 1e-6f);
  Move(b, -0.5f);
  Move(a, 0.5f);
  slider->update_limits();
  EXPECT_NEAR(slider->position, -0.5f, 1e-6f);

  slider->set_limits_enabled(0);
  a->orientation = AxisAngle({0, 0, 1}, 180);
  a->moved();
  EXPECT_FALSE(slider->update_limits());
  EXPECT_NEAR(slider->position, -0.5f, 1e-6f) << "limits off: the position is kept";
  EXPECT_TRUE(Near(slider->world_axis, {-1, 0, 0})) << "but the axis follows body1";
}

TEST_F(SliderRows, LimitRowsAndCounts) {
  Move(b, 1.5f);
  ASSERT_TRUE(slider->update_limits());
  EXPECT_EQ(slider->at_hi_limit, 1);
  EXPECT_NEAR(slider->limit_error, 0.5f, 1e-6f);
  slider->set_motor_enabled(1);
  RowBench bench(world);
  const auto& rows = bench.context.rows;
  EXPECT_EQ(slider->fill_rows(0, 0, &bench.context), 7);
  EXPECT_NEAR(rows[5].jacobian2[1], 1.0f, 1e-6f) << "motor along the world axis";
  EXPECT_EQ(slider->fill_rows(1, 0, &bench.context), 6);
  EXPECT_NEAR(rows[5].rhs, -0.99f * 0.5f / kStep, 1e-3f);
  EXPECT_NEAR(rows[5].jacobian1[1], 1.0f, 1e-6f) << "the upper limit row is reversed";
  EXPECT_EQ(rows[5].softness, 0.005f);

  slider->set_lo_limit(2);  // lo above hi: both flags, the upper error wins
  slider->set_hi_limit(0);
  ASSERT_TRUE(slider->update_limits());
  EXPECT_EQ(slider->get_num_limit_rows(), 2);
  EXPECT_NEAR(slider->limit_error, 1.5f, 1e-6f);
}

TEST(Slider, KinematicBodyIsLeftOutOfEveryRow) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* base = world.create_body();
  base->linear_velocity = {0, 4, 0};
  c_joint_slider* slider = world.create_joint_slider(a, base);
  a->orientation = AxisAngle({0, 0, 1}, 90);
  a->moved();
  slider->set_anchor({0, 0, 0});
  slider->set_motor_enabled(1);
  slider->update_limits();
  EXPECT_TRUE(Near(slider->world_axis, {0, 1, 0})) << "a fresh slider takes body1's x axis";
  RowBench bench(world);
  ASSERT_EQ(slider->fill_rows(0, 0, &bench.context), 6);
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(bench.context.rows[r].body2, -1) << r;
    EXPECT_EQ(bench.context.rows[r].rhs, 0.0f) << r;
  }
}

TEST(Slider, CarriageFallsAlongItsRailToTheStop) {
  c_dynamic_system world;
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, -990, 0});
  c_body* rail = world.create_body();
  c_body* carriage = world.create_dynamic_body();
  carriage->mass = 0.07f;  // a block: more inertia than the ball
  carriage->inverse_mass = 1 / 0.07f;
  carriage->inertia = 1;
  // The rail leans 45 degrees; the carriage may slide 5 units down it.
  const float s = std::sqrt(0.5f);
  c_joint_slider* slider = world.create_joint_slider(rail, carriage);
  slider->set_anchor({0, 0, 0});
  slider->set_axis({s, -s, 0});
  slider->set_limits_enabled(1);
  slider->set_lo_limit(-1);
  slider->set_hi_limit(5);
  for (int i = 0; i < 90; ++i) {
    GameStep(world);
    const VECTOR3 p = carriage->position;
    EXPECT_NEAR(p.x + p.y, 0.0f, 2e-3f) << "off the rail at step " << i;
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  }
  slider->update_limits();
  EXPECT_NEAR(slider->position, 5.0f, 0.02f) << "resting on the stop";
  EXPECT_LT(length(carriage->linear_velocity), 2.0f);
}

// --- joints in the step ---

TEST(JointSleep, RestingPendulumSleepsAndACollisionWakesIt) {
  c_dynamic_system world;
  world.set_auto_sleep_params(0.5f, 1.4f, 0.15f);
  c_body* ball = world.create_dynamic_body();
  c_body* pivot = world.create_body();
  MakeBall(ball);
  ball->position = {0, -5, 0};
  ball->moved();
  c_joint_ball_in_socket* joint = world.create_joint_ball_in_socket(ball, pivot);
  joint->set_anchor({0, 0, 0});

  int steps = 0;
  while (ball->awake && steps < 100) {
    GameStep(world);
    ++steps;
  }
  // The timer runs two time steps per game step.
  EXPECT_NEAR(steps, 0.5f / (2 * kStep), 2);
  ASSERT_EQ(ball->awake, 0);
  const VECTOR3 slept_at = ball->position;
  GameStep(world);
  EXPECT_TRUE(world.active_joints.empty());
  EXPECT_TRUE(Near(ball->position, slept_at, 0));

  world.begin_step();
  ball->contact_count = 1;  // the collision pass found it
  world.solve_velocities();
  EXPECT_EQ(ball->awake, 1);
  EXPECT_EQ(ball->in_solve, 1u);
  ASSERT_EQ(world.active_joints.size(), 1u);
  EXPECT_EQ(world.woken_bodies, std::vector<c_body*>{ball});
  EXPECT_GT(joint->sleep_timer, 0.4f);
}

}  // namespace
