// The script's weapons against the figures: rockets, tower bullets and
// shots, the freeze, lightning, the tornado, info texts and the lights of
// explosions.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "figures/pathfinder.h"
#include "figures_test_support.h"
#include "model/animation_library.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

// An object manager with an animated figure model "fig", the table's own
// object "fake" with the meshes "launch" (at (5, 1, -40), turned a quarter
// about y) and "info" (at (0, 2, 30)), and a running manager over the fake
// table.
class Weapons : public FiguresFixture {
 protected:
  Weapons() {
    kernel->m_manObject = new cManObject();
    Model("fig", {{"idle", 41}, {"walk", 41}});
    cObjectEntry* own = kernel->m_manObject->Create("fake", 0);
    MATRIX4 launch;
    MatrixRotationY(&launch, 1.5707964f);
    launch.m[12] = 5;
    launch.m[13] = 1;
    launch.m[14] = -40;
    Mesh(own, "launch", launch);
    MATRIX4 info;
    MatrixTranslation(&info, 0, 2, 30);
    Mesh(own, "info", info);
    MakeManager();
    manager->enemyObjects = {"fig"};
    manager->Start();
  }
  ~Weapons() override {
    manager.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
  }

  static cObjectEntry* Model(const std::string& name,
                             std::initializer_list<std::pair<const char*, int32_t>> animations) {
    return MakeModel(name, animations, true);
  }
  static cMesh* Mesh(cObjectEntry* object, const std::string& name, const MATRIX4& matrix) {
    return AddMesh(object, name, matrix);
  }
  cSoldier& Add(const VECTOR3& position, bool alive = true) {
    manager->figures.push_back(std::make_unique<cSoldier>(manager.get()));
    cSoldier& figure = *manager->figures.back();
    figure.state.act_state.name = "walk";
    figure.state.entryStage = 0;
    figure.SetState();
    figure.position = position;
    figure.modelIndex = 0;
    figure.alive = alive ? 1 : 0;
    figure.lifeEnergy = figure.maxEnergy = 1000.0f;
    return figure;
  }
  // A tower "tower" with "idle", "shoot" and a look animation, a weapon
  // pivot 3 up and, when asked, one fire mesh 2 to its side.
  TowerRecord& Tower(bool fireMesh) {
    if (kernel->m_manObject->Lookup("tower") == nullptr) {
      cObjectEntry* model = Model("tower", {{"idle", 16}, {"shoot", 7}, {"look_around", 16}});
      MATRIX4 weapon;
      MatrixTranslation(&weapon, 0, 3, 0);
      Mesh(model, "weapon1", weapon);
      if (fireMesh) {
        MATRIX4 fire;
        MatrixTranslation(&fire, 2, 3, 0);
        Mesh(model, "fire_1", fire);
      }
    }
    TowerRecord tower;
    tower.objectName = "tower";
    tower.controlName = "towerControl" + std::to_string(manager->towers.size());
    tower.state.act_state.name = "start";
    tower.idleCount = static_cast<int32_t>(manager->towers.size()) * 2;
    tower.lookAnimations = {"look_around"};
    manager->towers.push_back(tower);
    return manager->towers.back();
  }
  static int32_t Count(const std::vector<std::string>& events, const std::string& name) {
    int32_t count = 0;
    for (const std::string& event : events) count += event == name ? 1 : 0;
    return count;
  }
};

