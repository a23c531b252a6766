// Rollover wires, spot targets and drop targets moving as the script's
// contact table sees balls touching them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/mesh.h"
#include "script/detector_callback.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;
using tablephy_test::MatrixNear;

namespace {

constexpr float kSwitchStep = 1.0f / 360.0f;

MATRIX4 Translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

// A turn about the mesh's x axis by -degrees, as the wire and the spot
// target lean.
MATRIX4 Lean(float degrees) { return TurnX(-degrees); }

class SwitchAnimation : public TableFixture {
 protected:
  SwitchAnimation() {
    LoadScript(Event("common", "first_init", ""));
    MakeWorld();
  }
  ~SwitchAnimation() override { table.reset(); }

  // A switch mesh of the shape code, with a collider when asked.
  cMesh* Switch(int32_t shapeCode, bool collider = true) {
    meshes.push_back(std::make_unique<cMesh>(nullptr, 0));
    cMesh* mesh = meshes.back().get();
    mesh->Name = "switch" + std::to_string(meshes.size());
    mesh->l_pPhySettings.Device = shapeCode;
    if (collider) mesh->SetPhysics(new XPhysis_Box(table->world, mesh->Name, PHY_OBJECT_DETECTOR_VISIBLE, mesh));
    return mesh;
  }
  XPhysis_Ball* MovingBall(float speed) {
    XPhysis_Ball* ball = AddBall();
    ball->setPosition({0, 1000.0f * static_cast<float>(table->balls.size()), 0});
    ball->setLinearVelocity({speed, 0, 0});
    return ball;
  }
  c_XMLPhy_detector_callback& Contacts() { return *table->script->getDetectorCallback(); }
  // A contact report between a ball and the switch, as the world makes one.
  void Touch(BPhysis_Object* ball, cMesh* mesh) {
    Contacts().addContact(ball, mesh->GetPhysics(), sContactPair{});
    Contacts().update(0.0f, 1.0f);
  }
  // Ages the contact table by that much physics time.
  void Age(float seconds) { Contacts().update(seconds, 1.0f); }
  // The caller's placement for the step, then the animation.
  void Animate(cMesh* mesh, float dt, const MATRIX4& placement = Translation(3, 4, 5)) {
    mesh->SetMatrix(placement);
    table->animateSwitch(mesh, dt);
  }

