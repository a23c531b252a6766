// The soldier step: enemies released at the spawn points, the flying game's
// gun, zombie groans; and the hit step's damage, healing and removals.
#include <string>
#include <vector>

#include "actors_support.h"
#include "kernel/random.h"

using namespace zqv;
using actors_support::ActorWorld;

namespace enemy_step_test {

class EnemyStep : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    level.scene->run.running = true;
  }
  std::vector<int32_t> counts() const {
    std::vector<int32_t> found;
    for (const SoldierSpawnPoint& p : level.scene->enemyUpkeep().spawnPoints) found.push_back(p.count);
    return found;
  }
  int32_t activeCount() const {
    int32_t n = 0;
    for (const SoldierRecord& r : menu.soldierStep().soldiers) n += r.active;
    return n;
  }
};

TEST_F(EnemyStep, PointsInRangeReleaseOneEnemyEachPerFrame) {
  for (int i = 0; i < 4; ++i) addEnemy(0);
  level.scene->enemyUpkeep().spawnPoints = {{50, 3.7f, 2, 0}, {80, 0.5f, 1, 0}, {100, 1, 1, 0}, {-5, 1, 1, 0}};
  menu.releaseFromSpawnPoints();
  EXPECT_EQ(activeCount(), 2) << "the point at 100 and the one behind are out of range";
  // The spent point at 80 made way for the last one.
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(level.scene->enemyUpkeep().spawnPoints[1].x, -5.0f);

  const SoldierRecord& first = menu.soldierStep().soldiers[0];
  EXPECT_GE(first.x, 47.0f);
  EXPECT_LE(first.x, 53.0f);
  EXPECT_EQ(menu.soldierStep().soldiers[1].x, 80.0f) << "a spread below 1 places exactly";
  EXPECT_EQ(first.header.next, "walk");
  EXPECT_EQ(first.header.current, "none");
  EXPECT_EQ(first.header.value2, 1);
  const extraSoldier* soldier = first.actors.first.get()->getComponent<extraSoldier>();
  EXPECT_EQ(soldier->health, soldier->maxHealth) << "reset";
  EXPECT_EQ(soldier->collidable, 1);
  EXPECT_EQ(soldier->value8, first.x);
  const b2Body* body = bodyOf(first.actors.first);
  EXPECT_FLOAT_EQ(body->GetPosition().x, first.x);
  EXPECT_FLOAT_EQ(body->GetPosition().y, 1.5f);

  menu.releaseFromSpawnPoints();
  EXPECT_EQ(activeCount(), 3) << "the point's second enemy a frame later";
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(level.scene->enemyUpkeep().spawnPoints[0].x, 100.0f);

  level.scene->run.running = false;
  playerBody()->SetTransform(b2Vec2(60, 0), 0);
  menu.releaseFromSpawnPoints();
  EXPECT_EQ(activeCount(), 3) << "nothing while the run stands";
}

TEST_F(EnemyStep, APointWithoutAFreeGroundEnemyOfItsGroupKeepsItsCount) {
  addEnemy(0);
  addEnemy(1, 2);  // a plane of the special group
  const size_t dead = addEnemy(1);
  menu.soldierStep().soldiers[dead].actors.first.get()->destroy();
  level.scene->enemyUpkeep().spawnPoints = {{30, 2, 1, 1}};
  menu.releaseFromSpawnPoints();
  menu.releaseFromSpawnPoints();
  EXPECT_EQ(counts(), std::vector<int32_t>{1});
  EXPECT_EQ(activeCount(), 0);
}

TEST_F(EnemyStep, TheSoldierStepFeedsTrackPositionsAndCountsTheShotTimerDown) {
  const size_t i = addEnemy(0);
  menu.soldierStep().soldiers[i].active = 1;
  menu.soldierStep().soldiers[i].x = 42;
  menu.soldierStep().soldierRun.shotTimer = 0.5f;
  menu.soldierStep().soldierRun.zombieNear = 1;
  menu.soldierStep().soldierRun.enemyContact = 1;
  menu.updateSoldiers(0.2f);
  EXPECT_EQ(menu.soldierStep().soldiers[i].actors.first.get()->getComponent<extraSoldier>()->value8, 42.0f);
  EXPECT_FLOAT_EQ(menu.soldierStep().soldierRun.shotTimer, 0.3f);
  EXPECT_EQ(menu.soldierStep().soldierRun.zombieNear, 0);
  EXPECT_EQ(menu.soldierStep().soldierRun.enemyContact, 0);
}

