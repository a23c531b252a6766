// The mode's frame and rules steps: dead figures removed, the end of the
// mode, ball hits, blocked and yielding figures, the body pools, queued
// events, half-life bursts, and the figures' poses and animation speeds.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "figures/pathfinder.h"
#include "figures_test_support.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

// An object manager with an animated figure model "fig" (a skeleton whose
// "idle" and "walk" last 40 frames and "death" 20), a manager over the
// fake table, and a running mode. The path finder's grid cache goes to a
// folder of its own.
class Update : public FiguresFixture {
 protected:
  Update() {
    char pattern[] = "/tmp/zqv_figures_update_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "";
    previousSaveFolder = GetSaveFolder();
    GetSaveFolder() = folder + "/";
    kernel->m_manObject = new cManObject();
    cObjectEntry* model = kernel->m_manObject->Create("fig", 0);
    auto* bone = new cMeshBone(model);
    for (const auto& [name, frames] : {std::pair{"idle", 41}, std::pair{"walk", 41}, std::pair{"death", 21}}) {
      bone->animationLibrary->getOrAdd(name)->setFrameCount(frames);
    }
    model->SetMeshBone(bone);
    MakeManager();
    manager->enemyObjects = {"fig"};
    manager->objectCenters["fig"] = VECTOR3{0, 2, 0};
  }
  ~Update() override {
    manager.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    cFileMan_MemData::UnregisterAll();
    GetSaveFolder() = previousSaveFolder;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A figure in the named state, its look applied, with the model.
  cSoldier& Add(const std::string& state, const VECTOR3& position = {0, 0, 0}) {
    manager->figures.push_back(std::make_unique<cSoldier>(manager.get()));
    cSoldier& figure = *manager->figures.back();
    figure.state.act_state.name = state;
    figure.state.entryStage = 0;
    figure.SetState();
    figure.position = position;
    figure.modelIndex = 0;
    figure.controlName = "c" + std::to_string(manager->figures.size());
    figure.controlNameB = "b" + std::to_string(manager->figures.size());
    figure.lifeEnergy = figure.maxEnergy = 1000.0f;
    return figure;
  }
  // A route of two points along +z at height 5.
  static void StraightRoute(cSoldier& figure, float z0, float z1) {
    figure.route.clearPoints();
    figure.route.addPoint({0, 5, z0});
    figure.route.addPoint({0, 5, z1});
    figure.route.computeControlPoints();
    figure.route.computeLengths();
  }
  std::string Frame(float dt = 1.0f / 60.0f) {
    testing::internal::CaptureStdout();
    manager->Update(dt);
    return testing::internal::GetCapturedStdout();
  }
  cAnimationControl* Control(const cSoldier& figure) {
    return kernel->m_manObject->Lookup("fig")->GetMeshBone()->findOrCreateAnimationControl(figure.controlName);
  }

  std::string folder;
  std::string previousSaveFolder;
};

TEST_F(Update, DeadFiguresWaitWhileStoppedAndGoOneLineEachOnceStarted) {
  Add("walk");
  Add("null");
  Add("walk");
  Add("null");
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(manager->figures.size(), 4u) << "stopped: the dead stay";
  manager->Start();
  EXPECT_EQ(Frame(), "delete soldiers size 3 \ndelete soldiers size 2 \n");
  ASSERT_EQ(manager->figures.size(), 2u);
  for (const auto& figure : manager->figures) EXPECT_NE(figure->used, 0);
}

TEST_F(Update, NoLitTargetEndsTheModeOnce) {
  manager->Start();
  Var("soldierLampValid")->SetInt(1);
  Frame();
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"soldierEndMode"});
  EXPECT_EQ(Var("soldierLampValid")->GetInt(), 0);
  EXPECT_FALSE(manager->endModeRaised) << "no figures: cleared in the same step";
  Frame();
  EXPECT_TRUE(TakeEvents().empty());

  // The digits of a name make its lamp: "a1b2" is lamp 12, "xy" lamp 0.
  Add("walk");
  manager->targetLamps = {"a1b2"};
  table.lamps = {{12, 1}};
  Var("soldierLampValid")->SetInt(1);
  Frame();
  EXPECT_TRUE(TakeEvents().empty());
  table.lamps = {{1, 1}, {2, 1}, {12, 0}};
  Frame();
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"soldierEndMode"});
  EXPECT_TRUE(manager->endModeRaised) << "a figure is left";
  manager->targetLamps = {"xy"};
  table.lamps = {{0, 3}};
  Var("soldierLampValid")->SetInt(1);
  Frame();
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(Update, TheListEmptyingQueuesDiedAllOncePerEmptying) {
  manager->Start();
  Var("soldierLampValid")->SetInt(2);
  Frame();
  EXPECT_TRUE(TakeEvents().empty()) << "empty from the start";
  for (int i = 0; i < 3; ++i) Add("walk");
  Frame();
  for (auto& figure : manager->figures) figure->used = 0;
  Frame();  // removed
  Frame();  // seen empty
  Frame();
  std::vector<std::string> events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "soldierDiedAll"), 1);
  Add("walk");
  Frame();
  manager->figures.back()->used = 0;
  Frame();
  Frame();
  events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "soldierDiedAll"), 1);
  Var("soldierLampValid")->SetInt(0);
  Add("walk");
  Frame();
  manager->figures.back()->used = 0;
  Frame();
  Frame();
  events = TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "soldierDiedAll"), 0) << "only while lamps count";
}