  std::vector<std::unique_ptr<cMesh>> meshes;  // outlive the world's objects
};

TEST_F(SwitchAnimation, ASpotTargetSwingsBackOnItsSpringWithinItsBounds) {
  XPhysis_Ball* ball = MovingBall(100);
  cMesh* target = Switch(33);
  BPhysis_Object* physics = target->GetPhysics();
  EXPECT_EQ(physics->getSwitchPosition(), 0.0f) << "at rest when made";
  EXPECT_EQ(physics->getSwitchVelocity(), 0.0f);

  Touch(ball, target);
  Animate(target, kSwitchStep);
  EXPECT_NEAR(physics->getSwitchPosition(), 100.0f / 360.0f, 1e-5f);
  EXPECT_NEAR(physics->getSwitchVelocity(), 100.0f / 360.0f, 1e-5f);
  EXPECT_TRUE(MatrixNear(*target->GetMatrixPtr(), Lean(100.0f / 360.0f) * Translation(3, 4, 5)));

  Age(0.06f);
  float lowest = 0;
  for (int i = 0; i < 720; ++i) {
    Animate(target, kSwitchStep);
    lowest = std::min(lowest, physics->getSwitchPosition());
  }
  EXPECT_LT(lowest, 0.0f) << "it swings past rest";
  EXPECT_NEAR(physics->getSwitchPosition(), 0.0f, 1e-3f) << "and settles";

  for (float dt : {0.5f, 1.0f, 3.0f}) {
    Touch(ball, target);
    Animate(target, dt);
    EXPECT_LE(physics->getSwitchPosition(), 4.5f) << dt;
    EXPECT_LE(physics->getSwitchVelocity(), 200.5f) << dt;
    Age(0.06f);
    for (int i = 0; i < 5; ++i) {
      Animate(target, dt);
      EXPECT_GE(physics->getSwitchPosition(), -2.5f) << dt;
      EXPECT_LE(physics->getSwitchPosition(), 4.5f) << dt;
      EXPECT_GE(physics->getSwitchVelocity(), -200.5f) << dt;
      EXPECT_LE(physics->getSwitchVelocity(), 200.5f) << dt;
    }
  }
}

TEST_F(SwitchAnimation, ADropTargetSinksTenDeep) {
  XPhysis_Ball* ball = MovingBall(10);
  cMesh* target = Switch(28);
  Touch(ball, target);
  for (int i = 0; i < 40; ++i) Animate(target, kSwitchStep);
  EXPECT_EQ(target->GetPhysics()->getSwitchPosition(), 10.0f);
  EXPECT_TRUE(MatrixNear(*target->GetMatrixPtr(), Translation(3, 4.5f, 5.25f)));

  Age(0.06f);
  for (int i = 0; i < 40; ++i) Animate(target, kSwitchStep);
  EXPECT_EQ(target->GetPhysics()->getSwitchPosition(), 0.0f);
  EXPECT_TRUE(MatrixNear(*target->GetMatrixPtr(), Translation(3, 4, 5)));
}

TEST_F(SwitchAnimation, TheMotionTurnsInTheMeshsOwnBaseFrame) {
  XPhysis_Ball* ball = MovingBall(0);
  cMesh* wire = Switch(6);
  MATRIX4 base;
  MatrixRotationY(&base, 0.7f);
  base.m[12] = 9;  // the base's move plays no part
  wire->SetBaseMatrix(base);
  Touch(ball, wire);
  for (int i = 0; i < 30; ++i) Animate(wire, kSwitchStep);
  MATRIX4 turn, back;
  MatrixRotationY(&turn, 0.7f);
  MatrixRotationY(&back, -0.7f);
  EXPECT_TRUE(MatrixNear(*wire->GetMatrixPtr(), back * Lean(18) * turn * Translation(3, 4, 5), 1e-4f));
}

TEST_F(SwitchAnimation, OtherMeshesAndMeshesWithoutAColliderKeepTheirMatrix) {
  XPhysis_Ball* ball = MovingBall(100);
  for (int32_t code : {0, 10, 20, 21, 27}) {
    cMesh* mesh = Switch(code);
    Touch(ball, mesh);
    Animate(mesh, kSwitchStep, Translation(1, 2, 3));
    EXPECT_TRUE(MatrixNear(*mesh->GetMatrixPtr(), Translation(1, 2, 3), 0.0f)) << code;
    EXPECT_EQ(mesh->GetPhysics()->getSwitchPosition(), 0.0f) << code;
  }
  cMesh* bare = Switch(6, false);
  MATRIX4 base;
  MatrixRotationZ(&base, 0.3f);
  bare->SetBaseMatrix(base);
  Animate(bare, kSwitchStep, Translation(1, 2, 3));
  EXPECT_TRUE(MatrixNear(*bare->GetMatrixPtr(), Translation(1, 2, 3)));
}

TEST_F(SwitchAnimation, TheFirstTouchingBallOfTheListDecides) {
  XPhysis_Ball* slow = MovingBall(36);
  XPhysis_Ball* fast = MovingBall(72);
  MovingBall(0);  // touches nothing
  cMesh* target = Switch(33);
  Touch(fast, target);
  Touch(slow, target);
  Animate(target, kSwitchStep);
  EXPECT_NEAR(target->GetPhysics()->getSwitchPosition(), 0.1f, 1e-5f);

  std::swap(table->balls[0], table->balls[1]);
  target->GetPhysics()->setSwitchPosition(0);
  target->GetPhysics()->setSwitchVelocity(0);
  Animate(target, kSwitchStep);
  EXPECT_NEAR(target->GetPhysics()->getSwitchPosition(), 0.2f, 1e-5f);
}

// A ball resting on a rollover wire in a stepping world, the wire animated
// after every substep as the table's step does.
TEST_F(SwitchAnimation, AWireUnderARestingBallLeansAndComesBackAfterTheContactLapses) {
  XPhysis& world = *table->world;
  world.setSubsteps(6);
  world.setGravity({0, -100, 0});
  meshes.push_back(std::make_unique<cMesh>(nullptr, 0));
  cMesh* wire = meshes.back().get();
  wire->Name = "rollover1";
  wire->l_pPhySettings.Device = 6;
  auto* collider =
      new tablephy_test::GeomObject(&world, "rollover1", PHY_OBJECT_STATIC, tablephy_test::MakeGrid(5), wire);
  XPhysis_Ball* ball = AddBall();
  ball->setPosition({0, 0.99f, 0});
  std::vector<float> angles;
  std::vector<float> touch;
  world.setPostStepFunction([&](double dt) {
    wire->SetMatrix(Translation(0, 0, 0));
    table->animateSwitch(wire, static_cast<float>(dt));
    angles.push_back(collider->getSwitchPosition());
    touch.push_back(Contacts().getTouchTime(ball, collider));
  });

  for (int frame = 0; frame < 3; ++frame) world.update(1.0f / 60.0f);
  ASSERT_EQ(angles.size(), 18u);
  EXPECT_NEAR(angles[0], 1.0f, 1e-4f);
  EXPECT_NEAR(angles[17], 18.0f, 1e-4f) << "full lean after 0.05 s";
  world.update(1.0f / 60.0f);
  EXPECT_EQ(angles.back(), 18.0f) << "and held";
  EXPECT_TRUE(MatrixNear(*wire->GetMatrixPtr(), Lean(18)));

  // Lifted away: the lean holds while the contact still counts, then goes.
  ball->setPosition({0, 500, 0});
  ball->setLinearVelocity({0, 0, 0});
  angles.clear();
  touch.clear();
  for (int frame = 0; frame < 8; ++frame) world.update(1.0f / 60.0f);
  size_t released = 0;
  while (released < touch.size() && touch[released] > 0.15f) ++released;
  ASSERT_GE(released, 17u);
  ASSERT_LE(released, 19u);
  for (size_t i = 0; i < released; ++i) EXPECT_EQ(angles[i], 18.0f) << i;
  EXPECT_NEAR(angles[released], 17.0f, 1e-4f);
  EXPECT_EQ(angles[released + 17], 0.0f) << "back at rest 0.05 s later";
}

}  // namespace