TEST_F(EnemyStep, ZombiesGroanOnlyWhenNearAndSourceOneIsFree) {
  SoldierRunValues& run = menu.soldierStep().soldierRun;
  run.groanTimer = 0.1f;
  menu.zombieGroans(0.5f);
  EXPECT_FLOAT_EQ(run.groanTimer, 0.1f) << "the timer stands while no zombie is near";
  run.zombieNear = 1;
  sounds.busy.insert(1);
  menu.zombieGroans(0.5f);
  EXPECT_TRUE(sounds.played.empty());
  sounds.busy.clear();
  menu.zombieGroans(0.1f);
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0].rfind("zombie", 0), 0u);
  EXPECT_EQ(sounds.played[0].size(), std::string("zombie01@1").size());
  EXPECT_GE(run.groanTimer, 3.0f);
  EXPECT_LT(run.groanTimer, 6.0f);
  menu.zombieGroans(0.1f);
  EXPECT_EQ(sounds.played.size(), 1u);

  selectMode(4);
  run.groanTimer = 0;
  menu.zombieGroans(0.1f);
  EXPECT_EQ(sounds.played.size(), 1u) << "no zombies in the flying game";
}

TEST_F(EnemyStep, TheFlyingGunFiresAtAnEnemyStraightAhead) {
  struct Case {
    int32_t mode;
    float x, y, cooldown;
    bool fires;
  };
  const Case cases[] = {
      {4, 20, 0.5f, 0, true}, {4, -20, 0.5f, 0, false}, {4, 20, 2, 0, false},
      {4, 40, 0, 0, false},   {4, 20, 0, 0.1f, false},  {1, 20, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x + c.y * 100);
    selectMode(c.mode);
    menu.soldierStep().soldiers.clear();
    sounds.played.clear();
    const size_t i = addEnemy(0);
    menu.soldierStep().soldiers[i].active = 1;
    menu.soldierStep().soldiers[i].x = c.x;
    menu.soldierStep().soldiers[i].y = c.y;
    level.scene->enemyUpkeep().gunFireTimer = c.cooldown;
    menu.autoGun();
    EXPECT_EQ(sounds.played, c.fires ? std::vector<std::string>{"tank_gun@-1"} : std::vector<std::string>{});
    EXPECT_EQ(level.scene->enemyUpkeep().gunFireTimer, c.fires ? 1.0f : c.cooldown);
  }
}

class Hits : public EnemyStep {
 protected:
  void SetUp() override {
    EnemyStep::SetUp();
    energy->maxHealth = 2000;
    energy->health = 2000;
  }
  EntityHandle hitBy(EntityHandle entity) {
    collider->hitters.push_back(entity);
    return entity;
  }
};

TEST_F(Hits, FlyingLandingsAndGunsCostEnergyUnlessGuarded) {
  selectMode(4);
  struct Case {
    float impact;
    uint8_t airBlow, armour;
    float lost;
  };
  const Case cases[] = {{-3, 0, 0, 0}, {5, 0, 0, 100}, {-11, 0, 0, 1000}, {11, 1, 0, 0}, {11, 0, 1, 0}};
  EntityHandle ground = body(0, -10, b2_staticBody);
  ground.get()->addComponent<HeightMap2d>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.impact);
    energy->health = 2000;
    energy->flagA = c.airBlow;
    energy->flagB = c.armour;
    collider->velocityY = c.impact;
    hitBy(ground);
    menu.applyHits();
    EXPECT_EQ(energy->health, 2000 - c.lost);
    EXPECT_TRUE(collider->hitters.empty());
  }
  energy->flagA = energy->flagB = 0;
  energy->health = 2000;
  collider->velocityY = 0;
  level.scene->levelFlow().pauseCountdown = 1;
  hitBy(ground);
  EntityHandle gun = body(3, 0);
  gun.get()->addComponent<extraGun>()->value2 = 1;
  hitBy(gun);
  EntityHandle idleGun = body(3, 0);
  idleGun.get()->addComponent<extraGun>();
  hitBy(idleGun);
  menu.applyHits();
  EXPECT_EQ(energy->health, 2000 - 1000 - 5) << "a landing after the finish ends the run";
  EXPECT_NE(gun.get(), nullptr) << "guns stay";
}

