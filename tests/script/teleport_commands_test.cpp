// Transfers, targets and magnets of the teleport command.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "script/script_test_support.h"
#include "script/table_model_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;
using tablephy_test::Near;

namespace {

// Keeps every local force it is given.
class ForceRecordingBall : public XPhysis_Ball {
 public:
  explicit ForceRecordingBall(BPhysis* world) : XPhysis_Ball(world, "ball", PHY_OBJECT_DYNAMICS) {}
  void addLocalForce(float x, float y, float z) override {
    forces.push_back({x, y, z});
    XPhysis_Ball::addLocalForce(x, y, z);
  }
  std::vector<VECTOR3> forces;
};

class Teleport : public ScriptFixture {
 protected:
  Teleport() {
    Load(Event("standard", "unused", ""));
    script->setPhysics(&world);
    ball = new ForceRecordingBall(&world);
    // Two ball locks whose exits lie 10 apart; the exits' y axis is +z.
    MATRIX4 exitBase = tablephy_test::Identity();
    exitBase.m[4] = 0;
    exitBase.m[5] = 0;
    exitBase.m[6] = 2;  // not unit: the direction is normalised
    for (const char* name : {"lock_a", "lock_b"}) {
      const float x = name[5] == 'a' ? 0.0f : 10.0f;
      model.Box(model.Object(name), "exit", {x - 1, 0, -1}, {x + 1, 2, 1}, MESH_PHYSICS_NONE, nullptr, &exitBase);
    }
    model.Box(model.Object("other"), "exit", {50, 0, 0}, {52, 2, 2});
    cObjectEntry* magnets = model.Object("magnets");
    model.Box(magnets, "pole", {-1, -1, -1}, {1, 1, 1});
    pole = model.Box(magnets, "pole_physics", {4, -1, -1}, {6, 1, 1}, MESH_PHYSICS_STATIC, &world);
  }

  int32_t Run(const std::string& children, BPhysis_Object* a) {
    return RunWithPair("<do type=\"teleport\">" + children + "</do>", a, nullptr);
  }
  VECTOR3 Spin() {
    VECTOR3 spin{0, 0, 0};
    ball->getAngularVelocity(spin);
    return spin;
  }
  void Place(const VECTOR3& at, const VECTOR3& velocity, const VECTOR3& spin) {
    ball->setPosition(at);
    ball->setLinearVelocity(velocity);
    ball->setAngularVelocity(spin);
    ball->setMaterialHold(0);
    ball->forces.clear();
  }

