// The game rules and the level timer over a scene made by init, with the game
// object's level records and game-over report.
#include "minigame/gameplay/game_rules.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../factory_support.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"

using namespace zqv;

namespace game_rules_test {

struct RuleRun {
  explicit RuleRun(const char* type = "minigame_HillClimb6")
      : mode(type), game(std::make_unique<Kocsi3D>("minigame")), world(new ecs::World()), scene(new Scene()) {
    scene->init(world.get());
    game->state.scene = scene.get();
    if (scene->carDefinitions.empty()) {
      scene->carDefinitions = {factory_support::smallTestCar(0), factory_support::smallTestCar(1)};
      scene->restartLevel();
    }
    scene->levelFlow().paused = false;
    game->registerLevelGroup("g", 3, RuleFactory());
    scene->levelFlow().levelGroup = "g";
    scene->levelFlow().levelIndex = 0;
    scene->ruleValues().timeLimit = 100;
  }
  ~RuleRun() {
    world->releaseManagers();
    scene.reset();
    game.reset();
  }
  RuleRun(const RuleRun&) = delete;
  RuleRun& operator=(const RuleRun&) = delete;

  template <class Rule>
  Rule* install() {
    delete scene->gameRule;
    auto* rule = new Rule(scene.get());
    scene->gameRule = rule;
    return rule;
  }
  LevelRecord& level(int index = 0) { return game->levelGroups["g"][static_cast<size_t>(index)]; }
  int32_t outcome() const { return game->frontEnd->lastType; }
  ecs::Entity* car() const { return scene->player.get(); }
  int countNamed(const std::string& name) const {
    int count = 0;
    for (ecs::Entity* entity : world->entities->table) {
      const EntityInfo* info = entity != nullptr ? entity->getComponent<EntityInfo>() : nullptr;
      if (info != nullptr && info->name == name) ++count;
    }
    return count;
  }
  void exitAt(double seconds) {
    scene->run.exitReached = true;
    scene->run.raceTime = seconds;
  }

