// The wheel joint (a softer hinge whose non-dynamic bodies are left out) and
// the projected joint (two bodies' origins on one plane).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "phy/dynamic_system.h"
#include "phy/joint_kinds.h"
#include "phy/solver.h"
#include "phy_test_util.h"

using namespace zqv;

namespace wheel_projected_joint_test {

using namespace zqv::phy;
using phy_test::AxisAngle;
using phy_test::Near;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;

void Step(c_dynamic_system& world) {
  world.begin_step();
  world.solve_velocities();
  world.begin_step();
  world.solve_positions();
}

void Turn(c_body* body, const VECTOR3& axis, float degrees) {
  body->orientation = multiply(AxisAngle(axis, degrees), body->orientation);
  body->moved();
}

void Place(c_body* body, const VECTOR3& position, const QUATERNION& orientation) {
  body->position = position;
  body->orientation = orientation;
  body->moved();
}

// A row build by hand with a softness of its own, so the rows show whose
// softness they take.
struct Rows {
  explicit Rows(c_dynamic_system& world) {
    reset_rows(context, 16, world.get_num_dynamic_bodies());
    context.row_blocks.push_back(0);
    context.step_length = kStep;
    context.softness = 0.25f;
  }
  const c_constraint_row& operator[](int r) const { return context.rows[static_cast<size_t>(r)]; }
  c_solver_context context;
};

// --- wheel joint ---

class WheelJoint : public ::testing::Test {
 protected:
  void SetUp() override {
    Place(chassis, {0, 1, 0}, AxisAngle({0, 1, 0}, 25));
    Place(wheel, {1, 1, 0}, AxisAngle({1, 2, 3}, 70));
    joint = world.create_joint_rcwheel(chassis, wheel);
    joint->set_anchor({1, 1, 0});
    joint->set_axis({1, 0, 0});
  }
  c_dynamic_system world;
  c_body* chassis = world.create_dynamic_body();
  c_body* wheel = world.create_dynamic_body();
  c_joint_rcwheel* joint = nullptr;
};

TEST_F(WheelJoint, CreatedLikeEveryJoint) {
  EXPECT_EQ(world.get_num_joints(), 1);
  EXPECT_EQ(world.get_joint(0), joint);
  EXPECT_EQ(joint->body1, chassis);
  EXPECT_EQ(joint->body2, wheel);
  EXPECT_EQ(world.joint_rows, 5);
  EXPECT_EQ(joint->get_num_rows(), 5);
  EXPECT_EQ(joint->get_num_limit_rows(), 0);
  EXPECT_EQ(joint->get_num_motor_rows(), 0);
}

TEST_F(WheelJoint, AngleIsMeasuredOnlyWhileTheLimitsAreOn) {
  joint->set_limits_enabled(1);
  joint->set_lo_limit(-10);
  joint->set_hi_limit(10);
  EXPECT_FALSE(joint->update_limits());
  EXPECT_NEAR(joint->angle, 0.0f, 1e-6f) << "angle 0 right after set_anchor whatever the orientations";

  // Both bodies in one pose: turning the wheel about the axle by +30
  // degrees gives +30 degrees.
  Place(wheel, wheel->position, chassis->orientation);
  joint->set_anchor({1, 1, 0});
  joint->set_axis({1, 0, 0});
  Turn(wheel, {1, 0, 0}, 30);
  joint->update_limits();
  EXPECT_NEAR(joint->angle, 30 * kPi / 180, 1e-4f);

  // Limits off: the old angle stays, the axle follows the bodies.
  joint->set_limits_enabled(0);
  Turn(wheel, {1, 0, 0}, 40);
  Turn(chassis, {0, 0, 1}, 90);
  Turn(wheel, {0, 0, 1}, 90);
  EXPECT_FALSE(joint->update_limits());
  EXPECT_NEAR(joint->angle, 30 * kPi / 180, 1e-4f);
  EXPECT_TRUE(Near(joint->world_axis, {0, 1, 0}, 1e-5f)) << "world_axis refreshed";
  EXPECT_EQ(joint->at_lo_limit + joint->at_hi_limit, 0);
}

TEST_F(WheelJoint, RowsPerPassWithMotorAndBothLimits) {
  joint->set_motor_enabled(1);
  joint->set_motor_max_force(3);
  joint->set_motor_velocity(7);
  joint->set_limits_enabled(1);
  joint->set_lo_limit(0.3f);  // lo above the angle, hi below it: both flags
  joint->set_hi_limit(-0.2f);
  ASSERT_TRUE(joint->update_limits());
  EXPECT_EQ(joint->get_num_limit_rows(), 2);
  EXPECT_NEAR(joint->limit_error, 0.2f, 1e-6f) << "the upper limit's error wins";

  Rows rows(world);
  ASSERT_EQ(joint->fill_rows(0, 0, &rows.context), 8) << "5 + motor + 2 limits";
  const VECTOR3 a = joint->world_axis;
  EXPECT_EQ(rows[5].lo, -3 * kStep);
  EXPECT_EQ(rows[5].hi, 3 * kStep);
  EXPECT_EQ(rows[5].jacobian2[3], a.x);
  EXPECT_EQ(rows[6].jacobian2[3], a.x) << "lower limit first";
  EXPECT_EQ(rows[7].jacobian2[3], -a.x) << "upper limit last, reversed";
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(rows[r].softness, 0.25f) << "the context's softness, row " << r;
    EXPECT_EQ(rows[r].body1, 0);
    EXPECT_EQ(rows[r].body2, 1);
    EXPECT_EQ(rows[r].friction_row, -1);
  }

