#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewind_test_util.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;
using namespace rewind_test;

VECTOR3 PositionOf(BPhysis_Object* object) {
  VECTOR3 p{0, 0, 0};
  object->getPosition(p);
  return p;
}

VECTOR3 VelocityOf(BPhysis_Object* object) {
  VECTOR3 v{0, 0, 0};
  object->getLinearVelocity(v);
  return v;
}

// A ball, a spinner with its joint and a post, in a world without gravity.
class Restore : public ::testing::Test {
 protected:
  Restore() {
    world.setGravity({0, 0, 0});
    ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
    MakeBoxMesh(spinnerMesh, {-2, -1, -0.1f}, {2, 1, 0.1f});
    spinnerMesh.settings.Device = 17;
    spinnerMesh.settings.Mass = 1;
    spinnerMesh.local = Rigid(0, {-8, 3, 0});
    spinner = spinnerMesh.make<XPhysis_Mesh>(world, "spinner", PHY_OBJECT_DYNAMICS);
  }
  XPhysis world;
  FakeMesh spinnerMesh;
  XPhysis_Ball* ball = nullptr;
  XPhysis_Mesh* spinner = nullptr;
};

TEST_F(Restore, EveryRecordedFieldComesBack) {
  ball->setSize(1.5f);
  ball->setMatrix(Rigid(90, {1, 2, 3}));
  ball->setLinearVelocity({4, 5, 6});
  ball->setAngularVelocity({0.5f, 0.25f, 2});
  ball->setCollisionBits(2, 19);
  spinner->setFullTurns(7);
  BPhysis_Joint* joint = spinner->getJoints().front();
  joint->setMotorParams(true, 3, 2);
  joint->setLimitsEx(true, -10, 20, 0.5f, 0.25f);
  BPhysis_ReWind entry;
  entry.capture(world);

  ball->setSize(1.0f);
  ball->setMatrix(Rigid(0, {9, 9, 9}));
  ball->setLinearVelocity({0, 0, 0});
  ball->setAngularVelocity({0, 0, 0});
  ball->setCollisionBits(1, 1);
  spinner->setFullTurns(99);
  joint->setMotorParams(false, 0, 0);
  joint->setLimitsEx(false, 0, 0, 0, 0);

  entry.restore(world);
  EXPECT_EQ(ball->getSize(), 1.5f);
  EXPECT_TRUE(Near(PositionOf(ball), {1, 2, 3}));
  EXPECT_TRUE(Near(VelocityOf(ball), {4, 5, 6}));
  VECTOR3 w;
  ball->getAngularVelocity(w);
  EXPECT_TRUE(Near(w, {0.5f, 0.25f, 2}));
  uint32_t group = 0, mask = 0;
  ball->getCollisionBits(group, mask);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(mask, 19u);
  MATRIX4 rotation;
  ball->getRotation(rotation);
  EXPECT_TRUE(MatrixNear(rotation, Rigid(90, {0, 0, 0}), 1e-5f));
  EXPECT_EQ(spinner->getFullTurns(), 7);
  EXPECT_TRUE(joint->isMotorEnabled());
  EXPECT_EQ(joint->getMotorVelocity(), 3);
  EXPECT_EQ(joint->getMotorForce(), 2);
  EXPECT_TRUE(joint->areLimitsEnabled());
  EXPECT_EQ(joint->getLowLimit(), -10);
  EXPECT_EQ(joint->getHighLimit(), 20);
  EXPECT_EQ(joint->getLimitParameter1(), 0.5f);
  EXPECT_EQ(joint->getLimitParameter2(), 0.25f);
}

TEST_F(Restore, RecordsFindTheirObjectsAgainByName) {
  ball->setPosition({1, 2, 3});
  BPhysis_ReWind entry;
  entry.capture(world);
  sReWindObject ghost;
  ghost.name = "never_made";
  entry.getState()->objects.insert(entry.getState()->objects.begin(), ghost);

  // The ball made again under its name: the record moves the new one.
  delete ball;
  ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball->setPosition({7, 7, 7});
  entry.restore(world);
  EXPECT_TRUE(Near(PositionOf(ball), {1, 2, 3}));
  EXPECT_EQ(entry.getState()->objects[0].object, nullptr) << "a name that resolves to nothing is skipped";
  EXPECT_EQ(entry.getState()->objects[1].object, world.getEmptyObject());

  // Read from bytes: no pointers, only names.
  auto back = Loaded(Saved(entry));
  ball->setPosition({7, 7, 7});
  back->restore(world);
  EXPECT_TRUE(Near(PositionOf(ball), {1, 2, 3}, 2e-3f));
}