TEST_F(Weapons, RocketsAimAtLivingFiguresInTurnAndLeaveFromTheirMesh) {
  manager->LaunchRocket("launch");
  ASSERT_EQ(manager->weapons.rockets.size(), 1u);
  EXPECT_EQ(manager->weapons.rockets[0].target, -1) << "no figures";
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"rocketLaunch"});
  const RocketRecord& first = manager->weapons.rockets[0];
  EXPECT_FLOAT_EQ(first.position.x, 5.0f);
  EXPECT_FLOAT_EQ(first.start.z, -40.0f);
  // Along the mesh's third row, a quarter turn from z: +x.
  EXPECT_NEAR(first.velocity.x, 150.0f, 1e-3f);
  EXPECT_NEAR(first.velocity.z, 0.0f, 1e-3f);
  EXPECT_LT(std::fabs(first.aimOffset.x), 2.0f + 1e-6f);
  EXPECT_EQ(first.aimOffset.y, 0.0f);

  Add({0, 0, 0}, false);
  Add({0, 0, 10});
  Add({0, 0, 20});
  for (int i = 0; i < 3; ++i) manager->LaunchRocket("no such mesh");
  ASSERT_EQ(manager->weapons.rockets.size(), 4u);
  EXPECT_EQ(manager->weapons.rockets[1].target, 1);
  EXPECT_EQ(manager->weapons.rockets[2].target, 2);
  EXPECT_EQ(manager->weapons.rockets[3].target, 1) << "all aimed at: the first living one again";
  EXPECT_EQ(manager->weapons.rockets[3].start.x, 0.0f);
  EXPECT_FLOAT_EQ(manager->weapons.rockets[3].velocity.z, 150.0f) << "no mesh: the identity's forward axis";
  EXPECT_EQ(TakeEvents().size(), 3u);
}

TEST_F(Weapons, BulletsGoToTheNamedTowerOnly) {
  Tower(true);
  struct Case {
    const char* side;
    int32_t number;
    int32_t left;
  };
  for (const Case& c : {Case{"left", 5, 5}, Case{"right", 3, 5}, Case{"Left", 2, 5}, Case{"left", -1, 4}}) {
    manager->AddBullets(c.side, c.number);
    EXPECT_EQ(manager->towers[0].bullets, c.left) << c.side << " " << c.number;
  }
  Tower(true);
  manager->AddBullets("right", 3);
  EXPECT_EQ(manager->towers[1].bullets, 3);
}

TEST_F(Weapons, FreezeTornadoAndInfoCommands) {
  Var("freezeValue")->SetFloat(4.5f);
  cSoldier& still = Add({0, 0, 0});
  cSoldier& thawing = Add({0, 0, 0});
  thawing.freezeStage = 4;
  manager->FreezeAll();
  EXPECT_EQ(still.freezeStage, 1);
  EXPECT_EQ(thawing.freezeStage, 4);
  EXPECT_EQ(thawing.freezeTime, 4.5f);

  for (const auto& [seconds, expected] : {std::pair{0, 7.0f}, std::pair{-3, 7.0f}, std::pair{12, 12.0f}}) {
    Var("slingshotTimeR")->SetInt(seconds);
    manager->weather.tornadoDamageSecond = 5;
    manager->TornadoOn();
    EXPECT_EQ(manager->weather.tornadoTime, expected) << seconds;
    EXPECT_EQ(manager->weather.tornadoDamageSecond, -1);
  }
  manager->TornadoOff();
  EXPECT_EQ(manager->weather.tornadoTime, -0.01f);

  manager->ShowInfo("bonus", 3.0f, "info", 250.0f);
  manager->ShowInfo("bonus", 5.0f, "info", 500.0f);
  ASSERT_EQ(manager->hudDraw.infoTexts.size(), 2u);
  EXPECT_EQ(manager->hudDraw.infoTexts[0].time, -1.0f) << "the first expired";
  EXPECT_EQ(manager->hudDraw.infoTexts[1].time, 5.0f);
  EXPECT_EQ(manager->hudDraw.infoTexts[1].position.z, 30.0f);
  manager->ShowInfo("bonus", 5.0f, "no such mesh", 1.0f);
  EXPECT_EQ(manager->hudDraw.infoTexts.size(), 2u);
  // The next frame drops the expired text, stopped or not.
  manager->Stop();
  manager->Update(0.01f);
  ASSERT_EQ(manager->hudDraw.infoTexts.size(), 1u);
  EXPECT_EQ(manager->hudDraw.infoTexts[0].value, 500.0f);
}

