// The tank gun's step over a scene of its own: hits on the ground enemies,
// firing, ground impacts, spending and removal; and the tank's angles.
#include <gtest/gtest.h>

#include <vector>

#include "../hud_support.h"
#include "minigame/actors/soldier_drawing.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"

using namespace zqv;

class TankGun : public HudFrontEnd {
 protected:
  void SetUp() override {
    HudFrontEnd::SetUp();
    select("minigame_TankvsZombie");
  }
  // A shown ground enemy at (x, 0), two units high.
  extraSoldier* enemy(float x, float health) {
    ecs::Entity* entity = world->entities->createEntity().get();
    extraSoldier* soldier = entity->addComponent<extraSoldier>();
    soldier->maxHealth = 1000.0f;
    soldier->health = health;
    SoldierRecord record;
    record.kind = 3;
    record.x = x;
    record.halfHeight = 1.0f;
    record.actors.first = entity;
    menu->soldierStep().soldiers.push_back(record);
    return soldier;
  }
  // A tank bullet flying right from x0 to x1 at height y.
  void bullet(float x0, float x1, float y, int32_t state = 0) {
    GunBullet b;
    b.previous = VECTOR3(x0, y, 0);
    b.position = VECTOR3(x1, y, 0);
    b.direction = VECTOR3(1, 0, 0);
    b.state = state;
    SoldierEntry entry;
    writeGunBullet(b, entry);
    scene.soldierShots.push_back(entry);
  }
  GunBullet shot(size_t i) { return readGunBullet(scene.soldierShots.at(i)); }
  void step(float dt) {
    frame.dt = dt;
    updateTankGun(scene, *menu, gun, frame);
  }

  TankGunState gun;
  TankGunFrame frame;
};

TEST_F(TankGun, ABulletCrossingTwoEnemiesDamagesBothAndEndsAtTheSecond) {
  // A hit shortens the segment to the enemy, so the second lies nearer.
  extraSoldier* first = enemy(7.0f, 500.0f);
  extraSoldier* second = enemy(5.0f, 150.0f);
  bullet(0.0f, 10.0f, 0.1f);
  step(0.0f);
  EXPECT_FLOAT_EQ(first->health, 300.0f);
  EXPECT_FLOAT_EQ(second->health, 0.0f) << "never below 0";
  EXPECT_FLOAT_EQ(second->value1, -150.0f) << "the change shown is the health there was";
  EXPECT_FLOAT_EQ(shot(0).position.x, 5.0f);
  EXPECT_EQ(shot(0).state, 2) << "a hit is spent after its frame";
}

TEST_F(TankGun, DeadEnemiesLetTheBulletPassAndGuardedOnesStopItUnharmed) {
  extraSoldier* dead = enemy(5.0f, 0.0f);
  bullet(0.0f, 10.0f, 0.1f);
  step(0.0f);
  EXPECT_EQ(shot(0).state, 0);
  EXPECT_FLOAT_EQ(shot(0).position.x, 10.0f);
  EXPECT_FLOAT_EQ(dead->health, 0.0f);

  dead->health = 400.0f;
  dead->flagA = 1;
  scene.soldierShots.clear();
  bullet(0.0f, 10.0f, 0.1f);
  step(0.0f);
  EXPECT_FLOAT_EQ(dead->health, 400.0f);
  EXPECT_FLOAT_EQ(shot(0).position.x, 5.0f) << "stopped at the enemy";
  EXPECT_EQ(shot(0).state, 2);
}

TEST_F(TankGun, FireTimerOfZeroFiresNothingAndEmptiesTheImpacts) {
  gun.impacts.push_back(VECTOR3(1, 2, 3));
  scene.enemyUpkeep().gunFireTimer = 0;
  step(0.016f);
  EXPECT_TRUE(scene.soldierShots.empty());
  EXPECT_TRUE(gun.impacts.empty());

  scene.enemyUpkeep().gunFireTimer = 1.0f;
  frame.muzzle = VECTOR3(3, 1, 0);
  frame.barrelRear = VECTOR3(1, 1, 0);
  step(0.016f);
  ASSERT_EQ(scene.soldierShots.size(), 1u);
  EXPECT_FLOAT_EQ(shot(0).direction.x, 1.0f);
  EXPECT_FLOAT_EQ(shot(0).damage, 200.0f);
  scene.enemyUpkeep().gunFireTimer = 0.01f;
  step(0.016f);
  EXPECT_TRUE(scene.soldierShots.empty()) << "the timer ran out";
}