  TableModel model;  // before the script, which copies the object manager
  ForceRecordingBall* ball = nullptr;
  cMesh* pole = nullptr;
};

TEST_F(Teleport, TransferKeepsTheSpeedAlongTheTargetsYAxis) {
  Place({3, 4, 5}, {0, 300, 0}, {1, 2, 3});
  Run("<transfer object=\"lock_*\" mesh=\"exit\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), {10, 1, 0})) << "the last of the two matches wins";
  EXPECT_TRUE(Near(Velocity(ball), {0, 0, 300}, 1e-3f));
  EXPECT_TRUE(Near(Spin(), {0, 0, 0}));

  // Nothing without A, or with a pattern that matches nothing or is empty.
  Place({3, 4, 5}, {0, 300, 0}, {1, 2, 3});
  Run("<transfer object=\"lock_*\" mesh=\"exit\"/>", nullptr);
  Run("<transfer object=\"lock_*\" mesh=\"entry\"/><transfer object=\"\" mesh=\"exit\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), {3, 4, 5}));
}

TEST_F(Teleport, TargetStopsTheBallAboveTheCentreOnTheMovingTable) {
  Place({3, 4, 5}, {7, 8, 9}, {1, 2, 3});
  Run("<target object=\"lock_a\" mesh=\"exit\" y=\"5\" z=\"bad\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), {0, 6, 0})) << "5 above the centre; a bad number keeps 0";
  EXPECT_TRUE(Near(Velocity(ball), {0, 0, 0}));
  EXPECT_TRUE(Near(Spin(), {0, 0, 0}));

  // The anchor moved 10 along x from its reference point: targets follow.
  world.getEmptyObject()->setReferencePoint({1, 0, 0});
  world.getEmptyObject()->setPosition({11, 0, 0});
  Run("<target object=\"lock_a\" mesh=\"exit\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), {10, 1, 0}));
}

TEST_F(Teleport, MagnetPullsOnlyInsideItsZone) {
  Var("magnet_length")->SetFloat(99);
  Var("magnet_is_active")->SetInt(1);
  Place({20, 0, 0}, {2, 0, 0}, {0, 4, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole\"/>", ball);
  EXPECT_EQ(Int("magnet_is_active"), 0);
  EXPECT_EQ(Float("magnet_length"), 99.0f) << "outside the zone the length is not written";
  EXPECT_TRUE(ball->forces.empty());

  // Half the default zone of 14 away: k = 0.5^4 / 0.6.
  Place({7, 0, 0}, {2, 0, 0}, {0, 4, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole\"/>", ball);
  ASSERT_EQ(ball->forces.size(), 1u);
  EXPECT_TRUE(Near(ball->forces[0], {-2.1875f, 0, 0}));
  EXPECT_TRUE(Near(Velocity(ball), {2 * 0.9973958f, 0, 0}));
  EXPECT_TRUE(Near(Spin(), {0, 4 * 0.9947917f, 0}));
  EXPECT_EQ(ball->getMaterialHold(), 1) << "the ball's material is held for a step";
  EXPECT_EQ(Int("magnet_is_active"), 1);
  EXPECT_FLOAT_EQ(Float("magnet_length"), 7.0f);

  // A wider zone and a weaker force reach it from 20 away.
  Place({20, 0, 0}, {0, 0, 0}, {0, 0, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole\" magnetZone=\"40\" force=\"10\"/>", ball);
  ASSERT_EQ(ball->forces.size(), 1u);
  const float k = 0.0625f / 0.6f;
  EXPECT_TRUE(Near(ball->forces[0], {-k * 7.0f, 0, 0}));
}

TEST_F(Teleport, MagnetAtTheTarget) {
  // "instant" puts the ball on the target at rest.
  Place({3, 0, 0}, {2, 0, 0}, {0, 4, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole\" type=\"instant\" y=\"1\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), {0, 1, 0}));
  EXPECT_TRUE(Near(Velocity(ball), {0, 0, 0}));
  EXPECT_TRUE(Near(Spin(), {0, 0, 0}));
  EXPECT_EQ(ball->getMaterialHold(), 1);
  EXPECT_FLOAT_EQ(Float("magnet_length"), std::sqrt(10.0f));

  // Sitting on it: no force and no damping, but active.
  Place({0.005f, 0, 0}, {2, 0, 0}, {0, 4, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole\"/>", ball);
  EXPECT_TRUE(ball->forces.empty());
  EXPECT_TRUE(Near(Velocity(ball), {2, 0, 0}));
  EXPECT_EQ(ball->getMaterialHold(), 0);
  EXPECT_EQ(Int("magnet_is_active"), 1);
  EXPECT_NEAR(Float("magnet_length"), 0.005f, 1e-6f);

  // Without A, a mesh or its name, only the flag is cleared.
  Var("magnet_length")->SetFloat(99);
  Run("<magnet object=\"magnets\" mesh=\"pole\"/>", nullptr);
  EXPECT_EQ(Int("magnet_is_active"), 0);
  for (const char* magnet : {"<magnet object=\"magnets\" mesh=\"none\"/>", "<magnet object=\"magnets\"/>"}) {
    Var("magnet_is_active")->SetInt(1);
    Run(magnet, ball);
    EXPECT_EQ(Int("magnet_is_active"), 0) << magnet;
  }
  EXPECT_EQ(Float("magnet_length"), 99.0f);
}

TEST_F(Teleport, MagnetOnAMeshWithPhysicsAimsAtItsGeom) {
  MATRIX4 geom;
  pole->GetPhysics()->getGeomMatrix(geom);
  const VECTOR3 target{geom.m[12] + 1.0f, geom.m[13], geom.m[14]};
  ASSERT_FALSE(Near(target, {6, 0, 0})) << "the geom's place differs from the mesh centre's";
  Place(target.Add({0, 2, 0}), {0, 0, 0}, {0, 0, 0});
  Run("<magnet object=\"magnets\" mesh=\"pole_physics\" x=\"1\" type=\"instant\"/>", ball);
  EXPECT_TRUE(Near(Position(ball), target));
  EXPECT_FLOAT_EQ(Float("magnet_length"), 2.0f);
}

}  // namespace
