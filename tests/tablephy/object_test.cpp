#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

TEST(ObjectTest, TheKindDecidesTheBody) {
  XPhysis world;
  struct Case {
    int32_t kind;
    bool hasBody;
    bool dynamic;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, true, true}, Case{3, false, false},
                        Case{4, true, false}, Case{5, true, false}}) {
    XPhysis_Object object(&world, "o", c.kind);
    ASSERT_EQ(object.getBody() != nullptr, c.hasBody) << "kind " << c.kind;
    if (c.hasBody) {
      EXPECT_EQ(object.getBody()->dynamic != 0, c.dynamic) << "kind " << c.kind;
    }
    EXPECT_EQ(object.getMaterialName(), "lap");
    EXPECT_FLOAT_EQ(object.getMass(), 1.0f);
  }
  const int32_t bodies = world.getDynamicSystem()->get_num_bodies();
  XPhysis_Object unnamed(&world);
  EXPECT_EQ(unnamed.getName(), "UNKNOWN");
  EXPECT_EQ(unnamed.getPhysicsType(), PHY_OBJECT_STATIC);
  EXPECT_EQ(unnamed.getBody(), nullptr);
  EXPECT_EQ(world.getDynamicSystem()->get_num_bodies(), bodies);
}

TEST(ObjectTest, DestructionReleasesBodyAndGeom) {
  XPhysis world;
  phy::c_dynamic_system* system = world.getDynamicSystem();
  const int32_t fixed = system->get_num_bodies();
  const int32_t geoms = world.getGeomHandler()->get_num_geoms();
  auto* ball = new XPhysis_Ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  auto* grid = new GeomObject(&world, "grid", PHY_OBJECT_STATIC, MakeGrid(2));
  EXPECT_EQ(system->get_num_dynamic_bodies(), 1);
  EXPECT_EQ(system->get_num_bodies(), fixed + 1);
  EXPECT_EQ(world.getGeomHandler()->get_num_geoms(), geoms + 2);
  delete ball;
  delete grid;
  EXPECT_EQ(system->get_num_dynamic_bodies(), 0);
  EXPECT_EQ(system->get_num_bodies(), fixed);
  EXPECT_EQ(world.getGeomHandler()->get_num_geoms(), geoms);
}

TEST(ObjectTest, AnEmptyNameIsReportedAndTheOldOneKept) {
  XPhysis world;
  testing::internal::CaptureStdout();
  XPhysis_Object object(&world, "", PHY_OBJECT_STATIC);
  object.setName("named");
  object.setName("");
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "(BPhysis_Object)Name == NULL\n(BPhysis_Object)Name == NULL\n");
  EXPECT_EQ(object.getName(), "named");
}

TEST(ObjectTest, TheMaterialHoldLastsOneStep) {
  XPhysis world;
  GeomObject post(&world, "post", PHY_OBJECT_STATIC, MakeGrid(1));
  post.setMaterial("gumi");
  EXPECT_EQ(post.getGeom()->material, 2u);
  post.setMaterialHold(1);
  post.update();
  EXPECT_EQ(post.getMaterialName(), "empty");
  EXPECT_EQ(post.getGeom()->material, 0u);
  EXPECT_EQ(post.getMaterialHold(), 0);
  post.update();
  EXPECT_EQ(post.getMaterialName(), "gumi");
  EXPECT_EQ(post.getGeom()->material, 2u);
  post.update();
  EXPECT_EQ(post.getMaterialName(), "gumi");
}

TEST(ObjectTest, CollisionBitsAndTheBallMask) {
  XPhysis world;
  XPhysis_Ball ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  uint32_t group = 99, mask = 99;
  ball.getCollisionBits(group, mask);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(mask, 3u);
  for (const auto& [value, expected] : {std::pair{0, 2u}, {-1, 2u}, {1, 0u}, {5, 0u}}) {
    ball.setBallMask(value);
    ball.getCollisionBits(group, mask);
    EXPECT_EQ(mask, expected) << "setBallMask(" << value << ")";
  }
  // Without a geom the outputs stay as they were.
  XPhysis_Object bare(&world, "bare", PHY_OBJECT_STATIC);
  bare.setCollisionBits(4, 4);
  group = mask = 77;
  bare.getCollisionBits(group, mask);
  EXPECT_EQ(group, 77u);
  EXPECT_EQ(mask, 77u);
}

