#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "phy/joint_kinds.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_joint.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

struct SetupCase {
  int32_t code;
  int32_t kind;
  VECTOR3 anchor;
  VECTOR3 axis;
  bool limitsAlwaysOn;
  float low, high;
};

TEST(JointSetupTest, TheShapeCodeChoosesKindAnchorAxisAndLimits) {
  FakeMesh mesh;
  mesh.settings.Direction = 2;
  mesh.settings.Min = 5;
  mesh.settings.Max = 40;
  mesh.settings.Motor = 1;
  mesh.settings.MotorVelocity = 3;
  mesh.settings.MotorForce = -7;
  // Rows 0 and 2 of base x parent: (0, 0, -1) and (1, 0, 0).
  mesh.base = Rigid(90, {1, 1, 1});
  mesh.parent = Rigid(0, {0, 0, 5});
  const VECTOR3 r0{0, 0, -1}, r2{1, 0, 0}, zero{0, 0, 0};
  const SetupCase cases[] = {
      {2, PHY_JOINT_SLIDER, zero, {0, 1, 0}, true, 5, 40},   {3, PHY_JOINT_SLIDER, zero, {0, 0, 1}, true, 5, 40},
      {28, PHY_JOINT_SLIDER, zero, {0, 0, 1}, true, 5, 40},  {4, PHY_JOINT_HINGE, zero, {0, -2, 0}, false, 5, 40},
      {31, PHY_JOINT_HINGE, zero, {0, -2, 0}, false, 5, 40}, {5, PHY_JOINT_HINGE, zero, {0, 2, 0}, false, 5, 40},
      {30, PHY_JOINT_HINGE, zero, {0, 2, 0}, false, 5, 40},  {7, PHY_JOINT_SLIDER, zero, {0, 1, 0}, true, -4, 0},
      {8, PHY_JOINT_SLIDER, zero, r2, true, 5, 40},          {12, PHY_JOINT_HINGE, zero, {0, 2, 0}, false, 5, 40},
      {23, PHY_JOINT_HINGE, zero, {0, 2, 0}, false, 5, 40},  {13, PHY_JOINT_HINGE, zero, {0, -2, 0}, false, 5, 40},
      {15, PHY_JOINT_BALL, zero, r0, false, 5, 40},          {16, PHY_JOINT_HINGE, zero, r0, false, 5, 40},
      {17, PHY_JOINT_HINGE, zero, r0, false, 5, 40},         {18, PHY_JOINT_HINGE, zero, r0, false, 5, 40},
      {22, PHY_JOINT_HINGE, zero, r0, false, 5, 40},         {29, PHY_JOINT_HINGE, zero, r0, false, 5, 40},
      {24, PHY_JOINT_HINGE, {0.8f, 0, 0}, r0, false, 5, 40},
  };
  XPhysis world;
  GeomObject part(&world, "part", PHY_OBJECT_DYNAMICS, MakeGrid(1), mesh.mesh());
  for (int32_t limitFlag : {0, 1}) {
    mesh.mesh()->l_pPhySettings.Limit = limitFlag;
    for (const SetupCase& c : cases) {
      XPhysis_Joint joint(&part, c.code);
      SCOPED_TRACE("code " + std::to_string(c.code) + " limit flag " + std::to_string(limitFlag));
      EXPECT_EQ(joint.getKind(), c.kind);
      EXPECT_TRUE(Near(joint.getAnchor(), c.anchor, 1e-6f));
      EXPECT_TRUE(Near(joint.getAxis(), c.axis, 1e-6f));
      EXPECT_EQ(joint.areLimitsEnabled(), c.limitsAlwaysOn || limitFlag != 0);
      EXPECT_FLOAT_EQ(joint.getLowLimit(), c.low);
      EXPECT_FLOAT_EQ(joint.getHighLimit(), c.high);
      EXPECT_TRUE(joint.isMotorEnabled());
      EXPECT_FLOAT_EQ(joint.getMotorVelocity(), 3);
      EXPECT_FLOAT_EQ(joint.getMotorForce(), 7);
      EXPECT_TRUE(joint.isMotorChanged());
      EXPECT_EQ(joint.getOther(), world.getEmptyObject());
    }
  }
  testing::internal::CaptureStdout();
  XPhysis_Joint unknown(&part, 99);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ">>> Not implented yet (99)\n");
  EXPECT_EQ(unknown.getKind(), PHY_JOINT_NONE);
  unknown.create();
  EXPECT_EQ(unknown.getEngineJoint(), nullptr);
  EXPECT_EQ(GetObjectJoint(&part), nullptr);
}