  ASSERT_EQ(joint->fill_rows(1, 0, &rows.context), 7) << "no motor row in the position pass";
  for (int r = 5; r < 7; ++r) {
    EXPECT_EQ(rows[r].lo, 0.0f);
    EXPECT_EQ(rows[r].hi, FLT_MAX);
    EXPECT_NEAR(rows[r].rhs, -0.9f * 0.2f / kStep, 1e-4f) << "row " << r;
  }
  EXPECT_EQ(rows[5].rhs, rows[6].rhs) << "both limits share one error";
  for (int r = 0; r < 5; ++r) EXPECT_NEAR(rows[r].rhs, 0.0f, 1e-3f) << "nothing to correct yet, row " << r;
}

TEST_F(WheelJoint, PositionPassCorrectsNinetyFivePercent) {
  Rows rows(world);
  Place(wheel, add(wheel->position, {0, 0.01f, 0}), wheel->orientation);
  joint->update_limits();
  joint->fill_rows(1, 0, &rows.context);
  EXPECT_NEAR(rows[1].rhs, 0.95f * 0.01f / kStep, 1e-4f);
  EXPECT_NEAR(rows[0].rhs, 0.0f, 1e-4f);

  // A small tilt of the wheel about world z, across the axle.
  const float theta = 0.01f;
  Place(wheel, {1, 1, 0}, multiply(AxisAngle({0, 0, 1}, theta * 180 / kPi), wheel->orientation));
  joint->update_limits();
  joint->fill_rows(1, 0, &rows.context);
  const VECTOR3 u{rows[3].jacobian2[3], rows[3].jacobian2[4], rows[3].jacobian2[5]};
  const VECTOR3 v{rows[4].jacobian2[3], rows[4].jacobian2[4], rows[4].jacobian2[5]};
  EXPECT_NEAR(rows[3].rhs, 0.95f * theta * u.z / kStep, 2e-3f);
  EXPECT_NEAR(rows[4].rhs, 0.95f * theta * v.z / kStep, 2e-3f);
  EXPECT_NEAR(std::hypot(rows[3].rhs, rows[4].rhs), 0.95f * theta / kStep, 2e-3f);
}

TEST(WheelJointKinematic, BodyThatIsNotDynamicIsLeftOutOfEveryRow) {
  c_dynamic_system world;
  world.create_body();
  c_body* wheel = world.create_dynamic_body();
  c_body* ground = world.create_body();  // kinematic index 2
  ground->linear_velocity = {0, 3, 0};
  ground->angular_velocity = {2, 0, 0};
  c_joint_rcwheel* joint = world.create_joint_rcwheel(wheel, ground);
  joint->set_anchor({0, 0, 0});
  joint->set_axis({1, 0, 0});
  joint->set_motor_enabled(1);
  joint->set_motor_velocity(5);
  joint->set_motor_max_force(1);
  joint->set_limits_enabled(1);  // limits 0 and 0: both flags
  ASSERT_TRUE(joint->update_limits());
  Rows rows(world);
  ASSERT_EQ(joint->fill_rows(0, 0, &rows.context), 8);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(rows[r].body1, 0) << r;
    EXPECT_EQ(rows[r].body2, -1) << "row " << r;
    // The wheel's predicted velocity is zero: only the motor's target is left.
    EXPECT_EQ(rows[r].rhs, r == 5 ? -5.0f : 0.0f) << "none of the ground's velocity, row " << r;
  }
}