TEST(ObjectTest, WithoutABodyVelocitiesAddUpAndForcesAreIgnored) {
  XPhysis world;
  XPhysis_Object loose(&world, "loose", PHY_OBJECT_DYNAMICS_INVISIBLE);
  loose.setLinearVelocity({1, 2, 3});
  loose.setLinearVelocity({1, 0, 0});
  VECTOR3 v{0, 0, 0};
  loose.getLinearVelocity(v);
  EXPECT_TRUE(Near(v, {2, 2, 3}));
  // The world updates every dynamic object, bodies or not.
  loose.addForce(1, 0, 0, 0, 1, 0);
  loose.setForceAndTorque({1, 0, 0}, {0, 0, 1});
  world.update(1.0f / 60.0f);
  EXPECT_EQ(world.getStepsThisCall(), 1);
  EXPECT_TRUE(Near(loose.getForceSum(), {0, 0, 0}));
  VECTOR3 w{5, 5, 5};
  loose.getAngularVelocity(w);
  EXPECT_TRUE(Near(w, {5, 5, 5}));
  EXPECT_NEAR(loose.getSpeed(), std::sqrt(17.0f), 1e-5f);
}

TEST(ObjectTest, ForceAndTorqueActForOneStep) {
  struct Case {
    VECTOR3 force, torque;
  };
  for (const Case& c : {Case{{4, 0, 0}, {0, 0, 3}}, Case{{4, 0, 0}, {3, 0, 0}}, Case{{0, -2, 1}, {1, 2, 3}},
                        Case{{1, 1, 1}, {0, 0, 0}}}) {
    XPhysis world;
    world.setGravity({0, 0, 0});
    XPhysis_Object block(&world, "block", PHY_OBJECT_DYNAMICS);
    block.setMass(2.0f);
    block.getBody()->inertia = 1.0f;
    block.getBody()->orientation = {0.2f, 0.4f, 0.1f, 0.8888f};
    block.getBody()->moved();
    block.addForce(c.force.x, c.force.y, c.force.z, c.torque.x, c.torque.y, c.torque.z);
    world.update(1.0f / 60.0f);
    VECTOR3 v, w;
    block.getLinearVelocity(v);
    block.getAngularVelocity(w);
    const float dt = 1.0f / 60.0f;
    EXPECT_TRUE(Near(v, c.force.Scale(dt / 2.0f), 1e-5f));
    EXPECT_TRUE(Near(w, c.torque.Scale(dt), 1e-4f));
    // The sums were applied and cleared: the next step adds nothing.
    world.update(1.0f / 60.0f);
    VECTOR3 v2;
    block.getLinearVelocity(v2);
    EXPECT_TRUE(Near(v2, v, 1e-6f));
  }
}

TEST(ObjectTest, SetMatrixPlacesGeomAndBody) {
  XPhysis world;
  const MATRIX4 m = Rigid(30, {1, 2, 3});
  for (int32_t kind : {PHY_OBJECT_STATIC, PHY_OBJECT_DYNAMICS, PHY_OBJECT_KINEMATICS}) {
    GeomObject object(&world, "o", kind, MakeGrid(1));
    object.setMatrix(m);
    MATRIX4 got;
    object.getGeomMatrix(got);
    EXPECT_TRUE(MatrixNear(got, m, 1e-6f)) << "kind " << kind;
    VECTOR3 p;
    object.getPosition(p);
    EXPECT_TRUE(Near(p, {1, 2, 3})) << "kind " << kind;
  }
  // Without a geom the identity.
  XPhysis_Object bare(&world, "bare", PHY_OBJECT_DYNAMICS);
  MATRIX4 got = m;
  bare.getGeomMatrix(got);
  EXPECT_TRUE(MatrixNear(got, Identity()));
}

TEST(ObjectTest, StoredTransformIsPredictedAndScaledByTheLocalOffset) {
  XPhysis world;
  world.setSubsteps(6);
  XPhysis_Ball ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  ball.setPosition({1, 2, 3});
  ball.setLinearVelocity({10, 0, 0});
  ball.setReferencePoint({1, 0, 0});
  world.setGravity({0, 0, 0});
  const float step = 1.0f / 360.0f;
  world.update(0.5f * step);  // nothing runs: half a step waits
  ball.storeTransform();
  MATRIX4 m;
  ball.getMatrix(m);
  EXPECT_NEAR(m.m[12], 1.0f + 10.0f * 0.5f * step * 1.2f, 1e-6f);
  EXPECT_NEAR(m.m[13], 2.0f, 1e-6f);
  EXPECT_TRUE(Near(ball.getOffset(), {0, 2, 3}));

  MATRIX4 scale;
  MatrixScaling(&scale, 2, 1, 1);
  ball.setLocalOffset(scale, true);
  ball.getMatrix(m);
  EXPECT_TRUE(MatrixNear(m, scale * ball.getStoredTransform()));
}