  factory_support::ModeScope mode;
  std::unique_ptr<Kocsi3D> game;
  util::smartPtr<ecs::World> world;
  std::unique_ptr<Scene> scene;
};

RuleFactory time24Factory() {
  return RuleFactory(new util::FunctorHandler<RuleFactory, GameRule* (*)(Scene*)>(&GameRuleTime24::create));
}

TEST(GameRules, InitInstallsTheNormalRuleAndALevelGroupFactoryTheTimedOne) {
  RuleRun run;
  EXPECT_EQ(run.scene->ruleName("g", 0), "normal");
  ASSERT_NE(run.car(), nullptr) << "the rule's start placed the player's car";
  const Position* at = run.car()->getComponent<Position>();
  EXPECT_FLOAT_EQ(at->x, 29.0f);
  EXPECT_TRUE(run.scene->worlds[3].get()->getComponent<PhysicalWorld>()->stepping != 0)
      << "the played ground's world is switched on";
  run.game->registerLevelGroup("timed", 1, time24Factory());
  run.scene->setLevelGroup("timed");
  EXPECT_EQ(run.scene->ruleName("timed", 0), "time24");
}

TEST(GameRules, ANewPlayerCarStartsTheRenderersBestProgressAgain) {
  RuleRun run;
  run.game->renderer = new jzvrender();
  run.game->renderer->values.bestProgress = 250;
  run.scene->gameRule->spawnPlayerCar(2);
  EXPECT_EQ(run.game->renderer->values.bestProgress, 0.0f);
  EXPECT_NE(run.car(), nullptr);
}

TEST(GameRules, SpawnPointIsAboveTheHighestGroundNearX29) {
  RuleRun run;
  HeightMap2d* heights = run.scene->playableGround(2).get()->getComponent<HeightMap2d>();
  heights->spacing = 0.5f;
  heights->heights.assign(200, 1.0f);
  heights->heights[60] = 4.0f;  // x 30: within the window
  heights->heights[70] = 9.0f;  // x 35: outside it
  const VECTOR2 at = run.scene->gameRule->spawnPoint(2);
  EXPECT_FLOAT_EQ(at.x, 29.0f);
  EXPECT_FLOAT_EQ(at.y, 4.0f + 0.5f + 0.3f);
}

TEST(GameRules, Time24ExitJustUnderTheTargetCompletesRecordsAndUnlocksTheNextLevel) {
  RuleRun run;
  run.install<GameRuleTime24>();
  ruleFrontEnd(*run.scene).coinMultiplier = 3;
  const int32_t coins = frontEndCoins(*run.scene);
  run.level(0).timeLimit = 60;
  run.level(1).timeLimit = 60;
  run.game->groupRecords["g"].baseTime = 10;
  run.exitAt(59.996);
  run.scene->finishGame();
  EXPECT_EQ(run.outcome(), 3);
  EXPECT_EQ(run.scene->ruleValues().reward, 3) << "truncate(0.004 x 280) = 1, times the multiplier";
  EXPECT_EQ(frontEndCoins(*run.scene), coins + 3);
  EXPECT_FLOAT_EQ(run.level(0).recordTime, 60.0f);
  EXPECT_EQ(run.level(1).locked, 0);
  EXPECT_EQ(run.level(2).locked, 1) << "the walk stops at the first locked level";
}

TEST(GameRules, NormalRecordRunThenASlowerOne) {
  RuleRun run;
  GameRuleNormal* rule = run.install<GameRuleNormal>();
  ruleFrontEnd(*run.scene).coinMultiplier = 2;
  run.level(0).timeLimit = 50;
  run.level(0).items = {1, 2, 7};  // 7 is no level of the group
  run.exitAt(40);
  rule->finish();
  EXPECT_EQ(run.outcome(), 3);
  EXPECT_EQ(run.scene->ruleValues().reward, 8500 * 2);
  EXPECT_FLOAT_EQ(run.level(0).recordTime, 40.0f);
  EXPECT_EQ(run.level(0).mark, 1);
  EXPECT_EQ(run.level(1).locked, 0);
  EXPECT_EQ(run.level(2).locked, 0);
  run.exitAt(45);
  rule->finish();
  EXPECT_EQ(run.scene->ruleValues().reward, 2100 * 2);
  EXPECT_FLOAT_EQ(run.level(0).recordTime, 40.0f);
}

TEST(GameRules, TargetBelowZeroIsNeverCompleted) {
  for (bool timed : {false, true}) {
    RuleRun run;
    GameRule* rule = timed ? static_cast<GameRule*>(run.install<GameRuleTime24>()) : run.install<GameRuleNormal>();
    run.level(0).timeLimit = -1;
    run.exitAt(10);
    rule->finish();
    EXPECT_EQ(run.outcome(), 1) << rule->name();
    EXPECT_EQ(run.scene->ruleValues().reward, 0) << rule->name();
    EXPECT_LT(run.level(0).recordTime, 0.0f) << rule->name();
  }
}

TEST(GameRules, RaceTimeEqualToTheLimitDoesNotEndTheRun) {
  RuleRun run;
  GameRuleNormal* rule = run.install<GameRuleNormal>();
  run.scene->run.running = true;
  run.scene->run.raceTime = 100;
  rule->update();
  EXPECT_FALSE(run.scene->run.finished);
  run.scene->run.raceTime = 100.001;
  rule->update();
  EXPECT_TRUE(run.scene->run.finished);
  EXPECT_EQ(run.outcome(), 1);
}

TEST(GameRules, EmptyFuelEndsTheNormalRunWithOutcome0) {
  RuleRun run;
  GameRuleNormal* rule = run.install<GameRuleNormal>();
  run.level(0).timeLimit = 50;
  run.scene->run.running = true;
  run.scene->run.raceTime = 10;
  run.car()->getComponent<Fuel>()->amount = 0;
  rule->update();
  EXPECT_TRUE(run.scene->run.finished);
  EXPECT_EQ(run.outcome(), 0);
}

TEST(GameRules, CargoModeWithoutCargoEndsAtTheFirstUpdate) {
  RuleRun run("minigame_carTrailer");
  GameRuleTime24* rule = run.install<GameRuleTime24>();
  run.scene->run.running = true;
  rule->update();
  EXPECT_FALSE(run.scene->run.finished) << "the boxes are on the trailer";
  EXPECT_EQ(run.scene->ruleValues().cargoLeft, 3);
  run.scene->removeTrailerAndBoxes();
  rule->update();
  EXPECT_TRUE(run.scene->run.finished);
  EXPECT_EQ(run.scene->ruleValues().cargoLeft, 0);
}

// A car lying still with every wheel in the air for `air` seconds and its
// chassis touching for 4.01 s.
void layOnRoof(ecs::Entity* car, double air) {
  DualWheels* wheels = car->getComponent<DualWheels>();
  for (WheelSet& set : wheels->sets) {
    for (int32_t i = 0; i < set.count; ++i) set.airTimes[i] = air;
  }
  CollisionState* collision = car->getComponent<CollisionState>();
  collision->airTime = 0;
  collision->contactTime = 4.01;
}

TEST(GameRules, CarStillOnItsRoofEndsTheNormalRunAsBroken) {
  for (double air : {5.0, 5.01}) {
    RuleRun run;
    GameRuleNormal* rule = run.install<GameRuleNormal>();
    run.level(0).timeLimit = 50;
    run.scene->run.running = true;
    run.scene->run.raceTime = 12;
    layOnRoof(run.car(), air);
    if (air == 5.01) run.car()->getComponent<DualWheels>()->sets[1].airTimes[0] = 4.9;
    rule->update();
    EXPECT_FALSE(run.scene->run.finished) << "the least air time decides: " << air;
    layOnRoof(run.car(), air);
    rule->update();
    EXPECT_EQ(run.scene->run.finished, air > 5.0) << air;
    if (air > 5.0) {
      EXPECT_EQ(run.scene->run.finishReason, 4);
      EXPECT_EQ(run.outcome(), 2);
    }
  }
}

// A hit that breaks the car raises the exit flag with hitFinish: both rules
// end the run there as "car broken", in time or not, and never as won.
TEST(GameRules, AHitFinishEndsTheRunAsBroken) {
  for (const bool timed : {false, true}) {
    for (const int32_t reason : {1, 2}) {
      SCOPED_TRACE(std::string(timed ? "time24 " : "normal ") + std::to_string(reason));
      RuleRun run;
      GameRule* rule = timed ? static_cast<GameRule*>(run.install<GameRuleTime24>()) : run.install<GameRuleNormal>();
      run.level(0).timeLimit = 60;
      run.scene->run.running = true;
      run.exitAt(12);
      run.scene->run.hitFinish = true;
      run.scene->run.finishReason = reason;
      EXPECT_FALSE(rule->isWon());
      run.scene->advanceLevelTimer(0.01);
      EXPECT_TRUE(run.scene->run.finished);
      EXPECT_EQ(run.outcome(), 2);
      EXPECT_EQ(run.scene->ruleValues().reward, 0);
      EXPECT_LT(run.level(0).recordTime, 0.0f) << "no record from a broken car";
    }
  }
}

TEST(GameRules, DeadSoldierEndsTheRunUnlessTheModeSparesIt) {
  {
    RuleRun run("minigame_TankvsZombie");
    run.install<GameRuleTime24>();
    run.car()->addComponent<extraSoldier>()->health = 0;
    run.scene->run.running = true;
    run.scene->advanceLevelTimer(0.01);
    EXPECT_TRUE(run.scene->run.finished);
    EXPECT_EQ(run.scene->run.finishReason, 4);
    EXPECT_EQ(run.outcome(), 11);
  }
  {
    RuleRun run("minigame_MoonPatrol");
    run.install<GameRuleTime24>();
    run.car()->addComponent<extraSoldier>()->health = 0;
    run.scene->run.running = true;
    run.scene->advanceLevelTimer(0.01);
    EXPECT_FALSE(run.scene->run.finished);
    EXPECT_FALSE(run.scene->gameRule->soldiersLost());
  }
}

TEST(GameRules, OpponentOnlyWithMoreThanTwoGroundsAndThePlayerOffGround2) {
  struct Case {
    int32_t selected;
    int32_t opponentIndex;
    size_t grounds;
    bool opponent;
  };
  const Case cases[] = {{1, 0, 3, true}, {2, 0, 3, false}, {0, 0, 2, false}, {1, 5, 3, false}, {1, -1, 3, false}};
  for (const Case& c : cases) {
    RuleRun run;
    ruleFrontEnd(*run.scene).selectedGround = c.selected;
    ruleFrontEnd(*run.scene).opponentCarIndex = c.opponentIndex;
    run.scene->groundsPart().playableGroundIndices.resize(c.grounds);
    run.scene->restartLevel();
    EXPECT_EQ(run.countNamed("aicar"), c.opponent ? 1 : 0) << c.selected << " " << c.opponentIndex << " " << c.grounds;
    if (!c.opponent) continue;
    for (ecs::Entity* entity : run.world->entities->table) {
      const EntityInfo* info = entity != nullptr ? entity->getComponent<EntityInfo>() : nullptr;
      if (info == nullptr || info->name != "aicar") continue;
      const Nitro* nitro = entity->getComponent<Nitro>();
      const Nitro* own = run.car()->getComponent<Nitro>();
      EXPECT_NEAR(nitro->capacity, 0.7 * own->capacity, 1e-4);
      EXPECT_EQ(nitro->amount, nitro->capacity);
      EXPECT_EQ(entity->getComponent<DepthInfo>()->depth, 0.0f);
      EXPECT_NE(entity->getComponent<AIControl>()->tree, nullptr);
    }
    run.scene->restartLevel();
    EXPECT_EQ(run.countNamed("aicar"), 1) << "a restart replaces the opponent";
  }
}

TEST(GameRules, NormalRuleRemovesButterfliesOnlyWhileTheWorldLives) {
  RuleRun run;
  ecs::Entity* butterfly = run.world->entities->createEntity().get();
  butterfly->addComponent<EntityInfo>("butterfly");
  delete run.scene->gameRule;
  run.scene->gameRule = nullptr;
  EXPECT_EQ(run.countNamed("butterfly"), 0);
  run.scene->gameRule = new GameRuleNormal(run.scene.get());
  run.world->entities->createEntity().get()->addComponent<EntityInfo>("butterfly");
  run.world->releaseManagers();
  delete run.scene->gameRule;  // must not reach the released managers
  run.scene->gameRule = nullptr;
  run.scene->player = Scene::EntityHandle();
}

TEST(GameRules, LevelTimerClocksTheRunAndFollowsTheFurthestX) {
  RuleRun run;
  Scene& scene = *run.scene;
  Position* at = run.car()->getComponent<Position>();
  CarInfo* info = run.car()->getComponent<CarInfo>();
  info->maxDistance = 31;
  scene.levelFlow().paused = true;
  scene.advanceLevelTimer(0.5);
  EXPECT_EQ(info->maxDistance, 31.0f) << "nothing while paused";
  scene.levelFlow().paused = false;
  at->x = 40;
  scene.run.landed = true;
  scene.advanceLevelTimer(0.5);
  EXPECT_EQ(info->maxDistance, 40.0f);
  EXPECT_EQ(scene.run.startX, 40.0f) << "the start line follows the car until the race runs";
  EXPECT_EQ(scene.run.raceTime, 0.0);
  scene.run.running = true;
  scene.run.bonusActive = true;
  at->x = 35;
  scene.advanceLevelTimer(0.25);
  EXPECT_EQ(scene.run.raceTime, 0.25);
  EXPECT_EQ(scene.run.bonusTime, 0.25);
  EXPECT_EQ(info->maxDistance, 40.0f);
  EXPECT_EQ(scene.run.furthestX, 40.0f) << "the normal rule's update";
  scene.run.raceTime = -3;
  scene.run.running = false;
  scene.run.landed = false;
  scene.advanceLevelTimer(0.25);
  EXPECT_EQ(scene.run.raceTime, 0.0);
}

TEST(GameRules, SmallScoreOperations) {
  RuleRun run;
  GameRule& rule = *run.scene->gameRule;
  run.scene->points = 0;
  rule.bonusCheck(1.5, 0.05);
  rule.bonusCheck(1.0, 0.05);
  rule.bonusCheck(2.0, 0.1);
  EXPECT_EQ(run.scene->points, 150);
  const int32_t coins = frontEndCoins(*run.scene);
  rule.bonusFixed();
  EXPECT_EQ(run.scene->points, 200);
  EXPECT_EQ(frontEndCoins(*run.scene), coins + 50);
  EXPECT_EQ(rule.rateScore(1.0f, 4.0f), 250);
  EXPECT_EQ(rule.rateScore(1.0f, 0.0f), 100000) << "b not above 0 counts as 0.01";
  EXPECT_EQ(rule.rateScore(-1.0f, 4.0f), 0);
}

}  // namespace game_rules_test