TEST_F(Weapons, LightningHurtsByDistanceAroundARandomLivingFigure) {
  Var("lightningDamage")->SetFloat(150.0f);
  manager->LightningStrike();
  EXPECT_EQ(manager->weather.lightningTime, 0.0f) << "no path finder: nothing";

  manager->pathFinder = std::make_unique<cSoldierPathfinder>(50, 100);
  manager->pathFinder->boxMin = VECTOR3{-25, -3, -50};
  manager->pathFinder->boxMax = VECTOR3{25, 0, 50};
  cSoldier& a = Add({0, 0, 0});
  cSoldier& b = Add({0, 0, 10});
  cSoldier& dead = Add({0, 0, 5}, false);
  manager->LightningStrike();
  EXPECT_EQ(manager->weather.lightningTime, 0.3f);
  EXPECT_TRUE(manager->weather.boltTextures.empty()) << "no lightning textures";
  const VECTOR3 strike = manager->weather.strikePoint;
  EXPECT_EQ(strike.y, 0.0f);
  // Within a unit of one of the living figures, on either axis.
  const float nearest = std::min(std::max(std::fabs(strike.x), std::fabs(strike.z)),
                                 std::max(std::fabs(strike.x), std::fabs(strike.z - 10.0f)));
  EXPECT_LE(nearest, 1.0f);
  for (const cSoldier* figure : {&a, &b}) {
    const float h = strike.Sub(figure->position).Length() / 20.0f;
    EXPECT_NEAR(figure->lifeEnergy, 1000.0f - 150.0f * (1.0f - h), 1e-3f) << "falls off over 20";
  }
  EXPECT_EQ(dead.lifeEnergy, 1000.0f) << "the dead take nothing";
  ASSERT_EQ(manager->weather.boltTargets.size(), 2u) << "the living";
  EXPECT_EQ(manager->weather.boltTargets[1].z, 10.0f);

  manager->lightningTextures = {"bolt1", "bolt2"};
  manager->LightningStrike();
  ASSERT_EQ(manager->weather.boltTextures.size(), 10u);
  for (const std::string& name : manager->weather.boltTextures) EXPECT_TRUE(name == "bolt1" || name == "bolt2");
}

TEST_F(Weapons, ANoFigureStrikeFallsOnTheFreeBallAndRaisesBallDamage) {
  manager->pathFinder = std::make_unique<cSoldierPathfinder>(50, 100);
  manager->pathFinder->boxMax = VECTOR3{25, 4, 50};
  XPhysis world;
  XPhysis_Ball* inUse = new XPhysis_Ball(&world, "b0", 0);
  XPhysis_Ball* free = new XPhysis_Ball(&world, "b1", 0);
  inUse->setPosition({1, 1, 1});
  free->setPosition({7, 1, -9});
  table.balls = {inUse, free};
  Var("ball_usage[0]")->SetInt(1);
  Var("ballDamage")->SetFloat(50.0f);
  manager->LightningStrike();
  EXPECT_EQ(manager->weather.strikePoint.x, 7.0f);
  EXPECT_EQ(manager->weather.strikePoint.y, 4.0f);
  EXPECT_EQ(manager->weather.strikePoint.z, -9.0f);
  EXPECT_EQ(Var("ballDamage")->GetFloat(), 55.0f);
  delete inUse;
  delete free;
}

TEST_F(Weapons, ARocketWithoutTargetClimbsThenTurnsToItsPointAndEnds) {
  manager->LaunchRocket("no such mesh");
  RocketRecord& rocket = manager->weapons.rockets[0];
  rocket.aimOffset = VECTOR3{1, 0, -1};
  manager->playfieldHeight = -100.0f;
  float highest = 0.0f;
  int steps = 0;
  while (rocket.state == 1 && steps < 1000) {
    rocket.targetPoint = VECTOR3{0, 200, 0};
    rocket.Update(1.0f / 60.0f, manager->playfieldHeight, manager->explosionEffects);
    ++steps;
    if (rocket.age <= 0.6f) highest = std::max(highest, rocket.position.y);
  }
  EXPECT_GT(highest, 5.0f) << "it climbs first";
  EXPECT_EQ(rocket.state, 2);
  const bool arrived = rocket.position.Sub(VECTOR3{1, 200, -1}).Length() < 0.5f;
  EXPECT_TRUE(arrived || rocket.age > 5.0f) << rocket.age;
  EXPECT_LE(steps, 302);
}