TEST_F(Restore, JointsAndJointRecordsPairUpUntilEitherEnds) {
  BPhysis_Joint* joint = spinner->getJoints().front();
  BPhysis_ReWind entry;
  entry.capture(world);
  sReWindObject* record = nullptr;
  for (sReWindObject& r : entry.getState()->objects) {
    if (r.name == "spinner") record = &r;
  }
  ASSERT_NE(record, nullptr);
  record->joints[0].motorVelocity = 5;
  record->joints.push_back(record->joints[0]);
  record->joints[1].motorVelocity = 9;
  entry.restore(world);
  EXPECT_EQ(joint->getMotorVelocity(), 5) << "the extra record is ignored";

  record->joints.clear();
  joint->setMotorParams(true, 1, 1);
  entry.restore(world);
  EXPECT_EQ(joint->getMotorVelocity(), 1) << "a joint without a record keeps its settings";
}

TEST_F(Restore, BlendingMovesEachEndAlongItsVelocity) {
  const VECTOR3 start{1, 2, 3}, v{6, -3, 1.5f};
  ball->setPosition(start);
  ball->setLinearVelocity(v);
  BPhysis_ReWind a;
  a.capture(world);
  ball->setPosition(start.Add(v.Scale(1.0f / 30.0f)));
  BPhysis_ReWind b;
  b.capture(world);

  for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    SCOPED_TRACE(t);
    a.restoreBlended(world, b, t);
    EXPECT_TRUE(Near(PositionOf(ball), start.Add(v.Scale(t / 30.0f)), 1e-5f));
    EXPECT_TRUE(Near(VelocityOf(ball), v));
  }

  // The ends are the frames themselves, whatever the velocities say.
  ball->setPosition({0, 0, 0});
  ball->setLinearVelocity({1, 0, 0});
  ball->setMatrix(Rigid(90, {0, 0, 0}));
  BPhysis_ReWind c;
  c.capture(world);
  ball->setPosition({5, 5, 5});
  ball->setLinearVelocity({0, 2, 0});
  ball->setMatrix(Rigid(0, {5, 5, 5}));
  BPhysis_ReWind d;
  d.capture(world);
  c.restoreBlended(world, d, 0.0f);
  EXPECT_TRUE(Near(PositionOf(ball), {0, 0, 0}));
  EXPECT_TRUE(Near(VelocityOf(ball), {1, 0, 0}));
  c.restoreBlended(world, d, 1.0f);
  EXPECT_TRUE(Near(PositionOf(ball), {5, 5, 5}));
  EXPECT_TRUE(Near(VelocityOf(ball), {0, 2, 0}));
  c.restoreBlended(world, d, 0.5f);
  MATRIX4 rotation;
  ball->getRotation(rotation);
  EXPECT_TRUE(MatrixNear(rotation, Rigid(45, {0, 0, 0}), 1e-5f)) << "the lerped quaternion, normalised";
}

TEST_F(Restore, ABlendTouchesOnlyObjectsOfBothFrames) {
  BPhysis_ReWind a;
  a.capture(world);
  auto* late = new XPhysis_Ball(&world, "late", PHY_OBJECT_DYNAMICS);
  late->setPosition({3, 3, 3});
  BPhysis_ReWind b;
  b.capture(world);
  late->setPosition({8, 8, 8});
  a.restoreBlended(world, b, 0.5f);
  EXPECT_TRUE(Near(PositionOf(late), {8, 8, 8}));
  BPhysis_ReWind empty;
  empty.reset();
  ball->setPosition({4, 4, 4});
  empty.restoreBlended(world, b, 0.5f);
  EXPECT_TRUE(Near(PositionOf(ball), {4, 4, 4}));
}

TEST_F(Restore, ContactsReplayByTheirSubstep) {
  RecordingDetector detector;
  BPhysis_ReWind entry;
  auto* post = new XPhysis_Ball(&world, "post", PHY_OBJECT_DYNAMICS);
  auto* gone = new XPhysis_Ball(&world, "gone", PHY_OBJECT_DYNAMICS);
  entry.addContact(ball, post, 3);
  entry.addContact(ball, spinner, 1);
  entry.addContact(ball, gone, 3);
  entry.addContact(post, ball, 3);
  delete gone;

  entry.replayContacts(world, 3);  // no detector: nothing to hand them to
  world.setDetectorCallback(&detector);
  entry.replayContacts(world, 3);
  ASSERT_EQ(detector.contacts.size(), 2u) << "only substep 3; the vanished object's contact is dropped";
  EXPECT_EQ(detector.contacts[0].ball, ball);
  EXPECT_EQ(detector.contacts[0].other, post);
  EXPECT_EQ(detector.contacts[1].ball, post);
  EXPECT_EQ(detector.contacts[1].other, ball);
  EXPECT_TRUE(Near(detector.contacts[0].contact.direction, {0, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(detector.contacts[0].contact.normal, {0, 0, 0}, 0.0f));
  world.setDetectorCallback(nullptr);
}

}  // namespace