TEST_F(TankGun, EverySecondGroundHitLeavesAnImpactUpToTwenty) {
  for (int32_t i = 0; i < 3; ++i) bullet(0.0f, 1.0f, -1.0f);
  step(0.0f);
  EXPECT_EQ(gun.impacts.size(), 2u) << "the first and the third";
  scene.soldierShots.clear();
  for (int32_t i = 0; i < 60; ++i) bullet(0.0f, 1.0f, -1.0f);
  step(0.0f);
  EXPECT_EQ(gun.impacts.size(), 20u);
}

TEST_F(TankGun, SpentBulletGoesAfterMoreThanTenFrames) {
  bullet(0.0f, 1.0f, 5.0f, 2);
  bullet(0.0f, 1.0f, 5.0f);
  for (int32_t i = 0; i < 10; ++i) step(0.0f);
  EXPECT_EQ(scene.soldierShots.size(), 2u);
  step(0.0f);
  ASSERT_EQ(scene.soldierShots.size(), 1u);
  EXPECT_EQ(shot(0).state, 0) << "the flying one stays";
}

TEST_F(TankGun, TracersTurnFromRedToYellowAndButtonsShowTheirReload) {
  std::vector<uint32_t> colours;
  frame.tracer = [&colours](const VECTOR3&, const VECTOR3&, uint32_t colour, float) { colours.push_back(colour); };
  bullet(0.0f, 1.0f, 5.0f);
  step(0.001f);
  step(0.001f);
  step(0.001f);
  step(0.001f);
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xAAFF5000u, 0xAAFFA000u, 0xAAFFF000u, 0xAAFFFF00u}));

  scene.frontEndValues().shootCooldown[4] = 27.5f;
  step(0.0f);
  EXPECT_FLOAT_EQ(menu->shaderSet().alphaCuts["alphacut4"], 0.5f);
  scene.frontEndValues().shootCooldown[4] = 0.01f;
  step(0.02f);
  EXPECT_EQ(scene.frontEndValues().shootReady[4], 1);
  EXPECT_EQ(scene.frontEndValues().shootCooldown[4], 0.0f);
}

TEST(TankAngles, CabinTargetStaysInItsRangeAndMode5AimsAgainstTheBody) {
  TankAngles angles;
  for (float a : {-3.0f, -0.5f, 0.0f, 0.4f, 2.5f, 9.0f}) {
    updateTankAngles(angles, a, 1.0f, 0.016f, 1);
    EXPECT_GE(angles.cabinTarget, -30.0f) << a;
    EXPECT_LE(angles.cabinTarget, 15.0f) << a;
  }
  updateTankAngles(angles, 0.5f, 3.0f, 0.016f, 5);
  EXPECT_EQ(angles.cabinTarget, 0.0f);
  EXPECT_EQ(angles.gunSway, 0.0f);
  EXPECT_NEAR(angles.gunElevation, -0.5f / 0.017453293f, 1e-3f);
}

TEST_F(TankGun, AimingArcBrightensWhileAnEnemyLiesOnItAndTheCannonIsReady) {
  std::vector<uint32_t> colours;
  const GunLineSink sink = [&colours](const VECTOR3&, const VECTOR3&, uint32_t colour, float) {
    colours.push_back(colour);
  };
  enemy(0.2f, 500.0f)->flagC = 1;
  menu->soldierStep().soldiers.back().y = -1.0f;
  scene.frontEndValues().shootReady[2] = 1;
  drawAimingArc(*menu, scene, gun, 0.0f, 0.1f, sink);
  EXPECT_EQ(colours.size(), 40u);
  EXPECT_FLOAT_EQ(gun.previewBrightness, 50.0f) << "the floor of a ready cannon";
  EXPECT_EQ(gun.previewHit, 1);
  drawAimingArc(*menu, scene, gun, 0.0f, 0.1f, sink);
  EXPECT_FLOAT_EQ(gun.previewBrightness, 91.0f);
  EXPECT_EQ(colours.back(), (91u << 24) + 0xff0000u);

  scene.frontEndValues().shootReady[2] = 0;
  drawAimingArc(*menu, scene, gun, 0.0f, 0.1f, sink);
  EXPECT_FLOAT_EQ(gun.previewBrightness, 41.0f) << "a cannon reloading fades to 0 whatever lies on the arc";
}