TEST_F(Weapons, ImpactsHurtWithinTwentyAndGoOneAStep) {
  Var("rocketDamage")->SetFloat(120.0f);
  Var("enable_explosion")->SetInt(0);
  cSoldier& edge = Add({20, 0, 0});
  cSoldier& half = Add({0, 0, 10});
  for (int i = 0; i < 2; ++i) {
    RocketRecord rocket;
    rocket.target = 5;   // gone: flies to (0, 200, 0)
    rocket.age = 10.0f;  // past its lifetime: explodes at once
    manager->weapons.rockets.push_back(rocket);
  }
  manager->weapons.UpdateRockets(0.0f, false);
  EXPECT_EQ(edge.lifeEnergy, 1000.0f) << "20 away: nothing";
  EXPECT_NEAR(half.lifeEnergy, 1000.0f - 2 * 60.0f, 1e-3f) << "10 away: half of each";
  EXPECT_EQ(Count(TakeEvents(), "rocketImpact"), 2);
  EXPECT_TRUE(manager->explosionSteps.explosions.empty()) << "explosions not allowed";
  EXPECT_EQ(manager->weapons.rockets.size(), 1u);
  manager->weapons.UpdateRockets(0.0f, false);
  EXPECT_TRUE(manager->weapons.rockets.empty());

  // Allowed: a blast 2 above the rocket.
  RocketRecord rocket;
  rocket.position = VECTOR3{3, 4, 5};
  rocket.age = 10.0f;
  manager->weapons.rockets.push_back(rocket);
  manager->weapons.UpdateRockets(0.0f, true);
  ASSERT_EQ(manager->explosionSteps.explosions.size(), 1u);
  EXPECT_EQ(manager->explosionSteps.explosions[0].position.y, 6.0f);
  EXPECT_FLOAT_EQ(manager->explosionSteps.explosions[0].scale, 0.7f / 20.0f);
}

TEST_F(Weapons, ExplosionLightsFollowTheRunningExplosions) {
  table.hasLights = true;
  for (float y : {107.0f, 107.0f, 122.0f}) {
    ExplosionRecord explosion;
    explosion.position = VECTOR3{0, y, 0};
    explosion.time = 3.0f;
    explosion.frameCount = 100;
    manager->explosionSteps.explosions.push_back(explosion);
  }
  table.lights["rocket7"] = {};
  manager->weapons.UpdateExplosionLights();
  ASSERT_EQ(table.lights.size(), 3u) << "the old name removed";
  const FakeTable::Light& full = table.lights.at("rocket0");
  EXPECT_NEAR(full.size, 0.8f * (1.0f - 3.0f / 15.0f), 1e-5f);
  EXPECT_EQ(full.colour.x, 239.0f);
  EXPECT_EQ(full.colour.z, 7.0f);
  EXPECT_NEAR(table.lights.at("rocket2").size, 0.8f * 0.8f * 0.5f, 1e-5f) << "15 above the light height";

  manager->explosionSteps.explosions[0].time = -1.0f;
  manager->explosionSteps.explosions[1].time = -1.0f;
  manager->weapons.UpdateExplosionLights();
  EXPECT_EQ(manager->explosionSteps.explosions.size(), 2u) << "one finished explosion a frame";
  manager->weapons.UpdateExplosionLights();
  ASSERT_EQ(manager->explosionSteps.explosions.size(), 1u);
  EXPECT_EQ(table.lights.size(), 1u);
  manager->weapons.UpdateExplosionLights();
  ASSERT_EQ(table.lights.size(), 1u);
  EXPECT_EQ(table.lights.begin()->first, "rocket0") << "renumbered";
}