// A world with a moving ball in slot 0 and one walking figure with a body
// it touches.
class BallHits : public Update {
 protected:
  BallHits() {
    ball = new XPhysis_Ball(&world, "ball", 0);
    ball->setLinearVelocity({60, 0, 80});  // speed 100
    table.balls = {ball};
    figure = &Add("walk");
    figure->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
    table.touching = {{figure->body, ball}};
    manager->Start();
  }
  ~BallHits() override {
    manager.reset();  // deletes the bodies it holds
    delete ball;
  }
  XPhysis world;
  XPhysis_Ball* ball;
  cSoldier* figure;
};

TEST_F(BallHits, AHitHurtsEachRulesStepUntilTheFiguresFrameThenNotWhileItLasts) {
  manager->UpdateBallHits(0.01f);
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 900.0f) << "50 per step";
  EXPECT_FLOAT_EQ(Var("soldierDamageValue")->GetFloat(), 50.0f);
  Frame();
  manager->UpdateBallHits(0.01f);
  Frame();
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 900.0f) << "the contact lasts";
  table.touching.clear();
  manager->UpdateBallHits(0.01f);
  Frame();
  Frame();  // a whole frame without contact
  table.touching = {{figure->body, ball}};
  manager->fireballOn = true;
  figure->lifeEnergy = 1e9f;
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 1e9f - 5e7f);
  EXPECT_FLOAT_EQ(Var("soldierDamageValue")->GetFloat(), 1e8f) << "the fireball reports double";
}

TEST_F(BallHits, ABallInUseHurtsNobodyAndAStoppedModeNothing) {
  Var("ball_usage[0]")->SetInt(1);
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 1000.0f);
  EXPECT_EQ(figure->contact, 0);
  Var("ball_usage[0]")->SetInt(0);
  table.pause = 1;
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 1000.0f);
  table.pause = 0;
  manager->Stop();
  manager->UpdateBallHits(0.01f);
  EXPECT_FLOAT_EQ(figure->lifeEnergy, 1000.0f);
}