// A wheel turning on a chassis in free space: the motor drives the relative
// spin to its target, each step by at most the torque cap's share, and the
// joint holds every other relative motion.
TEST(WheelJointMotor, ReachesItsRelativeSpinUnderTheTorqueCap) {
  c_dynamic_system world;
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, 0, 0});
  c_body* chassis = world.create_dynamic_body();
  c_body* wheel = world.create_dynamic_body();
  chassis->mass = 2;
  chassis->inverse_mass = 0.5f;
  chassis->inertia = 0.5f;
  wheel->mass = 0.2f;
  wheel->inverse_mass = 5;
  wheel->inertia = 0.02f;
  Place(wheel, {1, 0, 0}, {0, 0, 0, 1});
  c_joint_rcwheel* joint = world.create_joint_rcwheel(chassis, wheel);
  joint->set_anchor({1, 0, 0});
  joint->set_axis({1, 0, 0});
  joint->set_motor_enabled(1);
  const float target = 30;
  const float torque = 0.5f;
  joint->set_motor_velocity(target);
  joint->set_motor_max_force(torque);

  const float most_per_step = torque * kStep * (1 / chassis->inertia + 1 / wheel->inertia);
  float last = 0;
  for (int i = 0; i < 120; ++i) {
    Step(world);
    const VECTOR3 relative = sub(wheel->angular_velocity, chassis->angular_velocity);
    const float spin = dot(relative, joint->world_axis);
    EXPECT_LE(spin - last, most_per_step * 1.001f) << "step " << i;
    EXPECT_GE(spin, last - 1e-3f) << "step " << i;
    last = spin;
    const VECTOR3 across = sub(relative, scale(joint->world_axis, spin));
    EXPECT_LT(length(across), 0.01f * target) << "step " << i;
    const VECTOR3 gap =
        sub(add(chassis->position, joint->get_anchor1_offset()), add(wheel->position, joint->get_anchor2_offset()));
    EXPECT_LT(length(gap), 1e-3f) << "step " << i;
  }
  EXPECT_NEAR(last, target, 0.01f * target);
  EXPECT_NEAR(dot(wheel->angular_velocity, {1, 0, 0}) * wheel->inertia +
                  dot(chassis->angular_velocity, {1, 0, 0}) * chassis->inertia,
              0.0f, 1e-3f)
      << "the motor turns the chassis back: no spin from nowhere";
}

// --- projected joint ---

TEST(ProjectedJoint, CreatedWithDefinedAxesAndNoLimitsOrMotor) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_dynamic_body();
  c_joint_projected* joint = world.create_joint_projected(a, b);
  EXPECT_EQ(world.joint_rows, 3);
  joint->set_limits_enabled(1);
  joint->set_motor_enabled(1);
  EXPECT_FALSE(joint->update_limits());
  EXPECT_EQ(joint->get_num_limit_rows(), 0);
  EXPECT_EQ(joint->get_num_motor_rows(), 0);
  joint->set_anchor({5, 5, 5});
  EXPECT_TRUE(Near(joint->anchor1, {0, 0, 0}, 0)) << "the anchors stay at the origins";

  // Before set_axis the plane's normal is x.
  Rows rows(world);
  ASSERT_EQ(joint->fill_rows(0, 0, &rows.context), 3);
  EXPECT_EQ(rows[0].jacobian2[0], 1.0f);
  ASSERT_EQ(joint->fill_rows(1, 0, &rows.context), 3);

  joint->set_axis({0, 0, 0});
  EXPECT_TRUE(Near(joint->axis1, {1, 0, 0}, 0)) << "a zero axis uses x";
  EXPECT_TRUE(Near(joint->axis2, {1, 0, 0}, 0));
  EXPECT_NEAR(dot(joint->perp_u1, {1, 0, 0}), 0.0f, 1e-6f);
  EXPECT_NEAR(dot(joint->perp_v1, {1, 0, 0}), 0.0f, 1e-6f);

  c_joint_projected loose(&world);
  loose.set_axis({0, 1, 0});  // no bodies: nothing happens
  EXPECT_TRUE(Near(loose.axis1, {1, 0, 0}, 0));
}

// Two light bodies on the plane y = const, in free space: one step of each
// kind of push.
class ProjectedPair : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_auto_sleep(0);
    world.set_iterations(10, 6);
    world.set_gravity({0, 0, 0});
    a->mass = 0.1f;
    a->inverse_mass = 10;
    Place(a, {0, 0, 0}, turn_a);
    Place(b, {2, 0, 1}, turn_b);
    joint = world.create_joint_projected(a, b);
    joint->set_axis({0, 1, 0});
  }
  const QUATERNION turn_a = AxisAngle({1, 1, 0}, 20);
  const QUATERNION turn_b = AxisAngle({0, 1, 1}, -35);
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();  // mass 0.1
  c_body* b = world.create_dynamic_body();  // mass 0.05
  c_joint_projected* joint = nullptr;
};

