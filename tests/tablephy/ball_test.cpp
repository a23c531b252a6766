#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_kinds.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

float SphereRadius(const XPhysis_Object& object) {
  return static_cast<const phy::c_geom_sphere*>(object.getGeom())->get_radius();
}

TEST(BallTest, ANewBallIsTheTableBall) {
  XPhysis world;
  XPhysis_Ball ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  EXPECT_EQ(ball.getShape(), PHY_SHAPE_BALL);
  EXPECT_FLOAT_EQ(ball.getSize(), 1.0f);
  EXPECT_FLOAT_EQ(ball.getDrawSize(), 1.0f);
  EXPECT_FLOAT_EQ(ball.getRadius(), 1.0f);
  EXPECT_FLOAT_EQ(ball.getMass(), 1.0f);
  const phy::c_body* body = ball.getBody();
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->mass, 0.07f, 1e-7f);
  EXPECT_NEAR(body->inverse_mass, 1.0f / 0.07f, 1e-4f);
  EXPECT_NEAR(body->inertia, 0.028f, 1e-7f);
  EXPECT_EQ(body->awake, 1);

  const phy::i_geom_placeable* geom = ball.getGeom();
  ASSERT_NE(geom, nullptr);
  EXPECT_EQ(phy::geom_kind_of(geom->type), phy::geom_kind_sphere);
  EXPECT_NE(geom->type & phy::kGeomReportFlag, 0u);
  EXPECT_EQ(geom->get_body(), body);
  EXPECT_EQ(geom->user_data, static_cast<const BPhysis_Object*>(&ball));
  EXPECT_FLOAT_EQ(SphereRadius(ball), 1.0f);
  EXPECT_EQ(geom->group, 2u);
  EXPECT_EQ(geom->collide_mask, 3u);
  EXPECT_EQ(ball.getMaterialName(), "golyo");
  EXPECT_EQ(geom->material, 5u);
  EXPECT_FALSE(ball.isLimiterActive());
}

TEST(BallTest, SetSizeScalesRadiusMassAndInertia) {
  XPhysis world;
  XPhysis_Ball ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball.setSize(2.0f);
  EXPECT_FLOAT_EQ(ball.getSize(), 2.0f);
  EXPECT_FLOAT_EQ(SphereRadius(ball), 2.0f);
  EXPECT_NEAR(ball.getBody()->mass, 0.14f, 1e-7f);
  EXPECT_NEAR(ball.getBody()->inertia, 0.224f, 1e-6f);
  EXPECT_FLOAT_EQ(ball.getMass(), 1.0f);  // the base mass stays

  // A ball without a body keeps its size.
  XPhysis_Ball loose(&world, "loose", PHY_OBJECT_DYNAMICS_INVISIBLE);
  EXPECT_EQ(loose.getBody(), nullptr);
  loose.setSize(3.0f);
  EXPECT_FLOAT_EQ(loose.getSize(), 1.0f);
}

TEST(BallTest, SpinAboveOneHundredIsPulledBackAndAllSpinDecays) {
  XPhysis world;
  world.setSubsteps(6);
  world.update(0);  // 360 steps per second: k = 1/6
  XPhysis_Ball ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  const float k = 1.0f / 6.0f;
  struct Case {
    float spin, expected;
  };
  for (const Case& c : {Case{130, (130 - 30 * k * 0.25f) * (1 - 0.02f * k)}, Case{50, 50 * (1 - 0.02f * k)}}) {
    ball.setAngularVelocity({0, 0, c.spin});
    ball.update();
    VECTOR3 w;
    ball.getAngularVelocity(w);
    EXPECT_NEAR(w.z, c.expected, 1e-3f) << "spin " << c.spin;
    EXPECT_FLOAT_EQ(w.x, 0.0f);
  }
}