TEST_F(Hits, MoonHitsByKindDestroyTheObject) {
  selectMode(5);
  struct Case {
    int32_t kind;  // 0..2 shootables, 3 a mine
    int32_t shootableKind;
    float third;
    float lost;
  };
  const Case cases[] = {{0, 0, 1.0f, 15}, {1, 1, 1.0f, 20}, {2, 1, 0.5f, 5}, {3, 0, 0, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    sounds.played.clear();
    energy->health = 100;
    EntityHandle hit = body(2, 0);
    if (c.kind < 3) {
      extraShootable* shootable = hit.get()->addComponent<extraShootable>();
      shootable->value1 = c.shootableKind;
      shootable->value3 = c.third;
    } else {
      hit.get()->addComponent<extraMine>();
    }
    hitBy(hit);
    menu.applyHits();
    EXPECT_EQ(energy->health, 100 - c.lost);
    EXPECT_EQ(hit.get(), nullptr);
    EXPECT_EQ(sounds.played, c.kind < 3 ? std::vector<std::string>{"bomb_detonation@-1"} : std::vector<std::string>{});
  }
  EntityHandle plain = hitBy(body(2, 0));
  menu.applyHits();
  EXPECT_NE(plain.get(), nullptr) << "nothing to hit: left alone";
}

TEST_F(Hits, TheHealItemNeverTakesEnergyAway) {
  selectMode(5);
  struct Case {
    float health, maximum, expected;
  };
  const Case cases[] = {{90, 100, 100}, {50, 50, 70}, {790, 800, 800}, {800, 800, 800}, {0, 100, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    energy->health = c.health;
    energy->maxHealth = c.maximum;
    energy->flagB = 1;  // no guards for healing
    EntityHandle item = hitBy(body(2, 0));
    item.get()->addComponent<SpecialItem>();
    menu.applyHits();
    EXPECT_EQ(energy->health, c.expected);
    EXPECT_EQ(item.get(), nullptr);
  }
}

TEST_F(Hits, MeteorsHurtBySizeAndOtherModesOnlyEmptyTheQueue) {
  selectMode(6);
  const float lost[] = {3, 5, 15, 1};
  for (int32_t size = 1; size <= 4; ++size) {
    energy->health = 100;
    EntityHandle meteor = hitBy(body(2, 0));
    meteor.get()->addComponent<extrameteor>()->sizeClass = size;
    menu.applyHits();
    EXPECT_EQ(energy->health, 100 - lost[size - 1]);
    EXPECT_EQ(meteor.get(), nullptr);
  }
  selectMode(1);
  EntityHandle meteor = hitBy(body(2, 0));
  meteor.get()->addComponent<extrameteor>()->sizeClass = 3;
  hitBy(EntityHandle());
  menu.applyHits();
  EXPECT_TRUE(collider->hitters.empty());
  EXPECT_NE(meteor.get(), nullptr);
  EXPECT_EQ(energy->health, 100 - 1);
}

TEST(EnergyClock, CountdownsShowTheirOvershootForOneFrame) {
  extraSoldier soldier;
  soldier.value2 = 0.01f;
  soldier.value3 = 1.0f;
  soldier.tick(0.02f);
  EXPECT_FLOAT_EQ(soldier.value2, -0.01f);
  EXPECT_FLOAT_EQ(soldier.value3, 0.98f);
  soldier.tick(0.02f);
  EXPECT_EQ(soldier.value2, 0.0f);
  EXPECT_FLOAT_EQ(soldier.value4, 0.04f);
}

}  // namespace enemy_step_test
