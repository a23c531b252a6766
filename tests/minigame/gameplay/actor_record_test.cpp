// Actor records: their command scripts, weapons and the blasts they take.
#include "minigame/gameplay/actor_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/gameplay/predefined_routes.h"

using namespace zqv;

namespace actor_record_test {

struct Squad {
  Squad() {
    level.factory.createPlayerCar(level.scene->player, level.scene->worlds[0], level.scene->grounds[0], 10, 5, nullptr);
  }
  Squad(const Squad&) = delete;
  Squad& operator=(const Squad&) = delete;

  // A foot soldier with a body at (x, 3), running `first`.
  ActorRecord soldier(float x, int32_t side, const char* first) {
    ActorRecord actor;
    actor.x = x;
    actor.y = 3;
    actor.side = side;
    actor.spawnBody("none");
    actor.command = first;
    actor.commandStarted = 1;
    return actor;
  }

  factory_support::Level level;
  testsupport::MinigameScope scope{level.scene.get()};
};

TEST(ActorScripts, WaitsLastTheirTimes) {
  Squad squad;
  ActorRecord actor = squad.soldier(20, 0, "wait_rnd4");
  actor.commands = {"skip"};
  actor.update(0.1f);
  EXPECT_EQ(actor.waitTimer, 0.7f);
  int frames = 0;
  while (actor.command == "wait_rnd4" && frames < 50) {
    actor.update(0.1f);
    ++frames;
  }
  EXPECT_GE(frames, 7);
  EXPECT_LE(frames, 8);
  for (uint32_t seed = 0; seed < 50; ++seed) {
    SetRandomSeed(seed);
    ActorRecord waiting = squad.soldier(20, 0, "wait_rnd");
    waiting.update(0.0f);
    EXPECT_GE(waiting.waitTimer, 0.3f);
    EXPECT_LE(waiting.waitTimer, 1.0f);
    waiting.entity.get()->destroy();
  }
}

TEST(ActorScripts, AMachineGunAt65FiresStages1And2Only) {
  Squad squad;
  ActorRecord actor = squad.soldier(20, 0, "fire");
  actor.weapon = 2;
  actor.fireRate = 13;
  actor.fireRateFactor = 0.5f;
  actor.update(0.01f);
  std::vector<int32_t> stages;
  for (int i = 0; i < 6; ++i) stages.push_back(actor.fireWeapon(0));
  EXPECT_EQ(stages, (std::vector<int32_t>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(actor.burstStage, 2);
  EXPECT_EQ(squad.level.scene->soldierShots.size(), 2u);
}

TEST(ActorScripts, ADeadBodyStillRunsTheScriptButFiresNothing) {
  Squad squad;
  ActorRecord actor = squad.soldier(20, 0, "fire");
  actor.weapon = 2;
  actor.fireRate = 10;
  actor.commands = {"bomb_start", "wait"};
  actor.entity.get()->destroy();
  for (int i = 0; i < 5; ++i) actor.update(0.1f);
  EXPECT_TRUE(squad.level.scene->soldierShots.empty());
  actor.scriptDone = 1;
  actor.update(0.1f);
  EXPECT_EQ(actor.command, "bomb_start");
  actor.update(0.1f);
  EXPECT_EQ(actor.command, "wait") << "the script goes on";
  EXPECT_TRUE(actor.launcher.projectiles.empty());
}

TEST(ActorScripts, ExplosionsHurtByCosineFalloffAndSpareBombers) {
  Squad squad;
  ActorRecord near = squad.soldier(20, 0, "stop");
  ActorRecord far = squad.soldier(35, 0, "stop");
  ActorRecord bomber = squad.soldier(20, 0, "stop");
  bomber.kind = 2;
  for (ActorRecord* actor : {&near, &far, &bomber}) {
    extraSoldier* soldier = actor->entity.get()->getComponent<extraSoldier>();
    soldier->modelOffset[0] = actor->x;
  }
  explosionList(0).push_back(ExplosionRecord{23, 0, 0, 9.0f, -40.0f, 1});
  for (ActorRecord* actor : {&near, &far, &bomber}) actor->step(0.01f);
  EXPECT_NEAR(near.entity.get()->getComponent<extraSoldier>()->health,
              100.0f - 40.0f * std::cos(3.0f / 9.0f * 1.5707964f), 1e-3f);
  EXPECT_EQ(far.entity.get()->getComponent<extraSoldier>()->health, 100.0f) << "outside the radius";
  EXPECT_EQ(bomber.entity.get()->getComponent<extraSoldier>()->health, 100.0f);
}

TEST(ActorScripts, ShufflePathsGivesAPermutation) {
  ActorRecord actor;
  for (uint32_t seed = 0; seed < 20; ++seed) {
    SetRandomSeed(seed);
    actor.shufflePaths(7);
    std::vector<int32_t> sorted = actor.pathOrder;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> all(7);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
  }
}

}  // namespace actor_record_test

namespace actor_record_test {

TEST(ActorScripts, ABomberFliesItsPathThenTakesTheNextOfTheShuffle) {
  std::vector<cSplinePath> routes;
  buildPredefinedRoutes(routes);
  ActorRecord bomber;
  bomber.routes = &routes;
  bomber.kind = 2;
  bomber.pathIndex = 0;
  bomber.flightDuration = 4.0f;
  cSplinePath& route = routes[0];
  bomber.flyBomber(1.0f);
  const VECTOR3 start = route.pointAtDistance(0.0f);
  EXPECT_EQ(bomber.x, start.x);
  bomber.flyBomber(1.0f);
  const VECTOR3 quarter = route.pointAtDistance(0.25f * route.totalLength);
  EXPECT_EQ(bomber.x, quarter.x);
  EXPECT_EQ(bomber.bomberMatrix[13], quarter.y - 1.0f);
  EXPECT_EQ(bomber.bomberMatrix[15], 1.0f);
  bomber.flyBomber(2.0f);
  EXPECT_EQ(bomber.flightTime, 0.0f) << "the duration was reached";
  EXPECT_EQ(bomber.pathOrder.size(), routes.size());
  EXPECT_EQ(bomber.pathIndex, bomber.pathOrder[0]);
  EXPECT_GE(bomber.flightDuration, routes[static_cast<size_t>(bomber.pathIndex)].totalLength / 10.0f);
}

}  // namespace actor_record_test