TEST_F(Weapons, ATornadoOfSevenSecondsHurtsEightTimesWhileRunning) {
  cObjectEntry* model = Model("tornado", {});
  MATRIX4 identity;
  MatrixIdentity(&identity);
  cMesh* cones = Mesh(model, "cones", identity);
  cMesh* base = Mesh(model, "base", identity);
  EXPECT_NEAR(manager->weather.TornadoPathPoint(0.0f).z, 33.616f, 1e-4f);

  manager->weather.tornadoClock = 0.0f;
  manager->weather.tornadoMeshAngles = {};
  manager->weather.tornadoPosition = VECTOR3{};
  Var("slingshotTimeR")->SetInt(7);
  manager->TornadoOn();
  const VECTOR3 first = manager->weather.TornadoPathPoint(1.0f / 60.0f);
  cSoldier& near = Add({first.x + 10.0f, 0, first.z});
  cSoldier& edge = Add({first.x + 19.9f, 0, first.z});
  manager->weather.UpdateTornado(1.0f / 60.0f);
  EXPECT_NEAR(1000.0f - near.lifeEnergy, 100.0f, 0.01f);
  EXPECT_NEAR(1000.0f - edge.lifeEnergy, 1.0f, 0.01f);
  int hits = 1;
  for (int frame = 1; frame < 60 * 8; ++frame) {
    const size_t popups = manager->hudDraw.damagePopups.size();
    near.position = manager->weather.tornadoPosition;
    near.lifeEnergy = 1000.0f;
    manager->weather.UpdateTornado(1.0f / 60.0f);
    if (manager->hudDraw.damagePopups.size() > popups) ++hits;
    if (frame == 90) manager->TornadoOff();
  }
  EXPECT_EQ(hits, 3) << "at 7, 6.x and 5.x seconds left, then off";
  EXPECT_NEAR(manager->weather.tornadoMeshAngles[0], 91.0f / 60.0f, 1e-4f);
  MATRIX4 spin;
  cones->GetMatrix(&spin);
  MATRIX4 turn;
  MatrixRotationY(&turn, 10.0f * 90.0f / 60.0f);
  EXPECT_NEAR(spin.m[0], turn.m[0], 1e-3f) << "the cones turn ten times as fast";
  base->GetMatrix(&spin);
  MatrixRotationY(&turn, 90.0f / 60.0f);
  EXPECT_NEAR(spin.m[2], turn.m[2], 1e-3f);

  // A whole run: 8 hits; stopped, it moves but hurts nobody.
  manager->hudDraw.damagePopups.clear();
  edge.alive = 0;
  manager->TornadoOn();
  for (int frame = 0; frame < 60 * 8; ++frame) {
    near.position = manager->weather.tornadoPosition;
    near.lifeEnergy = 1000.0f;
    manager->weather.UpdateTornado(1.0f / 60.0f);
  }
  EXPECT_EQ(manager->hudDraw.damagePopups.size(), 8u);
  manager->Stop();
  manager->TornadoOn();
  const VECTOR3 before = manager->weather.tornadoPosition;
  manager->hudDraw.damagePopups.clear();
  for (int frame = 0; frame < 60; ++frame) manager->weather.UpdateTornado(1.0f / 60.0f);
  EXPECT_TRUE(manager->hudDraw.damagePopups.empty());
  EXPECT_NE(manager->weather.tornadoPosition.x, before.x);
}

TEST_F(Weapons, TheLightningLightShinesInOddTwentieths) {
  table.hasLights = true;
  Model("lightning", {});
  manager->weather.strikePoint = VECTOR3{1, 2, 3};
  manager->weather.lightningTime = 0.3f;
  manager->weather.UpdateLightningLight(0.01f);  // 6: even
  EXPECT_TRUE(table.lights.empty());
  manager->weather.UpdateLightningLight(0.04f);  // 0.29 x 20 = 5.8: odd
  ASSERT_EQ(table.lights.count("lightening"), 1u);
  EXPECT_EQ(table.lights.at("lightening").size, 0.8f);
  EXPECT_EQ(table.lights.at("lightening").colour.y, 127.0f);
  manager->Stop();
  manager->weather.UpdateLightningLight(0.3f);
  EXPECT_EQ(table.lights.count("lightening"), 1u) << "kept in the even ones";
  manager->weather.UpdateLightningLight(0.01f);
  EXPECT_TRUE(table.lights.empty()) << "time out, stopped or not";
}

// --- towers ---

