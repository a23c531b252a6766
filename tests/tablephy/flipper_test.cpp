// A flipper on its hinge in a world with the table's gravity, driven
// through the registry as the table's flipper keys drive it.
#include <gtest/gtest.h>

#include <cmath>

#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_joint.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

constexpr float kHighStop = 50 * 0.017453292f;

class RealFlipperTest : public ::testing::Test {
 protected:
  RealFlipperTest() {
    flipper = MakeFlipperTable(world, mesh);
    joint = GetObjectJoint(flipper);
  }
  void frames(int count, bool kick) {
    for (int i = 0; i < count; ++i) {
      if (kick) world.getRegistry()->kickFlippers(0);
      world.update(1.0f / 60.0f);
    }
  }

  FakeMesh mesh;
  XPhysis world;
  XPhysis_Mesh* flipper = nullptr;
  BPhysis_Joint* joint = nullptr;
};

TEST_F(RealFlipperTest, KicksToItsHighStopAndFallsBackWhenReleased) {
  frames(10, false);
  EXPECT_NEAR(joint->getPosition(), 0.0f, 0.02f);
  // The soft start eases it off the stop; then it swings within a frame.
  int substeps = 0;
  while (std::fabs(joint->getPosition() - kHighStop) > 0.05f && substeps < 60) {
    world.getRegistry()->kickFlippers(0);
    world.update(1.0f / 360.0f);
    ++substeps;
  }
  EXPECT_LE(substeps, 20);
  frames(20, true);
  EXPECT_NEAR(joint->getPosition(), kHighStop, 0.05f) << "held up";
  frames(20, false);
  EXPECT_NEAR(joint->getPosition(), 0.0f, 0.05f) << "back at rest";
}

TEST_F(RealFlipperTest, MotorsRunOncePerUpdateThatSteps) {
  const BPhysis_FlipperMotor& record = *world.getRegistry()->getLeftFlippers().front();
  const int32_t count = record.count;
  world.update(0.001f);  // below one step: nothing runs
  EXPECT_EQ(record.count, count);
  world.update(3.0f / 360.0f);  // three substeps, one motor update
  EXPECT_EQ(record.count, count + 1);
  // With a pre-step function the motors run in every substep after it.
  int preSteps = 0;
  world.setPreStepFunction([&](double) { ++preSteps; });
  world.update(3.0f / 360.0f);
  EXPECT_EQ(preSteps, 3);
  EXPECT_EQ(record.count, count + 4);
}

TEST_F(RealFlipperTest, ThrowsABallRestingAgainstIt) {
  auto* ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball->setPosition({4, 1.0f, 1.52f});
  frames(30, false);
  VECTOR3 p;
  ball->getPosition(p);
  EXPECT_NEAR(p.z, 1.5f, 0.05f) << "resting against the flipper";
  EXPECT_LT(ball->getSpeed(), 1.0f);

  frames(4, true);
  EXPECT_GT(ball->getSpeed(), 50.0f);
  VECTOR3 v;
  ball->getLinearVelocity(v);
  EXPECT_GT(v.z, 0.0f);
}

}  // namespace