TEST(JointSetupTest, MotorParametersMarkAChangeOnlyWhenTheMotorRuns) {
  XPhysis world;
  XPhysis_Object part(&world, "part", PHY_OBJECT_DYNAMICS);
  XPhysis_Joint joint(&part, 4);  // no mesh: defaults
  EXPECT_EQ(joint.getKind(), PHY_JOINT_NONE);
  EXPECT_FLOAT_EQ(joint.getHighLimit(), 360.0f);
  joint.setMotorParams(false, 1, 1);
  joint.create();  // nothing to create; the first update clears nothing either
  joint.setMotorParams(true, 1, -2);
  EXPECT_FLOAT_EQ(joint.getMotorForce(), 2.0f);
  joint.setLimitsEx(true, 1, 2, 3, 4);
  EXPECT_FLOAT_EQ(joint.getLimitParameter1(), 3);
  EXPECT_FLOAT_EQ(joint.getLimitParameter2(), 4);
}

// A dynamic mesh on its engine joint, with settings for the case at hand.
class DrivenJointTest : public ::testing::Test {
 protected:
  XPhysis_Joint* make(int32_t code, float low, float high, float velocity, float force) {
    MakeBoxMesh(mesh, {0, 0, -0.5f}, {4, 1, 0.5f});
    mesh.settings.Device = code;
    mesh.settings.Mass = 1;
    mesh.settings.Limit = 1;
    mesh.settings.Min = low;
    mesh.settings.Max = high;
    mesh.settings.Motor = 1;
    mesh.settings.MotorVelocity = velocity;
    mesh.settings.MotorForce = force;
    part = mesh.make<XPhysis_Mesh>(world, "part", PHY_OBJECT_DYNAMICS);
    return static_cast<XPhysis_Joint*>(GetObjectJoint(part));
  }
  FakeMesh mesh;
  XPhysis world;
  XPhysis_Mesh* part = nullptr;
};

TEST_F(DrivenJointTest, TheEngineJointTakesForceTimes150VelocityTimesTwoAndStopsInRadians) {
  XPhysis_Joint* joint = make(4, 0, 50, -3, 5);
  auto* hinge = dynamic_cast<phy::c_joint_hinge*>(joint->getEngineJoint());
  ASSERT_NE(hinge, nullptr);
  EXPECT_FALSE(joint->isMotorChanged());  // the first update enabled it
  EXPECT_EQ(hinge->limits_enabled, 1);
  EXPECT_FLOAT_EQ(hinge->lo_limit, 0.0f);
  EXPECT_FLOAT_EQ(hinge->hi_limit, 50 * 0.017453292f);
  EXPECT_EQ(hinge->motor_enabled, 1);
  EXPECT_FLOAT_EQ(hinge->motor_max_force, 750.0f);
  EXPECT_FLOAT_EQ(hinge->motor_velocity, -6.0f);
  EXPECT_EQ(hinge->get_auto_sleep(), 0);
}

TEST_F(DrivenJointTest, AHingeStartsSoftlyOutOfItsLowStop) {
  XPhysis_Joint* joint = make(4, 0, 50, 5, 2);
  auto* hinge = static_cast<phy::c_joint_hinge*>(joint->getEngineJoint());
  const float f = 2 * 150.0f, v = 5 * 2.0f;
  struct Case {
    float above;
    float force, velocity;
  };
  for (const Case& c : {Case{0.04f, 0.0402f / 0.0802f * f, 0.1f * 0.0402f / 0.0802f * v},
                        Case{0.0f, 0.0002f / 0.0802f * f, 0.1f * 0.0002f / 0.0802f * v}, Case{0.2f, f, v}}) {
    hinge->angle = hinge->lo_limit + c.above;
    joint->update();
    EXPECT_NEAR(hinge->motor_max_force, c.force, 1e-3f) << c.above << " rad above the stop";
    EXPECT_NEAR(hinge->motor_velocity, c.velocity, 1e-4f) << c.above << " rad above the stop";
  }
}

TEST_F(DrivenJointTest, ASliderEasesOffNearTheStopItDrivesTo) {
  XPhysis_Joint* joint = make(2, 0, 10, 5, 1);
  auto* slider = dynamic_cast<phy::c_joint_slider*>(joint->getEngineJoint());
  ASSERT_NE(slider, nullptr);
  struct Case {
    float position, velocity, expected;
  };
  for (const Case& c : {Case{9.95f, 5, 10 * 0.125f}, Case{10, 5, 0}, Case{9.0f, 5, 10}, Case{0.05f, -5, -10 * 0.75f},
                        Case{0.0f, -5, -5}, Case{9.95f, -5, -10}}) {
    joint->setMotorParams(true, c.velocity, 1);
    slider->position = c.position;
    joint->update();
    EXPECT_NEAR(slider->motor_velocity, c.expected, 1e-4f) << "at " << c.position << " driving " << c.velocity;
  }
}