TEST_F(TankGun, PlaneTrailsSampleEveryFourHundredthsAndDrawNeighbours) {
  SoldierRecord plane;
  plane.trailA.setCapacity(2);
  plane.trailB.setCapacity(2);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  const VECTOR3 eye(1, 0, 0);
  int32_t lines = 0;
  const GunLineSink sink = [&lines](const VECTOR3&, const VECTOR3&, uint32_t colour, float width) {
    EXPECT_EQ(colour, 0x33aaaaaau);
    EXPECT_FLOAT_EQ(width, 0.3f);
    ++lines;
  };
  drawPlaneTrails(plane, 0.03f, matrix, eye, 1, sink);
  EXPECT_EQ(plane.trailA.tags[0], 0) << "not yet 0.04 s";
  drawPlaneTrails(plane, 0.03f, matrix, eye, 1, sink);
  EXPECT_EQ(plane.trailA.tags[0], 1);
  EXPECT_FLOAT_EQ(plane.trailA.points[0].x, 9.5f);
  EXPECT_FLOAT_EQ(plane.trailA.points[0].y, 1.2f);
  EXPECT_FLOAT_EQ(plane.trailA.points[0].z, -2.0f);
  EXPECT_FLOAT_EQ(plane.trailB.points[0].z, 2.0f);
  drawPlaneTrails(plane, 0.05f, matrix, eye, 1, sink);
  EXPECT_EQ(lines, 0) << "one sample has no neighbour";
  drawPlaneTrails(plane, 0.0f, matrix, eye, 1, sink);
  EXPECT_EQ(lines, 2) << "one line a trail";
}

TEST_F(TankGun, GroundEnemyStandsInItsLaneAndTurnsToANearPlayer) {
  enemy(10.0f, 500.0f);
  SoldierRecord& record = menu->soldierStep().soldiers.back();
  record.actors.first.get()->addComponent<extraTrackInfo>(1, 3);
  record.laneOffset = 1.0f;
  SoldierView view;
  view.dt = 0.1f;
  view.playerPosition = VECTOR3(40, 0, 3);
  MATRIX4 placement;
  ASSERT_TRUE(soldierPlacement(scene, record, view, placement));
  EXPECT_FLOAT_EQ(record.laneLift, 0.7f);
  EXPECT_FLOAT_EQ(placement.m[12], 10.0f);
  EXPECT_FLOAT_EQ(placement.m[13], 0.7f);
  EXPECT_FLOAT_EQ(placement.m[14], 3.0f - 0.4f + 3.0f) << "lane depth, phase spread and lane 3's extra depth";
  EXPECT_EQ(record.nearPlayer, 0);
  view.playerPosition = VECTOR3(11, 0, 3);
  soldierPlacement(scene, record, view, placement);
  EXPECT_EQ(record.nearPlayer, 1);
  EXPECT_NE(record.facing, 0.0f) << "turning towards the player";

  record.actors.first.get()->getComponent<extraSoldier>()->flagC = 0;
  EXPECT_FALSE(soldierPlacement(scene, record, view, placement)) << "not shown";

  const VECTOR3 eye(0, 0, 0);
  for (const auto& [x, seen] : {std::pair{49.0f, true}, {51.0f, false}, {-19.0f, true}, {-21.0f, false}}) {
    MatrixTranslation(&placement, x, 0, 0);
    EXPECT_EQ(soldierInView(placement, eye), seen) << x;
  }
}

TEST_F(TankGun, FramesFollowTheAnimationModeAndABurstFliesApartAndFalls) {
  SoldierRecord record;
  record.frameRate = 30;
  record.animTime = 0.5f;
  EXPECT_EQ(soldierFrame(record, 4), 3) << "15 frames in, looped over four";
  record.animMode = 1;
  EXPECT_EQ(soldierFrame(record, 4), 0);
  record.animMode = 3;
  EXPECT_EQ(soldierFrame(record, 4), 3);

  record.animMode = 2;
  record.animTime = 0;
  ASSERT_TRUE(updateBurstPieces(record, 5, 0.0f));
  ASSERT_EQ(record.pieceOffsets.size(), 5u);
  std::vector<float> upward;
  for (const VECTOR3& v : record.pieceVelocities) {
    EXPECT_GE(v.y, 0.0f) << "pieces start upwards";
    upward.push_back(v.y);
  }
  auto spread = [&record] {
    float widest = 0;
    for (const VECTOR3& a : record.pieceOffsets) {
      for (const VECTOR3& b : record.pieceOffsets)
        widest = std::max(widest, std::fabs(a.x - b.x) + std::fabs(a.z - b.z));
    }
    return widest;
  };
  float last = spread();
  while (updateBurstPieces(record, 5, 0.1f)) {
    record.animTime += 0.1f;
    EXPECT_GE(spread(), last);
    last = spread();
  }
  EXPECT_GT(last, 0.0f);
  EXPECT_GE(record.animTime, 2.5f);
  for (size_t i = 0; i < upward.size(); ++i) EXPECT_LT(record.pieceVelocities[i].y, upward[i] - 20.0f) << i;
}