TEST_F(Weapons, ATowerWithoutBulletsTurnsButNeverAttacksOrMarks) {
  TowerRecord& tower = Tower(true);
  cSoldier& figure = Add({20, 0, 0});
  figure.fighting = 1;
  for (int frame = 0; frame < 240; ++frame) {
    figure.fighting = 1;
    manager->Update(1.0f / 60.0f);
    EXPECT_EQ(figure.towerTargeted, 0);
  }
  EXPECT_EQ(tower.state.act_state.name, "idle");
  EXPECT_TRUE(manager->weapons.shots.empty());
  EXPECT_EQ(Count(TakeEvents(), "machineGun"), 0);
  EXPECT_TRUE(tower.visible);
  EXPECT_FLOAT_EQ(tower.pivot.y, 3.0f);
  const float aim = static_cast<float>(std::atan2(20.0, 0.0) + M_PI) + 0.17453292f;
  EXPECT_NEAR(tower.yaw, aim, 0.01f) << "turned to the figure, with the side offset";
}

TEST_F(Weapons, ThreeBulletsMakeThreeAttacksAndShotsThatLandAfterTheirFlight) {
  Model("rocket", {});
  TowerRecord& tower = Tower(true);
  cSoldier& figure = Add({20, 0, 0});
  Var("soldierDamage")->SetFloat(34.0f);
  manager->AddBullets("left", 3);
  std::vector<int> fired;
  std::vector<int> landed;
  int attacks = 0;
  std::string last = tower.state.act_state.name;
  for (int frame = 0; frame < 600; ++frame) {
    figure.fighting = 1;
    figure.alive = 1;
    figure.lifeEnergy = 1000.0f;
    manager->Update(1.0f / 60.0f);
    if (tower.state.act_state.name == "attack" && last != "attack") ++attacks;
    last = tower.state.act_state.name;
    const std::vector<std::string> events = TakeEvents();
    for (int i = 0; i < Count(events, "machineGun"); ++i) fired.push_back(frame);
    for (int i = 0; i < Count(events, "soldierDamagePoint"); ++i) landed.push_back(frame);
  }
  EXPECT_EQ(attacks, 3);
  EXPECT_EQ(tower.bullets, 0);
  ASSERT_EQ(fired.size(), 3u);
  ASSERT_EQ(landed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_GE(landed[i] - fired[i], 24) << "0.4 s of flight";
  EXPECT_TRUE(tower.muzzleFound);
  EXPECT_NEAR(tower.yaw, static_cast<float>(std::atan2(20.0, 0.0) + M_PI), 0.05f) << "no side offset";
}

TEST_F(Weapons, TheFirstTowerMarksTheAttackerAndTheSecondTurnsToTheOrigin) {
  Tower(false);
  Tower(false);
  cSoldier& figure = Add({20, 0, 0});
  figure.fighting = 1;
  manager->towers[0].bullets = 1;
  manager->towers[1].bullets = 1;
  manager->Update(1.0f / 60.0f);
  EXPECT_EQ(figure.towerTargeted, 1);
  EXPECT_EQ(manager->towers[0].targetPoint.x, 20.0f);
  const TowerRecord& right = manager->towers[1];
  EXPECT_EQ(right.targetPoint.x, 0.0f);
  EXPECT_EQ(right.targetPoint.z, 0.0f);
  EXPECT_FALSE(right.targetInSight);
}

TEST_F(Weapons, StatesQueuedTogetherBecomeCurrentOnSuccessiveAdvances) {
  TowerRecord tower;
  tower.state.act_state.name = "idle";
  tower.state.entryStage = 0;
  tower.targetInSight = true;
  tower.bullets = 1;
  tower.animationDone = true;
  tower.UpdateState(0.01f);
  EXPECT_EQ(tower.state.act_state.name, "attack");
  EXPECT_EQ(tower.requestedAnimation, "shoot");
  EXPECT_FALSE(tower.loopAnimation);
  tower.state.entryStage = 0;
  // 0.1 s later the attack readies a shot.
  tower.UpdateState(0.05f);
  EXPECT_EQ(tower.shotsReady, 0);
  tower.UpdateState(0.06f);
  EXPECT_EQ(tower.shotsReady, 1);
  EXPECT_EQ(tower.state.act_state.name, "attack") << "the idle waits for the next request";
  tower.animationDone = true;
  tower.UpdateState(0.01f);
  EXPECT_EQ(tower.state.act_state.name, "idle");
  EXPECT_EQ(tower.state.pending.size(), 1u);
}

TEST_F(Weapons, EveryThirdToFifthIdleLooksAround) {
  TowerRecord tower;
  tower.state.act_state.name = "idle";
  tower.idleCount = 2;
  tower.lookAnimations = {"look_a", "look_b"};
  std::vector<std::string> played;
  for (int i = 0; i < 12; ++i) {
    tower.animationDone = true;
    tower.UpdateState(0.01f);
    played.push_back(tower.requestedAnimation);
    tower.state.entryStage = 0;
  }
  EXPECT_EQ(played[0], "idle");
  EXPECT_EQ(played[1], "look_a");
  int gap = 0;
  for (size_t i = 2; i < played.size(); ++i) {
    ++gap;
    if (played[i] != "look_a") continue;
    EXPECT_GE(gap, 3);
    EXPECT_LE(gap, 5);
    gap = 0;
  }
  tower.lookAnimations.clear();
  tower.idleCount = 0;
  tower.animationDone = true;
  tower.UpdateState(0.01f);
  EXPECT_EQ(tower.requestedAnimation, "idle") << "no look animation: idle";
}

TEST_F(Weapons, ShotsLandOneAFrameOnlyOnTheFigureTheyWereFiredAt) {
  Model("rocket", {});
  Var("soldierDamage")->SetFloat(34.0f);
  cSoldier& figure = Add({0, 0, 0});
  cSoldier& other = Add({0, 0, 0});
  for (int32_t target : {0, 0, 1}) {
    ShotRecord shot;
    shot.targetIndex = target;
    shot.targetId = target == 0 ? figure.serial : other.serial + 1000;  // the third: its figure went
    manager->weapons.shots.push_back(shot);
  }
  manager->weapons.DeliverShots(0.3f);
  EXPECT_EQ(manager->weapons.shots.size(), 3u) << "still flying";
  manager->weapons.DeliverShots(0.2f);
  EXPECT_EQ(manager->weapons.shots.size(), 2u);
  EXPECT_EQ(figure.lifeEnergy, 966.0f);
  manager->weapons.DeliverShots(0.0f);
  manager->weapons.DeliverShots(0.0f);
  EXPECT_TRUE(manager->weapons.shots.empty());
  EXPECT_EQ(figure.lifeEnergy, 932.0f);
  EXPECT_EQ(other.lifeEnergy, 1000.0f) << "another figure at the index";
}

TEST_F(Weapons, TheFlashLastsAFifthOfRunningTime) {
  TowerRecord& tower = Tower(true);
  tower.flashTime = 0.2f;
  manager->Stop();
  manager->weapons.UpdateTower(0, 0.1f);
  EXPECT_EQ(tower.flashTime, 0.2f) << "stopped: it stays";
  manager->Start();
  int frames = 0;
  while (tower.flashTime > 0.0f && frames < 100) {
    manager->weapons.UpdateTower(0, 1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 12, 1);
  // The flash faces along the shot, turned a quarter.
  VECTOR3 start;
  VECTOR3 direction;
  tower.GetShotStart(&start, &direction);
  EXPECT_FLOAT_EQ(tower.flashMatrix.m[12], start.x);
  EXPECT_FLOAT_EQ(tower.flashMatrix.m[14], start.z);
}

TEST_F(Weapons, AShotWithoutFireMeshLeavesFromTheSide) {
  TowerRecord tower;
  tower.pivot = VECTOR3{-10, 3, 0};
  tower.muzzle = tower.pivot;
  tower.targetPoint = VECTOR3{-10, 50, 20};
  VECTOR3 start;
  VECTOR3 direction;
  tower.GetShotStart(&start, &direction);
  EXPECT_FLOAT_EQ(direction.z, 1.0f);
  EXPECT_FLOAT_EQ(start.x, -10.0f + 2.2f);
  EXPECT_FLOAT_EQ(start.y, 3.9f);
  EXPECT_FLOAT_EQ(start.z, 6.5f);
  tower.pivot = tower.muzzle = VECTOR3{10, 3, 0};
  tower.targetPoint = VECTOR3{10, 0, 20};
  tower.GetShotStart(&start, &direction);
  EXPECT_FLOAT_EQ(start.x, 10.0f + 1.7f) << "on the right: 1.7 to the side";
}

}  // namespace