// A flipper whose first joint reports the angle the test sets.
class FakeJoint : public BPhysis_Joint {
 public:
  explicit FakeJoint(BPhysis_Object* object) : BPhysis_Joint(object, 4) { setLimits(true, 0, 50); }
  float getPosition() override { return angle; }
  void createHinge() override {}
  void createBallJoint() override {}
  void createSlider() override {}
  float angle = 0;
};

class FlipperMotorTest : public ::testing::Test {
 protected:
  FlipperMotorTest() : flipper(&world, "flipper", PHY_OBJECT_DYNAMICS), record(&flipper, 1.0f, 1.0f) {
    joint = new FakeJoint(&flipper);
    flipper.addJointFront(joint);
  }
  float mass() const { return flipper.getMass(); }
  XPhysis world;
  XPhysis_Object flipper;
  BPhysis_FlipperMotor record;
  FakeJoint* joint;
};

TEST_F(FlipperMotorTest, AKickFromRestIsFastStrongAndHeavy) {
  record.mode = 1;
  record.kick = 1;
  record.update();
  EXPECT_FLOAT_EQ(joint->getMotorVelocity(), 56.0f);
  EXPECT_FLOAT_EQ(joint->getMotorForce(), 400.0f);
  EXPECT_TRUE(joint->isMotorEnabled());
  EXPECT_FLOAT_EQ(mass(), 100.0f);
  EXPECT_EQ(record.kick, 0);
  EXPECT_EQ(record.lastKick, 1);
  EXPECT_EQ(record.count, 0);
  // At the end stop the force falls to 120 and the mass to 20.
  joint->angle = 50 * 0.017453293f;
  record.kick = 1;
  record.update();
  EXPECT_NEAR(joint->getMotorForce(), 120.0f, 1e-3f);
  EXPECT_NEAR(mass(), 20.0f, 1e-3f);
}

TEST_F(FlipperMotorTest, AReturningFlipperEasesInOver24Updates) {
  record.mode = 1;
  record.count = 9;
  record.ramp = 0.5f;
  joint->angle = 25 * 0.017453293f;  // halfway
  record.update();
  const float t = 0.4f + 0.1f * 10.0f / 24.0f;
  EXPECT_EQ(record.count, 10);
  EXPECT_NEAR(joint->getMotorVelocity(), -35.0f * t, 1e-4f);
  EXPECT_NEAR(joint->getMotorForce(), 0.5f * 50.0f * (0.98f * t + 0.02f), 1e-4f);
  EXPECT_NEAR(mass(), 3.0f * 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(record.ramp, 1.0f);

  // After 24 updates the flipper's own place counts.
  record.count = 30;
  record.update();
  EXPECT_NEAR(joint->getMotorVelocity(), -35.0f * 0.5f, 1e-4f);
}

TEST_F(FlipperMotorTest, ModeTwoKicksEveryUpdateAndModeZeroNever) {
  record.mode = 2;
  for (int i = 0; i < 3; ++i) {
    record.update();
    EXPECT_FLOAT_EQ(joint->getMotorVelocity(), 56.0f) << "update " << i;
  }
  record.mode = 0;
  for (int i = 0; i < 3; ++i) {
    record.kick = 1;
    record.update();
    EXPECT_LT(joint->getMotorVelocity(), 0.0f) << "update " << i;
  }
}

TEST_F(FlipperMotorTest, TheRampRestartsWhenTheKickFlagChanges) {
  record.rampStep = 0.25f;
  record.mode = 1;
  record.kick = 1;
  record.update();  // the flag rose: ramp := 0.25
  EXPECT_FLOAT_EQ(joint->getMotorForce(), 0.25f * 400.0f);
  EXPECT_FLOAT_EQ(record.ramp, 0.5f);
  record.kick = 1;
  record.update();  // still up: the ramp keeps growing
  EXPECT_FLOAT_EQ(joint->getMotorForce(), 0.5f * 400.0f);
  record.update();  // released: ramp := 0.25 again
  EXPECT_FLOAT_EQ(record.ramp, 0.5f);
}

}  // namespace