TEST_F(ProjectedPair, PushesAlongTheNormalAreSharedOthersAreFree) {
  struct Case {
    const char* name;
    VECTOR3 v, w;    // given to body b
    VECTOR3 va, vb;  // after one step
    VECTOR3 wa, wb;
  };
  const float share = 0.05f / 0.15f;  // b's momentum spread over both
  const float spin_share = 0.5f;      // equal inertias
  const Case cases[] = {
      {"push along y", {0, 3, 0}, {}, {0, 3 * share, 0}, {0, 3 * share, 0}, {}, {}},
      {"push along x", {3, 0, 0}, {}, {}, {3, 0, 0}, {}, {}},
      {"push along z", {0, 0, 3}, {}, {}, {0, 0, 3}, {}, {}},
      {"spin about y", {}, {0, 4, 0}, {}, {}, {}, {0, 4, 0}},
      {"spin about x", {}, {4, 0, 0}, {}, {}, {4 * spin_share, 0, 0}, {4 * spin_share, 0, 0}},
      {"spin about z", {}, {0, 0, 4}, {}, {}, {0, 0, 4 * spin_share}, {0, 0, 4 * spin_share}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(a, {0, 0, 0}, turn_a);
    Place(b, {2, 0, 1}, turn_b);
    a->linear_velocity = {};
    a->angular_velocity = {};
    b->linear_velocity = c.v;
    b->angular_velocity = c.w;
    Step(world);
    const float tol = 0.01f * 4;
    EXPECT_TRUE(Near(a->linear_velocity, c.va, tol));
    EXPECT_TRUE(Near(b->linear_velocity, c.vb, tol));
    EXPECT_TRUE(Near(a->angular_velocity, c.wa, tol));
    EXPECT_TRUE(Near(b->angular_velocity, c.wb, tol));
    // The plane turns with the bodies; the position pass keeps both origins on it.
    const VECTOR3 n = scale(add(rotate(a->orientation, joint->axis1), rotate(b->orientation, joint->axis2)), 0.5f);
    EXPECT_NEAR(dot(sub(b->position, a->position), n), 0.0f, 5e-3f) << "both origins stay on one plane";
  }
}

TEST(ProjectedPlane, PositionPassPullsAnOffsetBodyBack) {
  c_dynamic_system world;
  world.set_auto_sleep(0);
  world.set_iterations(10, 6);
  world.set_gravity({0, 0, 0});
  c_body* ground = world.create_body();
  c_body* puck = world.create_dynamic_body();  // mass 0.05: the softness barely shows
  Place(ground, {0, 0, 0}, AxisAngle({0, 0, 1}, 30));
  Place(puck, {1, 0.02f, 0}, {0, 0, 0, 1});
  c_joint_projected* joint = world.create_joint_projected(ground, puck);
  joint->set_axis({0, 1, 0});  // set up off the plane through the ground's origin

  // The ground's frame holds the plane.
  const VECTOR3 n = rotate(ground->orientation, joint->axis1);
  const float error = dot(puck->position, n);
  Rows rows(world);
  ASSERT_EQ(joint->fill_rows(1, 0, &rows.context), 3);
  EXPECT_FLOAT_EQ(rows[0].rhs, -error / kStep * 0.99f * -0.95f);

  // Two passes: after them the pull is too slow for the integrator to move.
  for (int pass = 0; pass < 2; ++pass) {
    const float before = dot(puck->position, n);
    world.begin_step();
    world.solve_positions();
    const float after = dot(puck->position, n);
    EXPECT_NEAR(after, before * (1 - 0.99f * 0.95f), 0.01f * std::fabs(before)) << "pass " << pass;
  }
  EXPECT_TRUE(Near(puck->linear_velocity, {0, 0, 0}, 0)) << "the position pass leaves velocities alone";
}

TEST(ProjectedPlane, StaticFirstBodyEntersWithItsOwnVelocity) {
  c_dynamic_system world;
  world.create_body();
  c_body* base = world.create_body();  // kinematic index 2
  c_body* puck = world.create_dynamic_body();
  Place(puck, {1, 0, 2}, AxisAngle({0, 1, 0}, 50));
  base->linear_velocity = {0, 2, 0};
  base->angular_velocity = {0, 0, 1};
  c_joint_projected* joint = world.create_joint_projected(base, puck);
  joint->set_axis({0, 1, 0});
  Turn(puck, {1, 0, 0}, 40);  // the dynamic body's turn does not move the plane

  Rows rows(world);
  ASSERT_EQ(joint->fill_rows(0, 0, &rows.context), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(rows[r].body1, -2) << "minus its index, row " << r;
    EXPECT_EQ(rows[r].body2, 0);
    EXPECT_EQ(rows[r].softness, 0.25f);
  }
  EXPECT_TRUE(Near({rows[0].jacobian2[0], rows[0].jacobian2[1], rows[0].jacobian2[2]}, {0, 1, 0}, 1e-6f));
  EXPECT_NEAR(rows[0].rhs, -2.0f, 1e-6f) << "the base's own velocity against a still puck";
  // The spin about z is across the plane's normal: one angular row meets it.
  EXPECT_NEAR(std::hypot(rows[1].rhs, rows[2].rhs), 1.0f, 1e-5f);
}

}  // namespace wheel_projected_joint_test