TEST_F(Update, FiguresWalkingAtEachOtherCloseByYield) {
  struct Case {
    float apart;
    VECTOR3 headingA, headingB;
    bool yieldA, yieldB;
  };
  const Case cases[] = {
      {3.0f, {1, 0, 0}, {-1, 0, 0}, true, false},   // head on: the lower index waits
      {4.0f, {1, 0, 0}, {-1, 0, 0}, false, false},  // far enough
      {3.0f, {0.8f, 0, 0.6f}, {-1, 0, 0}, true, false},
      {3.0f, {1, 0, 0}, {-0.8f, 0, 0.6f}, false, true},  // b points less directly
      {3.0f, {-1, 0, 0}, {1, 0, 0}, false, false},       // walking apart
      {3.0f, {0, 0, 1}, {0, 0, 1}, false, false},        // side by side
  };
  for (const Case& c : cases) {
    manager->figures.clear();
    cSoldier& a = Add("walk", {0, 0, 0});
    cSoldier& b = Add("walk", {c.apart, 0, 0});
    a.heading = c.headingA;
    b.heading = c.headingB;
    b.pauseTimer = 0.5f;
    manager->modeStep.SeparateFigures(0.01f);
    EXPECT_EQ(a.yield != 0, c.yieldA) << c.apart << " " << c.headingA.x;
    EXPECT_EQ(b.yield != 0, c.yieldB) << c.apart << " " << c.headingB.x;
    EXPECT_EQ(a.pauseTimer, c.yieldA ? 2.0f : 0.0f);
    EXPECT_EQ(b.pauseTimer, 0.5f) << "a running pause is kept";
  }
}

TEST_F(Update, FiguresAheadOfEachOtherAreBlockedAndAskForARouteWhenDue) {
  manager->Start();
  cSoldier& a = Add("walk", {0, 0, 0});
  cSoldier& b = Add("walk", {0, 0, 3});
  a.orientation.m[10] = 1.0f;  // both face +z: b is ahead of a
  b.orientation.m[10] = 1.0f;
  a.routeTimerExpired = 1;
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(a.blocked, 1);
  EXPECT_EQ(b.blocked, 0);
  EXPECT_EQ(a.needGenerate, 1);
  a.needGenerate = 0;
  a.fighting = 1;
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(a.blocked, 1);
  EXPECT_EQ(a.needGenerate, 0) << "no new route while fighting";
  b.position = {0, 0, 5};  // 4.5 x 0.75 = 3.375 apart at most
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(a.blocked, 0);
}