TEST(ObjectTest, LocalForcesScaleByTheirLengthAndTurnBackByTheGeom) {
  XPhysis world;
  GeomObject object(&world, "o", PHY_OBJECT_STATIC, MakeGrid(1));
  object.addLocalForce(3, 4, 0);
  EXPECT_TRUE(Near(object.getForceSum(), {15, 20, 0}));
  GeomObject turned(&world, "t", PHY_OBJECT_STATIC, MakeGrid(1));
  turned.setMatrix(Rigid(90, {0, 0, 0}));
  turned.addLocalForce(1, 0, 0);
  // The inverse of the placement's rotation takes x to the placement's
  // first column: the quarter turn sends x to -z, its inverse to +z.
  MATRIX4 placed;
  turned.getGeomMatrix(placed);
  EXPECT_TRUE(Near(turned.getForceSum(), {placed.m[0], placed.m[4], placed.m[8]}, 1e-5f));
  EXPECT_TRUE(Near(turned.getForceSum(), {0, 0, 1}, 1e-5f));
}

TEST(ObjectTest, OnlyAPositiveMassReachesTheBody) {
  XPhysis world;
  XPhysis_Object block(&world, "block", PHY_OBJECT_DYNAMICS);
  block.setMass(2.0f);
  EXPECT_FLOAT_EQ(block.getBody()->mass, 2.0f);
  EXPECT_FLOAT_EQ(block.getBody()->inverse_mass, 0.5f);
  for (float bad : {0.0f, -1.0f}) {
    block.setMass(bad);
    EXPECT_FLOAT_EQ(block.getMass(), bad);
    EXPECT_FLOAT_EQ(block.getBody()->mass, 2.0f);
    EXPECT_FLOAT_EQ(block.getBody()->inverse_mass, 0.5f);
  }
  // Only dynamic objects carry their mass into the body.
  XPhysis_Object fixed(&world, "fixed", PHY_OBJECT_STATIC);
  const float before = fixed.getBody()->mass;
  fixed.setMass(3.0f);
  EXPECT_FLOAT_EQ(fixed.getBody()->mass, before);
}

TEST(ObjectTest, DisableStopsTheBodyAndEnableWakesIt) {
  XPhysis world;
  XPhysis_Ball ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  ball.setLinearVelocity({1, 2, 3});
  ball.setAngularVelocity({1, 0, 0});
  ball.getBody()->sleep_timer = 1.5f;
  ball.disable();
  EXPECT_EQ(ball.getBody()->awake, 0);
  EXPECT_FLOAT_EQ(ball.getBody()->sleep_timer, 0.0f);
  EXPECT_TRUE(Near(ball.getBody()->linear_velocity, {0, 0, 0}));
  EXPECT_TRUE(Near(ball.getBody()->angular_velocity, {0, 0, 0}));
  ball.enable();
  EXPECT_EQ(ball.getBody()->awake, 1);
}

TEST(ObjectTest, SpinnersCountTurns) {
  FakeMesh spinner;
  spinner.settings.Device = 17;
  XPhysis world;
  world.setSubsteps(6);
  world.update(0);  // 360 steps per second from now on
  GeomObject object(&world, "spinner", PHY_OBJECT_DYNAMICS, MakeGrid(1), spinner.mesh());
  object.setSpinAxis({1, 0, 0});
  // 0.5001 pi per step, three steps: 1.5 pi.
  object.setAngularVelocity({0.5001f * kPi * 360.0f, 0, 0});
  for (int i = 0; i < 3; ++i) object.update();
  EXPECT_EQ(object.getFullTurns(), 1);
  EXPECT_EQ(object.getHalfTurns(), 3);

  // Another shape code counts nothing.
  spinner.mesh()->l_pPhySettings.Device = 16;
  for (int i = 0; i < 3; ++i) object.update();
  EXPECT_EQ(object.getFullTurns(), 1);
}

}  // namespace
