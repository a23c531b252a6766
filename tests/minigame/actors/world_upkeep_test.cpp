// The world around the player: pulled, sleeping and removed bodies, plane
// pacing, the power-up timers, far guns, shooting targets, floating
// collectables, and the helpers the actors and the renderer ask.
#include <cmath>
#include <string>
#include <vector>

#include "actors_support.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "minigame/actors/actor_helpers.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/run_values.h"

using namespace zqv;
using actors_support::ActorWorld;

namespace world_upkeep_test {

float frameTime() {
  cXClock* clock = GetKernel()->m_clock;
  return clock != nullptr ? clock->GetElapsedTime() : 1.0f / 60.0f;
}

class WorldUpkeep : public ActorWorld {
 protected:
  EntityHandle inBucket(int32_t bucket, float x, float y) {
    EntityHandle entity = body(x, y);
    level.scene->levelGen().cellEntities[static_cast<size_t>(bucket)].push_back(entity);
    return entity;
  }
};

TEST_F(WorldUpkeep, BodiesWithinReachAreDrawnTowardsTheCar) {
  const float dt = frameTime();
  EntityHandle edge = inBucket(0, 13.8f, 0);
  EntityHandle outside = inBucket(1, 0, 13.81f);
  EntityHandle near = inBucket(1, 5, 0);
  EntityHandle unlisted = body(3, 0);
  menu.pullNearbyBodies();
  EXPECT_EQ(bodyOf(edge)->GetPosition().x, 13.8f) << "drawn in by 0";
  EXPECT_FLOAT_EQ(bodyOf(edge)->GetAngle(), 2 * dt);
  EXPECT_EQ(bodyOf(outside)->GetPosition().y, 13.81f);
  EXPECT_EQ(bodyOf(outside)->GetAngle(), 0.0f);
  EXPECT_FLOAT_EQ(bodyOf(near)->GetPosition().x, 5 - 8.8f * 0.5f * dt);
  EXPECT_EQ(bodyOf(unlisted)->GetPosition().x, 3.0f) << "only the three buckets around the car";

  selectMode(4);
  EntityHandle flying = inBucket(0, 2, 2);
  menu.pullNearbyBodies();
  EXPECT_FLOAT_EQ(bodyOf(flying)->GetPosition().x, 2 - 8.8f * 0.5f * dt) << "towards (px - 3, py + 2)";
  EXPECT_FLOAT_EQ(bodyOf(flying)->GetPosition().y, 2.0f);
}

TEST_F(WorldUpkeep, BucketsOutsideTheTableAreSkipped) {
  const float dt = frameTime();
  playerBody()->SetTransform(b2Vec2(15000, 0), 0);  // buckets 999, 1000, 1001
  EntityHandle last = inBucket(999, 15005, 0);
  menu.pullNearbyBodies();
  EXPECT_FLOAT_EQ(bodyOf(last)->GetPosition().x, 15005 - 8.8f * 0.5f * dt);
  playerBody()->SetTransform(b2Vec2(-100, 0), 0);
  menu.pullNearbyBodies();
  SUCCEED() << "no bucket below 0 is read";
}

TEST_F(WorldUpkeep, FarBodiesSleepAndThoseLeftBehindGo) {
  auto sleeper = [&](float x, uint8_t asleep) {
    EntityHandle entity = body(x, 0);
    entity.get()->addComponent<extraPhySleep>()->asleep = asleep;
    bodyOf(entity)->SetLinearVelocity(b2Vec2(3, 1));
    bodyOf(entity)->SetAngularVelocity(2);
    return entity;
  };
  EntityHandle awake = sleeper(49.9f, 1);
  EntityHandle ahead = sleeper(50, 0);
  EntityHandle behind = sleeper(-20.1f, 0);
  EntityHandle kept = sleeper(-20, 0);
  bodyOf(awake)->SetAwake(false);
  menu.updateSleepWindow(0);
  EXPECT_EQ(awake.get()->getComponent<extraPhySleep>()->asleep, 0);
  EXPECT_TRUE(bodyOf(awake)->IsAwake());
  EXPECT_EQ(ahead.get()->getComponent<extraPhySleep>()->asleep, 1);
  EXPECT_FALSE(bodyOf(ahead)->IsAwake());
  EXPECT_EQ(bodyOf(ahead)->GetLinearVelocity().x, 0.0f);
  EXPECT_EQ(bodyOf(ahead)->GetAngularVelocity(), 0.0f);
  EXPECT_EQ(behind.get(), nullptr);
  EXPECT_NE(kept.get(), nullptr);
}

TEST_F(WorldUpkeep, PlanesLaunchAtTheTracksPace) {
  selectMode(5);
  const size_t plane = addEnemy(0, 2);
  float& timer = menu.soldierStep().soldierRun.planeLaunchTimer;
  level.scene->track().trackValues[0] = 4;  // one plane allowed
  menu.pacePlaneLaunches(6);
  EXPECT_EQ(timer, 0.0f) << "the one plane flies";

  level.scene->track().trackValues[0] = 3;  // three allowed
  menu.pacePlaneLaunches(2);
  EXPECT_EQ(timer, 2.0f);
  menu.pacePlaneLaunches(3);
  EXPECT_EQ(timer, 5.0f) << "launches only past 5 s";
  level.scene->track().trackFlags[0] = 1;
  menu.pacePlaneLaunches(0.5f);
  EXPECT_EQ(timer, 0.0f);

  menu.soldierStep().soldiers[plane].actors.first.get()->getComponent<extraSoldier>()->flagC = 0;
  level.scene->track().trackValues[0] = 1;
  menu.pacePlaneLaunches(1);
  EXPECT_EQ(timer, 1.0f) << "a plane out of play does not count";
}

TEST_F(WorldUpkeep, TimersCountDownByATenThousandthForBrokenFrameTimes) {
  selectMode(1);  // power-up boxes
  level.scene->run.running = true;
  menu.powerUpSlots[3].duration = 1;
  menu.powerUpSlots[3].barTime = 1;
  for (float dt : {2.0f, 0.0f, -1.0f}) menu.updateWorld(dt);
  EXPECT_FLOAT_EQ(menu.powerUpSlots[3].duration, 1 - 3 * 0.0001f);
  EXPECT_FLOAT_EQ(menu.powerUpSlots[3].barTime, 1 - 3 * 0.0001f);
  EXPECT_FLOAT_EQ(menu.soldierStep().actorClock, -3 * 0.0001f);
  EXPECT_EQ(menu.powerUpSlots[16].type, 16);
}

TEST_F(WorldUpkeep, RunningOutPowerUpsTakeTheirEffectsBack) {
  selectMode(1);
  level.scene->run.running = true;
  CarInfo* info = level.scene->player.get()->addComponent<CarInfo>();
  level.scene->frontEndValues().speedFactor = 3;
  level.scene->enemyUpkeep().levelWon = 1;
  menu.powerUpSlots[13].duration = 0.01f;
  menu.powerUpSlots[14].duration = 0.01f;
  menu.powerUpSlots[14].barTime = 0.5f;
  menu.updateWorld(0.02f);
  EXPECT_EQ(level.scene->frontEndValues().speedFactor, 1.0f);
  EXPECT_EQ(info->finished, 1);
  EXPECT_EQ(level.scene->enemyUpkeep().levelOver, 1);
  EXPECT_EQ(level.scene->enemyUpkeep().levelWon, 0);
  EXPECT_EQ(menu.powerUpSlots[14].duration, 0.0f);
  EXPECT_FLOAT_EQ(menu.powerUpSlots[14].barTime, 0.48f);

  selectMode(2);  // no power-up boxes: the timers stand
  menu.powerUpSlots[2].duration = 1;
  menu.updateWorld(0.5f);
  EXPECT_EQ(menu.powerUpSlots[2].duration, 1.0f);
}

TEST_F(WorldUpkeep, APausedSceneKeepsItsUpkeepForTheCountedFrames) {
  level.scene->levelFlow().paused = true;
  menu.worldUpkeep().worldUpkeepFrames = 5;
  for (int i = 0; i < 10; ++i) menu.updateWorld(0.5f);
  EXPECT_FLOAT_EQ(menu.soldierStep().actorClock, -4 * 0.5f);
  EXPECT_EQ(menu.worldUpkeep().worldUpkeepFrames, 0);
}

TEST_F(WorldUpkeep, ARestartClearsTheLastRunsEndTimer) {
  menu.worldValues().wreckTimer = 20;  // the last run has ended
  menu.resetgame(0);
  EXPECT_EQ(menu.worldValues().wreckTimer, 0.0f);
  // Before the new run starts the upkeep rests once its counted frames are
  // used up.
  level.scene->run.running = false;
  menu.worldUpkeep().worldUpkeepFrames = 0;
  const float clock = menu.soldierStep().actorClock;
  menu.updateWorld(0.5f);
  EXPECT_EQ(menu.soldierStep().actorClock, clock);
}

TEST_F(WorldUpkeep, AnEmptyTankEndsTheRun) {
  selectMode(3);
  level.scene->player.get()->addComponent<Fuel>()->amount = 0;
  energy->health = 400;
  energy->maxHealth = 400;
  menu.updateWorld(0.1f);
  EXPECT_EQ(energy->health, 0.0f);
}

TEST_F(WorldUpkeep, FarGunsGoAndShootingTargetsComeAtThePlayer) {
  auto gunAt = [&](float x, float y) {
    EntityHandle gun = level.world->entities->createEntity();
    gun.get()->addComponent<Position>(x, y);
    gun.get()->addComponent<extraGun>();
    return gun;
  };
  EntityHandle kept = gunAt(-150, 0);
  EntityHandle left = gunAt(-150.01f, 0);
  EntityHandle above = gunAt(0, 150.5f);
  EntityHandle right = gunAt(151, 0);

  auto targetAt = [&](float x, float vx, int32_t active) {
    EntityHandle target = body(x, 0);
    extraShootable* shootable = target.get()->addComponent<extraShootable>();
    shootable->value1 = active;
    shootable->value2 = 10;
    bodyOf(target)->SetLinearVelocity(b2Vec2(vx, 0.5f));
    return target;
  };
  EntityHandle fast = targetAt(30, -12, 1);
  EntityHandle slow = targetAt(30, -11, 1);
  EntityHandle far = targetAt(70, 0, 1);
  EntityHandle idle = targetAt(30, 0, 0);
  menu.updateWorld(0.1f);

  EXPECT_NE(kept.get(), nullptr);
  EXPECT_EQ(left.get(), nullptr);
  EXPECT_EQ(above.get(), nullptr);
  EXPECT_EQ(right.get(), nullptr);
  EXPECT_EQ(bodyOf(fast)->GetLinearVelocity().x, -12.0f);
  EXPECT_FLOAT_EQ(bodyOf(slow)->GetLinearVelocity().x, -13.0f);
  EXPECT_FLOAT_EQ(bodyOf(slow)->GetLinearVelocity().y, 0.5f);
  EXPECT_EQ(bodyOf(far)->GetLinearVelocity().x, 0.0f) << "not less than 70 ahead";
  EXPECT_EQ(bodyOf(idle)->GetLinearVelocity().x, 0.0f);
}

TEST_F(WorldUpkeep, CollectablesFloatAboveTheGroundEveryFiveSeconds) {
  level.scene->groundsPart().currentGround = 0;
  HeightMap2d* ground = level.scene->getGround(0).get()->getComponent<HeightMap2d>();
  ground->spacing = 0.5f;
  ground->heights = {1, 1, 3};
  EntityHandle item = body(0.75f, 30);
  item.get()->addComponent<extraCollectable>();
  bodyOf(item)->SetTransform(b2Vec2(0.75f, 30), 1.0f);
  const float base = 2.0f;  // halfway up the second segment
  struct Case {
    float clock, height;
  };
  for (const Case& c : {Case{0, base + 4}, Case{1.25f, base + 8}, Case{6.25f, base + 8}, Case{3.75f, base}}) {
    SCOPED_TRACE(c.clock);
    menu.frameStep().pulseClock = c.clock;
    menu.updateWorld(0.1f);
    EXPECT_NEAR(bodyOf(item)->GetPosition().y, c.height, 1e-4);
    EXPECT_EQ(bodyOf(item)->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(bodyOf(item)->GetPosition().x, 0.75f);
  }
}

TEST_F(WorldUpkeep, HelpersTheActorsAndTheRendererAsk) {
  EntityHandle box = body(1, 1);
  box.get()->addComponent<extraProperties>()->value1 = 13;
  menu.onBoxPickup(box.get());
  menu.onBoxPickup(nullptr);
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"box_pickup@-1", "box_pickup@-1"}));

  level.scene->enemyUpkeep().gunPivot = VECTOR3{1, 2, 0};
  playerBody()->SetTransform(b2Vec2(4, 5), 0.3f);
  VECTOR3 muzzle{};
  VECTOR3 target{};
  menu.gunAimPoints(muzzle, target);
  EXPECT_FLOAT_EQ(muzzle.x, 1.2f);
  EXPECT_FLOAT_EQ(muzzle.y, 2.0f);
  EXPECT_FLOAT_EQ(muzzle.z, 2.0f);
  EXPECT_FLOAT_EQ(target.x, 4 + 21.0f) << "the gun angle without a renderer is 0";
  EXPECT_FLOAT_EQ(target.y, 5.0f);

  EXPECT_EQ(menu.nearestSoldierDistance(0, 0), 1000.0f);
  const size_t hidden = addEnemy(0);
  menu.soldierStep().soldiers[hidden].x = 1;
  menu.soldierStep().soldiers[hidden].y = 0;
  menu.soldierStep().soldiers[hidden].actors.first.get()->getComponent<extraSoldier>()->flagC = 0;
  const size_t seen = addEnemy(0);
  menu.soldierStep().soldiers[seen].x = 3;
  menu.soldierStep().soldiers[seen].y = 4;
  EXPECT_FLOAT_EQ(menu.nearestSoldierDistance(0, 0), 5.0f);

  level.scene->track().trackFlags[0] = 1;  // the player's cell
  level.scene->track().trackFlags[3] = 2;
  EXPECT_TRUE(menu.eventBitAt(-1));
  EXPECT_FALSE(menu.eventBitAt(35));

  menu.runValues().carPrices["pricey"] = CarPrices{{0, 0, 7, 9}};
  EXPECT_EQ(menu.carPrice("pricey"), 7);
  EXPECT_EQ(menu.carPrice("unknown"), 0);
  EXPECT_EQ(menu.runValues().carPrices.count("unknown"), 1u);
  menu.runValues().carPrices.clear();
}

TEST_F(WorldUpkeep, XPGoesToTheProjectilesCollectorAndIsLogged) {
  EntityHandle projectile = body(0, 0);
  projectile.get()->addComponent<extraXP>()->xp = 5;
  projectile.get()->addComponent<extraRocket>()->xpReward = 20;
  testing::internal::CaptureStdout();
  awardXP(projectile, 3);
  awardXP(EntityHandle(), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "XP+3: 25 \n");
  EXPECT_EQ(projectile.get()->getComponent<extraXP>()->xp, 25.0f);
}

}  // namespace world_upkeep_test