TEST(BallTest, TheLimiterWaitsFiveStepsThenHoldsTheLimitTimesDecay) {
  XPhysis world;
  world.setSubsteps(6);
  world.update(0);
  XPhysis_Ball ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball.setLinearVelocity({400, 0, 0});
  std::vector<float> speeds;
  for (int i = 0; i < 9; ++i) {
    ball.update();
    VECTOR3 v;
    ball.getLinearVelocity(v);
    speeds.push_back(v.x);
  }
  // The step it starts and five more keep the ball's own speed.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(speeds[i], 400.0f) << "step " << i;
  float decay = 1.0f;
  for (int i = 6; i < 9; ++i) {
    decay *= 0.9995f;
    EXPECT_FLOAT_EQ(speeds[i], 300.0f * decay) << "step " << i;
  }
  EXPECT_TRUE(ball.isLimiterActive());

  // Turning away from the start direction ends it at the next check.
  ball.setLinearVelocity({0, 290, 0});
  ball.update();
  EXPECT_FALSE(ball.isLimiterActive());
  VECTOR3 v;
  ball.getLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.y, 290.0f);
}

TEST(BallTest, ABallBelowThreeQuartersOfTheLimitIsLetGo) {
  XPhysis world;
  world.setSubsteps(6);
  world.update(0);
  XPhysis_Ball ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball.setLinearVelocity({301, 0, 0});
  for (int i = 0; i < 6; ++i) ball.update();
  ball.setLinearVelocity({200, 0, 0});
  ball.update();
  EXPECT_FALSE(ball.isLimiterActive());
  VECTOR3 v;
  ball.getLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 200.0f);
}

TEST(BallTest, ABallFromAMeshEndsWithOneMovableBodyCarryingItsSphere) {
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-1, -1, -1}, {1, 1, 1});
  XPhysis world;
  phy::c_dynamic_system* system = world.getDynamicSystem();

  // A dynamic ball keeps its body and is resized to 1.
  XPhysis_Ball dynamic(&world, "mesh_ball", PHY_OBJECT_DYNAMICS, mesh.mesh());
  EXPECT_EQ(dynamic.getMesh(), mesh.mesh());
  EXPECT_FLOAT_EQ(dynamic.getSize(), 1.0f);
  EXPECT_EQ(dynamic.getGeom()->get_body(), dynamic.getBody());
  EXPECT_EQ(system->get_num_dynamic_bodies(), 1);

  // An invisible one keeps the size of its box and gets a body now.
  XPhysis_Ball invisible(&world, "mesh_ball2", PHY_OBJECT_DYNAMICS_INVISIBLE, mesh.mesh());
  const float size = ((2.0f + 2.0f + 2.0f) / 3.0f) * 0.5f - 0.349619f;
  EXPECT_FLOAT_EQ(invisible.getSize(), size);
  ASSERT_NE(invisible.getBody(), nullptr);
  EXPECT_EQ(invisible.getGeom()->get_body(), invisible.getBody());
  EXPECT_FLOAT_EQ(SphereRadius(invisible), size);
  EXPECT_NEAR(invisible.getBody()->mass, size * 0.07f, 1e-6f);
  EXPECT_EQ(system->get_num_dynamic_bodies(), 2);
}

TEST(BallTest, BoxPlaneAndAnchorHaveNoGeom) {
  FakeMesh mesh;
  XPhysis world;
  XPhysis_Box box(&world, "box", PHY_OBJECT_STATIC, mesh.mesh());
  XPhysis_Plane plane(&world, "plane", PHY_OBJECT_STATIC, mesh.mesh());
  EXPECT_EQ(box.getShape(), PHY_SHAPE_BOX);
  EXPECT_EQ(plane.getShape(), PHY_SHAPE_PLANE);
  EXPECT_EQ(box.getGeom(), nullptr);
  EXPECT_EQ(plane.getGeom(), nullptr);
  EXPECT_EQ(box.getMesh(), mesh.mesh());
  EXPECT_TRUE(Near(box.getExtents(), {0, 0, 0}));
}

}  // namespace
