// The actors' per-frame rules: a bomber waiting for a run, its drop, the
// walk, touches, the dead body's fall timer and the car's guards.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/actor_record.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/ant_menu.h"

using namespace zqv;

namespace actor_step_rules_test {

struct Field {
  Field() {
    level.factory.createPlayerCar(level.scene->player, level.scene->worlds[0], level.scene->grounds[0], 10, 5, nullptr);
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  ActorRecord actor(float x, int32_t side, uint32_t kind, const char* first) {
    ActorRecord record;
    record.x = x;
    record.y = 3;
    record.side = side;
    record.kind = kind;
    record.spawnBody("none");
    record.command = first;
    record.commandStarted = 1;
    return record;
  }
  extraSoldier& soldier(ActorRecord& record) { return *record.entity.get()->getComponent<extraSoldier>(); }
  VECTOR2 car() {
    const b2Vec2 at = actorMainBody(level.scene->player.get())->GetPosition();
    return VECTOR2{at.x, at.y};
  }

  factory_support::Level level;
  antMenu menu;
  testsupport::MinigameScope scope{level.scene.get(), &menu};
};

TEST(ActorStepRules, ABomberWaitsForARequestThenDropsAStickAndLeaves) {
  Field field;
  ActorRecord bomber = field.actor(0, 1, 2, "start");
  for (int i = 0; i < 4; ++i) bomber.update(0.1f);
  ASSERT_EQ(bomber.command, "fly");
  EXPECT_EQ(field.soldier(bomber).flagC, 0) << "took off and waits";
  bomber.update(0.1f);
  EXPECT_EQ(field.soldier(bomber).flagC, 0) << "no request yet";

  field.menu.soldierStep().actorRun.bomberRequests = 1;
  field.soldier(bomber).health = 5;
  bomber.update(0.1f);
  EXPECT_EQ(field.menu.soldierStep().actorRun.bomberRequests, 0);
  EXPECT_EQ(field.soldier(bomber).flagC, 1);
  EXPECT_EQ(field.soldier(bomber).health, 100.0f);
  EXPECT_EQ(bomber.bomberCountdown, 2.0f - 0.1f);
  EXPECT_NEAR(bomber.y, field.car().y + 10.0f, 1e-3f);
  EXPECT_LT(bomber.x, field.car().x) << "comes in from behind the car";

  while (bomber.bomberCountdown > 0) bomber.update(0.1f);
  EXPECT_EQ(bomber.flightValue, 1000.0f) << "spent";
  const std::deque<std::string> stick{"bomb2_start", "wait_rnd4", "bomb2_start", "wait_rnd4",
                                      "bomb2_start", "wait_rnd4", "fly"};
  EXPECT_EQ(bomber.commands, stick);
  bomber.update(0.1f);
  EXPECT_EQ(bomber.command, "bomb2_start");
  bomber.update(0.1f);
  EXPECT_EQ(field.menu.soldierStep().actorRun.bomberSpeed, 1000.0f) << "the run's flight value";
  const float dropX = bomber.x;
  for (int i = 0; i < 400 && field.soldier(bomber).flagC != 0; ++i) bomber.update(0.1f);
  EXPECT_EQ(field.soldier(bomber).flagC, 0) << "gone past the car, ready for the next request";
  EXPECT_GT(bomber.x, dropX);
  field.menu.soldierStep().actorRun.bomberRequests = 1;
  bomber.update(0.1f);
  EXPECT_EQ(field.soldier(bomber).flagC, 1);
  EXPECT_EQ(field.menu.soldierStep().actorRun.bomberRequests, 0);
}

TEST(ActorStepRules, AWalkingSoldierMovesTowardTheOtherSideAndItsBodyFollows) {
  Field field;
  ActorRecord walker = field.actor(30, 1, 1, "walk");
  walker.update(0.5f);
  EXPECT_EQ(walker.speed, -1.5f) << "side 1 walks toward the player";
  walker.update(0.5f);
  EXPECT_FLOAT_EQ(walker.x, 30.0f - 1.5f) << "two half seconds of walking";
  const b2Body* body = actorMainBody(walker.entity.get());
  EXPECT_FLOAT_EQ(body->GetPosition().x, walker.x);
  EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, -0.01f);
}

TEST(ActorStepRules, TouchesAreTakenOneAFrame) {
  Field field;
  ActorRecord rider = field.actor(20, 1, 1, "stop");
  extraCollider* collider = rider.entity.get()->getComponent<extraCollider>();
  ASSERT_NE(collider, nullptr);
  rider.entity.get()->addComponent<AITankControl>(rider.entity);
  collider->hitters.push_back(field.level.scene->player);
  collider->hitters.push_back(field.level.scene->grounds[0]);
  rider.update(0.01f);
  EXPECT_EQ(field.menu.soldierStep().soldierRun.enemyContact, 1);
  EXPECT_EQ(rider.entity.get()->getComponent<AITankControl>()->header.queue.back(), "brake");
  EXPECT_EQ(field.soldier(rider).health, 100.0f) << "the ground's touch waits a frame";
  rider.update(0.01f);
  EXPECT_EQ(field.soldier(rider).health, 0.0f) << "a foot soldier on the ground";
  EXPECT_EQ(rider.command, "dead");

  ActorRecord zombie = field.actor(25, 1, 3, "stop");
  ActorRecord box = field.actor(40, 0, 3, "stop");
  zombie.entity.get()->getComponent<extraCollider>()->hitters.push_back(field.level.scene->grounds[0]);
  zombie.entity.get()->getComponent<extraCollider>()->hitters.push_back(box.entity);
  zombie.update(0.01f);
  EXPECT_EQ(field.soldier(zombie).health, 100.0f) << "only foot soldiers die on the ground";
  zombie.update(0.01f);
  EXPECT_EQ(field.soldier(zombie).health, 0.0f) << "-200 from a gunless body";
}

TEST(ActorStepRules, ADeadActorWaitsForItsFallTimerThenIsPutAway) {
  Field field;
  ActorRecord enemy = field.actor(20, 1, 1, "dead");
  enemy.deathX = 77.0f;
  enemy.scriptDone = 1;
  enemy.update(0.01f);
  field.soldier(enemy).value3 = 0.5f;
  enemy.update(0.01f);
  EXPECT_EQ(enemy.active, 1) << "still falling";
  for (int i = 0; i < 60 && enemy.active != 0; ++i) enemy.update(0.1f);
  EXPECT_EQ(enemy.active, 0);
  EXPECT_EQ(enemy.x, 77.0f);
  EXPECT_EQ(enemy.y, -100.0f);
  EXPECT_EQ(field.soldier(enemy).collidable, 0);
  EXPECT_FLOAT_EQ(actorMainBody(enemy.entity.get())->GetPosition().y, -100.0f);

  ActorRecord friendly = field.actor(20, 0, 1, "dead");
  friendly.deathSlot = 3;
  friendly.scriptDone = 1;
  friendly.update(0.01f);
  friendly.update(0.01f);
  EXPECT_EQ(friendly.x, 3 * 4 - 201.0f);
}

TEST(ActorStepRules, TheCarsGuardsKeepASoldiersDirectHitOff) {
  Field field;
  extraSoldier* car = field.level.scene->player.get()->getComponent<extraSoldier>();
  ASSERT_NE(car, nullptr);
  car->health = car->maxHealth = 100.0f;
  for (int guard : {1, 0}) {
    field.menu.soldierStep().actorRun.carGuards[1] = guard;
    ActorRecord shooter = field.actor(field.car().x + 20.0f, 1, 1, "rocket_start");
    shooter.targetsCar = 1;
    shooter.update(0.01f);
    EXPECT_EQ(car->health, guard != 0 ? 100.0f : 75.0f) << "guard " << guard;
  }
}

TEST(ActorStepRules, AnActiveBodyDrawsItsSwayEveryFrame) {
  Field field;
  const MinigameModeSettings saved = modeSettings();
  modeSettings().mode = 2;
  ActorRecord soldier = field.actor(20, 1, 1, "stop");
  SetRandomSeed(11);
  float lastA = 0;
  bool changed = false;
  for (int i = 0; i < 40; ++i) {
    soldier.update(0.01f);
    EXPECT_GE(soldier.swayA, -60.0f);
    EXPECT_LE(soldier.swayA, -20.0f);
    EXPECT_GE(soldier.swayB, -120.0f);
    EXPECT_LE(soldier.swayB, -40.0f);
    changed = changed || (i > 0 && soldier.swayA != lastA);
    lastA = soldier.swayA;
  }
  EXPECT_TRUE(changed) << "a new value every frame";

  modeSettings().mode = 4;
  soldier.update(0.01f);
  EXPECT_EQ(soldier.swayB, -10.0f) << "the flying mode";
  EXPECT_LE(soldier.swayA, -20.0f);

  // A body whose active byte is clear draws nothing.
  field.soldier(soldier).flagC = 0;
  soldier.swayA = soldier.swayB = 0;
  SetRandomSeed(5);
  const int32_t first = NextRandom();
  SetRandomSeed(5);
  soldier.update(0.01f);
  EXPECT_EQ(soldier.swayA, 0.0f);
  EXPECT_EQ(NextRandom(), first) << "the random stream is untouched";
  modeSettings() = saved;
}

}  // namespace actor_step_rules_test