TEST_F(Update, QueuedEventsFireInOrderAndANonEmptyArgumentSetsTheParameter) {
  manager->Start();
  Var("soldierParm")->SetString("old");
  manager->QueueEvent("first", "");
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(Var("soldierParm")->GetString(), "old");
  manager->QueueEvent("second", "lamp7");
  manager->QueueEvent("third", "");
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(table.events, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(Var("soldierParm")->GetString(), "lamp7");
  EXPECT_TRUE(manager->events.pendingEventNames.empty());
}

// The physics step may run beside the frame that gives a figure its body:
// the body's size and collision bits change at the table's safe point.
TEST_F(Update, ASpareBodyChangesForItsFigureAtTheTablesSafePoint) {
  XPhysis world;
  manager->Start();
  manager->bodyPools.pendingBodies = 1;
  table.world = &world;
  manager->PrepareTable();
  manager->UpdateBallHits(0.01f);
  ASSERT_EQ(manager->bodyPools.spareBodies.size(), 1u);
  const float sizeBefore = manager->bodyPools.spareBodies.back()->getSize();
  table.holdSafePointJobs = true;
  cSoldier& figure = Add("walk");
  figure.scale = 0.8f;
  manager->modeStep.UpdateAll(0.01f);
  ASSERT_NE(figure.body, nullptr);
  EXPECT_FLOAT_EQ(figure.body->getSize(), sizeBefore) << "changed beside the step";
  ASSERT_EQ(table.safePointJobs.size(), 1u);
  table.RunSafePointJobs();
  EXPECT_FLOAT_EQ(figure.body->getSize(), 2.4f);
  uint32_t group = 0;
  uint32_t mask = 0;
  figure.body->getCollisionBits(group, mask);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(mask, 2u);
  // The bodies go before the world does.
  manager->Reset();
  manager->UpdateBallHits(0.01f);
  table.RunSafePointJobs();
  manager.reset();
}

// The frame moves a figure's body with it while the physics step may run:
// the move waits for the table's safe point, and a body the figure gives up
// meanwhile is deleted there only after it.
TEST_F(Update, AFiguresBodyFollowsItAtTheTablesSafePoint) {
  XPhysis world;
  manager->Start();
  manager->bodyPools.pendingBodies = 1;
  table.world = &world;
  manager->PrepareTable();
  manager->UpdateBallHits(0.01f);
  cSoldier& figure = Add("walk");
  manager->modeStep.UpdateAll(0.01f);
  ASSERT_NE(figure.body, nullptr);
  XPhysis_Ball* body = figure.body;
  const VECTOR3 away{40, 40, 40};
  body->setPosition(away);

  table.holdSafePointJobs = true;
  manager->modeStep.UpdateAll(0.01f);
  const VECTOR3 expected{figure.position.x, figure.enaCollision != 0 ? figure.position.y + 3.0f : -100.0f,
                         figure.position.z};
  VECTOR3 at{0, 0, 0};
  body->getPosition(at);
  EXPECT_EQ(at.x, away.x) << "moved beside the step";
  EXPECT_EQ(at.y, away.y);
  table.RunSafePointJobs();
  body->getPosition(at);
  EXPECT_FLOAT_EQ(at.x, expected.x);
  EXPECT_FLOAT_EQ(at.y, expected.y);
  EXPECT_FLOAT_EQ(at.z, expected.z);

  manager->modeStep.UpdateAll(0.01f);
  manager->Reset();
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(table.safePointJobs.size(), 2u) << "the body was deleted before its queued move";
  table.RunSafePointJobs();
  manager.reset();
}

// The script's lock comes before the manager's (its "soldier" commands take
// them), so the rules step fires the queued events with none of them held.
TEST_F(Update, QueuedEventsFireWithNoneOfTheManagersLocksHeld) {
  manager->Start();
  std::vector<std::string> heldAt;
  table.onEvent = [&](const std::string& name) {
    bool free = true;
    std::thread other([&] {
      for (cXCriticalSection* lock : {&manager->lock, &manager->events.eventLock, &manager->bodyPools.bodyLock}) {
        if (!lock->TryLock()) {
          free = false;
          continue;
        }
        lock->Unlock();
      }
    });
    other.join();
    if (!free) heldAt.push_back(name);
  };
  manager->QueueEvent("first", "");
  manager->QueueEvent("second", "lamp7");
  manager->UpdateBallHits(0.01f);
  EXPECT_EQ(table.events, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(heldAt.empty()) << "fired under the manager's lock";
  table.onEvent = nullptr;
}

TEST_F(Update, BodiesAreMadeOnlyWithAWorldAndNumberedOn) {
  XPhysis world;
  manager->Start();
  manager->bodyPools.pendingBodies = 3;
  manager->UpdateBallHits(0.01f);
  EXPECT_TRUE(manager->bodyPools.spareBodies.empty()) << "no path finder";
  EXPECT_EQ(manager->bodyPools.pendingBodies, 3);
  table.world = &world;
  manager->PrepareTable();
  const int32_t first = cSoldierManager::NameCounters().body.load();
  manager->UpdateBallHits(0.01f);
  ASSERT_EQ(manager->bodyPools.spareBodies.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(world.findObjectByName("ballSoldier" + std::to_string(first + i)), nullptr);
  }
  cSoldier& figure = Add("walk");
  figure.scale = 0.8f;
  manager->modeStep.UpdateAll(0.01f);
  ASSERT_NE(figure.body, nullptr);
  EXPECT_EQ(figure.body->getName(), "ballSoldier" + std::to_string(first + 2)) << "the last spare";
  EXPECT_FLOAT_EQ(figure.body->getSize(), 2.4f);
  uint32_t group = 0;
  uint32_t mask = 0;
  figure.body->getCollisionBits(group, mask);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(mask, 2u);
  EXPECT_EQ(manager->bodyPools.spareBodies.size(), 2u);
  // The retired ones go at the next rules step, before the world does.
  manager->Reset();
  manager->UpdateBallHits(0.01f);
  EXPECT_TRUE(manager->bodyPools.retiredBodies.empty());
  manager.reset();
}

TEST_F(Update, AHalfLifePointOfDelayZeroBurstsAFrameAfterANegativeOne) {
  cParticleWorld particles;
  particles.Init(8);
  manager->explosionEffects = &particles;
  manager->playfieldHeight = 3.0f;
  manager->halfLifePoints = {{10, 20, 0.0f}, {-10, -20, -0.01f}};
  manager->modeStep.UpdateHalfLifeBursts(1.0f / 60.0f);
  ASSERT_EQ(manager->halfLifePoints.size(), 1u);
  EXPECT_EQ(manager->halfLifePoints[0][0], 10.0f);
  EXPECT_FALSE(particles.IsFree(0));
  EXPECT_TRUE(particles.IsFree(1));
  const sParticleDesc& burst = particles.GetParticle(0);
  EXPECT_EQ(burst.position.y, 3.0f);
  EXPECT_NEAR(burst.position.x, -10.0f, 8.0f);
  EXPECT_EQ(burst.size, 0.0f);
  EXPECT_EQ(burst.colour, 0xFFFFFFFFu) << "no colours configured: white";
  manager->modeStep.UpdateHalfLifeBursts(1.0f / 60.0f);
  EXPECT_TRUE(manager->halfLifePoints.empty());
  EXPECT_FALSE(particles.IsFree(1));
  manager->explosionEffects = nullptr;
}

TEST_F(Update, PopupsTickAlwaysAndInfoTextsOnlyWhileRunning) {
  DamagePopup popup;
  popup.timeLeft = 0.02f;
  manager->hudDraw.damagePopups = {popup, DamagePopup{}};
  InfoText text;
  text.time = 1.0f;
  InfoText expired;
  expired.time = -1.0f;
  manager->hudDraw.infoTexts = {text, expired};
  Frame(0.015f);
  EXPECT_EQ(manager->hudDraw.damagePopups.size(), 2u);
  Frame(0.015f);
  ASSERT_EQ(manager->hudDraw.damagePopups.size(), 1u);
  EXPECT_FLOAT_EQ(manager->hudDraw.damagePopups[0].timeLeft, 1.5f - 0.03f);
  ASSERT_EQ(manager->hudDraw.infoTexts.size(), 1u) << "an expired text goes even while stopped";
  EXPECT_EQ(manager->hudDraw.infoTexts[0].time, 1.0f);
  manager->Start();
  Frame(0.5f);
  EXPECT_EQ(manager->hudDraw.infoTexts[0].time, 0.5f);
  Frame(0.5f);
  EXPECT_TRUE(manager->hudDraw.infoTexts.empty());
  manager->hudDraw.damagePopups.clear();
}

// --- poses and animations ---

TEST_F(Update, TheRiseTurnsTheModelOnceAndTheCentreMovesWithTheScale) {
  cSoldier& figure = Add("walk", {0, 5, 0});
  StraightRoute(figure, 0, 10);  // facing +z: the route pose has no turn
  figure.scale = 2.0f;
  // spin -> the drawn model's first row (cos a, 0, -sin a) x scale
  const std::pair<float, VECTOR3> cases[] = {
      {-5.0f, {-2, 0, 0}},   // -540 degrees
      {-3.75f, {0, 0, 2}},   // -450
      {-2.5f, {2, 0, 0}},    // -360
      {-1.25f, {0, 0, -2}},  // -270
      {0.0f, {-2, 0, 0}},    // -180
  };
  for (const auto& [spin, row] : cases) {
    figure.spin = spin;
    manager->poses.UpdatePoses(1.0f);
    EXPECT_NEAR(figure.placement.m[0], row.x, 1e-4f) << spin;
    EXPECT_NEAR(figure.placement.m[1], row.y, 1e-4f) << spin;
    EXPECT_NEAR(figure.placement.m[2], row.z, 1e-4f) << spin;
  }
  EXPECT_EQ(figure.placed, 1);
  EXPECT_NEAR(figure.placement.m[13], 5.0f - 2.0f * 2.0f, 1e-4f) << "the centre (0, 2, 0) x scale 2 below";
}

TEST_F(Update, ThePoseEasesTowardsTheRouteBySixthsAndJumpsAtATenth) {
  cSoldier& figure = Add("walk", {0, 5, 30});
  StraightRoute(figure, 0, 60);
  figure.splinePhase = 0.5f;
  manager->poses.UpdatePoses(1.0f / 60.0f);
  EXPECT_NEAR(figure.orientation.m[14], 5.0f, 1e-3f) << "a sixth of 30";
  EXPECT_NEAR(figure.orientation.m[13], 5.0f / 6.0f, 1e-3f);
  manager->poses.UpdatePoses(0.1f);
  EXPECT_NEAR(figure.orientation.m[14], 30.0f, 1e-3f);
  EXPECT_NEAR(figure.orientation.m[13], 5.0f, 1e-3f);

  // A hit holds the turn of the hit pose; the place follows the route.
  figure.faceHitSource = 1;
  figure.lifeEnergy = 10.0f;
  figure.FaceHitSource({0, 0, 0}, {1, 0, 0});
  figure.position = {0, 5, 15};
  manager->poses.UpdatePoses(1.0f / 60.0f);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(figure.orientation.m[i], figure.hitPose.m[i]) << i;
  EXPECT_NEAR(figure.orientation.m[14], 15.0f, 1e-3f);
}

TEST_F(Update, WalkAndIdleFollowTheWalkingSpeedOthersPlayAtOne) {
  manager->Start();
  cSoldier& figure = Add("walk");
  StraightRoute(figure, 0, 10);
  figure.walkSpeed = 1.0f;
  cAnimationControl* control = Control(figure);
  control->setAnimation("walk", false);
  manager->poses.UpdatePoses(1.0f / 60.0f);
  EXPECT_NEAR(control->speed, 0.874286f, 1e-5f);
  figure.freezeStage = 3;
  manager->poses.UpdatePoses(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(control->speed, 0.01f);
  figure.freezeStage = 0;
  figure.animName = "death";
  control->setAnimation("death", false);
  manager->poses.UpdatePoses(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(control->speed, 1.0f);
}

TEST_F(Update, AStoppedModePosesButAdvancesNoAnimation) {
  cSoldier& figure = Add("walk");
  StraightRoute(figure, 0, 10);
  cAnimationControl* control = Control(figure);
  control->setAnimation("walk", false);
  control->setLoop(1);
  control->clearFinished();
  manager->poses.UpdatePoses(0.5f);
  EXPECT_EQ(control->getTime(), 0.0f);
  EXPECT_EQ(figure.placed, 1);
  manager->Start();
  manager->poses.UpdatePoses(0.5f);
  EXPECT_GT(control->getTime(), 0.0f);
}

TEST_F(Update, OneShotAnimationsEndThroughTheirControlsAndStartOnEntry) {
  cObjectEntry* ice = kernel->m_manObject->Create("ice", 0);
  auto* iceBone = new cMeshBone(ice);
  iceBone->animationLibrary->getOrAdd("ice_in")->setFrameCount(11);
  iceBone->animationLibrary->getOrAdd("ice_out")->setFrameCount(11);
  ice->SetMeshBone(iceBone);
  manager->freezeObjects = {"ice"};
  manager->Start();
  cSoldier& figure = Add("walk");
  figure.animName = "death";
  figure.playAnim = 1;
  figure.secondAnimName = "ice_out";
  figure.state.entryStage = 2;
  manager->modeStep.UpdateAll(0.0f);
  EXPECT_EQ(figure.state.entryStage, 0);
  EXPECT_EQ(figure.endAnim, 1);
  EXPECT_EQ(Control(figure)->getAnimationName(), "death");
  cAnimationControl* iceControl = iceBone->findOrCreateAnimationControl(figure.controlNameB);
  EXPECT_EQ(iceControl->getAnimationName(), "ice_out") << "the ice animation plays on the ice model";
  EXPECT_FALSE(kernel->m_manObject->Lookup("fig")->GetMeshBone()->controls.count(figure.controlNameB));

  figure.endAnim2 = 1;
  figure.freezeStage = 4;
  figure.state.secondAnimActive = 1;
  manager->poses.EndOneShotAnimations();
  EXPECT_EQ(figure.endAnim, 1);
  EXPECT_EQ(figure.endAnim2, 1);
  // The ice advances at 0.7 of the frame time while shown.
  manager->poses.UpdateIceAnimations(0.2f);
  EXPECT_NEAR(iceControl->getTime(), 0.2f * 0.7f * 30.0f, 1e-3f);
  Control(figure)->setFinished();
  iceControl->setFinished();
  manager->poses.EndOneShotAnimations();
  EXPECT_EQ(figure.endAnim, 2);
  EXPECT_EQ(figure.endAnim2, 2);
  EXPECT_EQ(figure.state.secondAnimActive, 0) << "the thaw hides the ice";
}

TEST_F(Update, TowerMarksClearEveryFrameAndFireBreathersAimFromTheirFireMesh) {
  cSoldier& figure = Add("walk", {1, 2, 3});
  figure.towerTargeted = 1;
  figure.fireType = 1;
  manager->poses.UpdateFirePoints();
  EXPECT_EQ(figure.towerTargeted, 0);
  EXPECT_EQ(figure.firePoint.x, 1.0f) << "no fire mesh: the figure's position";
  EXPECT_EQ(figure.firePoint.z, 3.0f);
}

TEST_F(Update, FramesRulesStepsAndCommandsRunTogether) {
  cFileMan_MemData::RegisterCopy("t_events.xml", "<events></events>");
  XMLEventBase script(kernel, "t");
  script.setSoldierManager(manager.get());
  XPhysis world;
  XPhysis_Ball* ball = new XPhysis_Ball(&world, "ball", 0);
  ball->setLinearVelocity({0, 0, 50});
  table.balls = {ball};
  table.world = &world;
  manager->PrepareTable();
  for (int i = 0; i < 4; ++i) StraightRoute(Add("walk", {static_cast<float>(i), 0, 0}), 0, 30);
  manager->bodyPools.pendingBodies = 4;
  manager->Start();
  std::atomic<bool> done{false};
  std::thread rules([&] {
    tinyxml2::XMLDocument document;
    document.Parse(
        "<do type=\"soldier\"><target name=\"lamp1\"/><halfLife/><fireballON/><fireballOFF/>"
        "<resetLamps/><needSoldier value=\"2\"/><rocket name=\"launch\"/><addBullet name=\"left\" number=\"2\"/>"
        "<lightningStrike/><tornadoON/><infoTable name=\"bonus\" time=\"1\" pos=\"info\" value=\"5\"/>"
        "<zombieFreeze/></do>");
    for (int i = 0; i < 300; ++i) {
      if (i % 50 == 0) script.doSoldier(document.RootElement());
      {
        cXScopedLock guard(manager->lock);
        if (!manager->figures.empty() && manager->figures[0]->body != nullptr) {
          table.touching = {{manager->figures[0]->body, ball}};
        }
      }
      manager->UpdateBallHits(1.0f / 120.0f);
      std::this_thread::yield();
    }
    done = true;
  });
  int frames = 0;
  while (!done || frames < 300) {
    manager->Update(1.0f / 60.0f);
    ++frames;
    if (frames > 100000) break;
  }
  rules.join();
  manager.reset();  // deletes the bodies it holds
  delete ball;
  SUCCEED() << frames;
}

}  // namespace
