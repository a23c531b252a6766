// The table's per-physics-step hook: the replay frame it records, the nudge
// and anchor springs, the tilt timers, the ring's advance and the contact
// tags; and a flipper key reaching a real flipper within one substep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/random.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "table/internal/ball_rules.h"
#include "table_test_support.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_registry.h"
#include "tablephy/tablephy_test_util.h"
#include "tablephy/xphysics_mesh.h"

using namespace zqv;
using namespace zqv::tabletest;
using tablephy_test::Near;

namespace {

constexpr double kSubstep = 1.0 / 360.0;

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class PhysicsStep : public TableFixture {
 protected:
  PhysicsStep() {
    LoadScript(Event("common", "UpdatePerPhysics", Add("steps")));
    MakeWorld();
    ball = AddBall();
    table->replayRing = new cPhysicsRecord();
    table->getReplay().SetReplayState(TABLE_REPLAY_RECORD);
    Var("script_tilt_sensitivity")->SetFloat(1.0f);
  }
  BPhysis_ReWindState& Entry() { return *table->replayRing->getCurrentEntry()->getState(); }

  XPhysis_Ball* ball = nullptr;
};

TEST_F(PhysicsStep, PhaseZeroOfARecordingTakesTheWorldTheScoreAndTheSeed) {
  Var("DMD_BALL_SCORE")->SetInt(1234);
  table->script->getRandomSeed().m_state = 42;
  cRandomSeed expected;
  expected.m_state = 42;
  const uint64_t state = static_cast<uint64_t>(expected.next());

  table->updatePerPhysics(kSubstep);
  const BPhysis_ReWindState& entry = Entry();
  EXPECT_EQ(entry.values,
            (std::vector<uint32_t>{1234, static_cast<uint32_t>(state), static_cast<uint32_t>(state >> 32)}));
  ASSERT_EQ(entry.objects.size(), 2u) << "the ball and the anchor";
  EXPECT_EQ(table->script->getRandomSeed().m_state, static_cast<int64_t>(state));
  EXPECT_EQ(table->getReplay().StepPhase(), 1);

  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(Entry().values.size(), 3u) << "only phase 0 takes them";
  EXPECT_EQ(Int("steps"), 2);
}

TEST_F(PhysicsStep, InputsOfARecordingCarryTheirPhaseAndANudgeItsBob) {
  table->settings.gameStarted = 1;
  Var("script_nudge_force")->SetFloat(1.0f);
  table->getReplay().SetStepPhase(5);
  table->onAction(16, 0);
  table->getReplay().AppendInput(TABLE_INPUT_RIGHT_DOWN);
  const VECTOR3 bob = table->getMotion().BobVelocity();
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(Entry().values, (std::vector<uint32_t>{1u | 5u << 8 | 2u << 16, Bits(bob.x), Bits(bob.z), 6u | 5u << 8}));
  EXPECT_TRUE(InputLog().empty());
}

TEST_F(PhysicsStep, InputsAreDroppedUnrecordedOutsideARecording) {
  for (int32_t state : {TABLE_REPLAY_NONE, TABLE_REPLAY_PLAY}) {
    table->getReplay().SetReplayState(state);
    table->getReplay().SetStepPhase(3);
    table->getReplay().AppendInput(TABLE_INPUT_LEFT_DOWN);
    table->updatePerPhysics(kSubstep);
    EXPECT_TRUE(InputLog().empty()) << state;
    EXPECT_TRUE(Entry().values.empty()) << state;
  }
}

TEST_F(PhysicsStep, AFastBobWarnsThenTiltsAndIsHeldTo30) {
  struct Case {
    float speed;
    bool warning;
    bool tilt;
  };
  for (const Case& c : {Case{10, false, false}, Case{20, true, false}, Case{40, true, true}}) {
    table->getBallRules().ClearTilt();
    table->getMotion().SetBobOffset({0, 0, 0});
    table->getMotion().SetBobVelocity({c.speed, 0, 0});
    table->updatePerPhysics(kSubstep);
    EXPECT_EQ(table->getBallRules().TiltWarningTimer(), c.warning ? 1.5f : 0.0f) << c.speed;
    EXPECT_EQ(table->getBallRules().TiltRealTimer(), c.tilt ? 1.5f : 0.0f) << c.speed;
    if (c.tilt) {
      EXPECT_NEAR(table->getMotion().BobVelocity().Length(), 30.0f, 1e-4f);
    }
  }
}

TEST_F(PhysicsStep, TheBobSpringsBackToRest) {
  Var("script_tilt_sensitivity")->SetFloat(10.0f);
  table->getMotion().SetBobVelocity({0, 0, 20});
  float furthest = 0;
  for (int i = 0; i < 360 * 4; ++i) {
    table->updatePerPhysics(kSubstep);
    furthest = std::max(furthest, table->getMotion().BobOffset().z);
  }
  EXPECT_GT(furthest, 0.5f);
  EXPECT_TRUE(Near(table->getMotion().BobOffset(), {0, 0, 0}, 0.05f));
  EXPECT_EQ(table->getBallRules().TiltRealTimer(), 0.0f);
}

TEST_F(PhysicsStep, TheAnchorSpringBringsTheAnchorHome) {
  XPhysis_Empty* anchor = table->world->getEmptyObject();
  anchor->setPosition({2, 0, 0});
  table->updatePerPhysics(kSubstep);
  EXPECT_TRUE(Near(Velocity(anchor), {static_cast<float>(-kSubstep * 200.0), 0, 0}));

  // A nudge's kick is held to 30 and springs back.
  anchor->setPosition({0, 0, 0});
  anchor->setLinearVelocity({0, 0, 90});
  table->updatePerPhysics(kSubstep);
  EXPECT_NEAR(Velocity(anchor).Length(), 30.0f, 1e-4f);

  table->world->setSubsteps(6);
  table->world->setPostStepFunction([this](double dt) { table->updatePerPhysics(dt); });
  float furthest = 0;
  for (int frame = 0; frame < 240; ++frame) {
    table->world->update(1.0f / 60.0f);
    VECTOR3 p;
    anchor->getPosition(p);
    furthest = std::max(furthest, p.z);
  }
  VECTOR3 p;
  anchor->getPosition(p);
  EXPECT_GT(furthest, 0.05f) << "the kick moved it";
  EXPECT_TRUE(Near(p, {0, 0, 0}, 0.01f));
}

TEST_F(PhysicsStep, TheRingGrowsByTenFramesWhenARecordingReachesItsEnd) {
  cPhysicsRecord& ring = *table->replayRing;
  const int32_t frames = ring.getFrameCount();
  table->getReplay().SetStepPhase(11);
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(ring.currentFrame, 1);
  EXPECT_EQ(ring.getFrameCount(), frames);
  EXPECT_EQ(table->getReplay().StepPhase(), 0);

  ring.currentFrame = frames - 1;
  table->getReplay().SetStepPhase(10);
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(ring.currentFrame, frames - 1) << "only after phase 11";
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(ring.getFrameCount(), frames + 10);
  EXPECT_EQ(ring.getChunkCount(), (frames + 10) / 15 + 1);
  EXPECT_EQ(ring.currentFrame, frames);

  table->getReplay().SetReplayState(TABLE_REPLAY_NONE);
  table->getReplay().SetStepPhase(11);
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(ring.currentFrame, frames) << "not recording";
}

TEST_F(PhysicsStep, ContactsAreTaggedWithTheirPhaseOnlyWhileRecording) {
  BPhysis_Object* anchor = table->world->getEmptyObject();
  table->getReplay().SetStepPhase(7);
  table->recordContact(ball, anchor, sContactPair{});
  table->getReplay().SetReplayState(TABLE_REPLAY_NONE);
  table->recordContact(ball, anchor, sContactPair{});
  ASSERT_EQ(Entry().contacts.size(), 1u);
  EXPECT_EQ(Entry().contacts[0].tag, 7u);
  EXPECT_EQ(Entry().contacts[0].firstName, "ball0");
}

TEST_F(PhysicsStep, PlaybackTakesTheRecordedScoreUnlessANetworkGameRuns) {
  table->getReplay().SetReplayState(TABLE_REPLAY_PLAY);
  Var("DMD_BALL_SCORE_TEST")->SetInt(50);
  Var("DMD_BALL_SCORE")->SetInt(50);
  table->updatePerPhysics(kSubstep);
  EXPECT_FALSE(Exists("DMD_BALL_SCORE[0]")) << "equal: nothing written";

  Var("DMD_BALL_SCORE")->SetInt(10);
  table->networkPlay = 1;
  table->getReplay().SetStepPhase(0);
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(Int("DMD_BALL_SCORE"), 10);

  table->networkPlay = 0;
  table->getReplay().SetStepPhase(0);
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(Int("DMD_BALL_SCORE"), 50);
  EXPECT_EQ(Int("DMD_BALL_SCORE[0]"), 50);
}

TEST_F(PhysicsStep, EverySubstepFiresItsEventAndThePhaseWraps) {
  for (int i = 0; i < 25; ++i) table->updatePerPhysics(kSubstep);
  EXPECT_EQ(Int("steps"), 25);
  EXPECT_EQ(table->getReplay().StepPhase(), 1);
}

// Keeps what the step gave the collider of an animated mesh.
class ColliderRecorder : public XPhysis_Box {
 public:
  ColliderRecorder(BPhysis* world, cMesh* mesh) : XPhysis_Box(world, mesh->Name, PHY_OBJECT_KINEMATICS, mesh) {}
  void setMatrix(const MATRIX4& matrix) override {
    placed = matrix;
    ++placements;
  }
  MATRIX4 placed;
  int placements = 0;
};

TEST_F(PhysicsStep, AnimatedObjectsCarryTheirCollidersAlong) {
  cObjectEntry* animated = kernel->m_manObject->Create("windmill", 0);
  animated->SetMeshBone(new cMeshBone(animated));
  cObjectEntry* still = kernel->m_manObject->Create("post", 0);
  ColliderRecorder* colliders[2] = {};
  cObjectEntry* objects[2] = {animated, still};
  for (int i = 0; i < 2; ++i) {
    auto* mesh = new cMesh(objects[i], 0);
    mesh->Name = i == 0 ? "blade" : "post";
    objects[i]->SetFirstMesh(mesh);
    objects[i]->RebuildMeshIndex();
    colliders[i] = new ColliderRecorder(table->world, mesh);
    mesh->SetPhysics(colliders[i]);
    colliders[i]->setLinearVelocity({1, 2, 3});
    table->content.batchObjects.push_back(objects[i]);
  }
  table->updatePerPhysics(kSubstep);
  EXPECT_EQ(colliders[0]->placements, 1);
  EXPECT_TRUE(tablephy_test::MatrixNear(colliders[0]->placed, *animated->GetFirstMesh()->GetMatrixPtr()));
  EXPECT_TRUE(Near(Velocity(colliders[0]), {0, 0, 0}));
  EXPECT_EQ(colliders[1]->placements, 0) << "no skeleton";
  EXPECT_TRUE(Near(Velocity(colliders[1]), {1, 2, 3}));
}

// A real left flipper on its hinge, in the mode its key kicks.
class FlipperKey : public TableFixture {
 protected:
  FlipperKey() {
    XPhysis& world = MakeWorld();
    flipper = tablephy_test::MakeFlipperTable(world, mesh);
    joint = GetObjectJoint(flipper);
    world.setPostStepFunction([this](double) {
      if (firstSubstep >= 0) return;
      firstSubstep = joint->getPosition();
      firstMotor = joint->getMotorVelocity();
    });
    for (int frame = 0; frame < 20; ++frame) world.update(1.0f / 60.0f);
  }
  ~FlipperKey() override { table.reset(); }

  // The joint's angle after the first substep of the next frame; its
  // motor velocity then in firstMotor.
  float NextFrame() {
    firstSubstep = -1;
    table->world->update(1.0f / 60.0f);
    return firstSubstep;
  }

  tablephy_test::FakeMesh mesh;  // outlives the world
  XPhysis_Mesh* flipper = nullptr;
  BPhysis_Joint* joint = nullptr;
  float firstSubstep = -1;
  float firstMotor = 0;
};

TEST_F(FlipperKey, TheKeyTurnsTheFlipperInTheNextStepsFirstSubstep) {
  const float rest = joint->getPosition();
  EXPECT_LT(NextFrame(), rest + 1e-4f) << "no key: it rests";
  EXPECT_LE(firstMotor, 0.0f);

  const float before = joint->getPosition();
  table->onAction(1, 0);
  EXPECT_GT(NextFrame(), before + 1e-4f) << "kicked up in the first substep";
  EXPECT_FLOAT_EQ(firstMotor, 70.0f * 0.8f);
  EXPECT_EQ(table->world->getRegistry()->getLeftFlippers().front()->kick, 0) << "the kick was taken";
}

}  // namespace
