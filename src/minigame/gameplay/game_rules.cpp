#include "minigame/gameplay/game_rules.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "kernel/debug.h"
#include "minigame/car_ai/ai_state.h"
#include "minigame/car_ai/car_ai_game.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

RuleFrontEndValues& ruleFrontEnd(Scene& scene) {
  return currentGame() != nullptr ? currentGame()->ruleFrontEndValues : scene.ownRuleFrontEnd;
}

int32_t& frontEndCoins(Scene& scene) {
  return currentFrontEnd() != nullptr ? currentFrontEnd()->n_coin : ruleFrontEnd(scene).coins;
}

namespace {

using EntityHandle = Scene::EntityHandle;

b2Body* ruleMainBody(const ecs::Entity* entity) {
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

// A missing car or fuel tank reads as not empty.
double rulePlayerFuel(const Scene& scene) {
  const ecs::Entity* car = scene.player.get();
  const Fuel* fuel = car != nullptr ? car->getComponent<Fuel>() : nullptr;
  return fuel != nullptr ? fuel->amount : 1.0;
}

// The car drove into an exit; a hit that broke it raises the exit flag too.
bool ruleAtExit(const RunRecord& run) { return run.exitReached && !run.hitFinish; }

bool ruleTimeLimitPassed(const Scene& scene) {
  return modeSettings().timeLimitRule == 1 && scene.run.raceTime > scene.ruleValues().timeLimit;
}

void ruleFollowBestX(Scene& scene) {
  const ecs::Entity* car = scene.player.get();
  const CarInfo* info = car != nullptr ? car->getComponent<CarInfo>() : nullptr;
  if (info != nullptr) scene.run.furthestX = info->maxDistance;
}

void ruleGameOver(int32_t outcome) {
  Kocsi3D* game = currentGame();
  if (game == nullptr) return;
  if (game->frontEnd != nullptr) game->frontEnd->onLevelEnd();
  game->gameOver(outcome);
}

// The ground's own physical world, else the one holding its body.
EntityHandle ruleWorldOfGround(const Scene& scene, const EntityHandle& ground) {
  const ecs::Entity* entity = ground.get();
  const HeightMap2d* heights = entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
  if (heights != nullptr && heights->world.get() != nullptr) return heights->world;
  return scene.worldOf(ground);
}

CarDefinition* ruleCarRow(Scene& scene, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= scene.carDefinitions.size()) return nullptr;
  return &scene.carDefinitions[static_cast<size_t>(index)];
}

void ruleAttachAI(Scene& scene, const EntityHandle& car) {
  GameControlSystem2* control = currentGame() != nullptr ? currentGame()->gameControl.get() : nullptr;
  if (!scene.carContext) scene.carContext.reset(new ai3::GameCarContext(&scene, control));
  scene.carContext->control = control;
  ai3::attachCarAI(scene.carContext.get(), car);
}

// The entities that pass the test, collected before any is destroyed.
template <class Test>
std::vector<EntityHandle> ruleCollect(const ecs::World* world, int32_t typeId, Test test) {
  std::vector<EntityHandle> found;
  if (world == nullptr || world->entities == nullptr) return found;
  ecs::ComponentRange range(world->entities, typeId);
  for (ecs::Entity* entity : range) {
    if (test(*entity)) found.emplace_back(entity);
  }
  return found;
}

void ruleDestroyEach(const std::vector<EntityHandle>& entities) {
  for (const EntityHandle& handle : entities) {
    if (ecs::Entity* entity = handle.get(); entity != nullptr) entity->destroy();
  }
}

void ruleRemoveNamed(const ecs::World* world, const std::string& name) {
  ruleDestroyEach(ruleCollect(world, ecs::componentTypeId<EntityInfo>(),
                              [&](const ecs::Entity& e) { return e.getComponent<EntityInfo>()->name == name; }));
}

// The start's common steps: the player's car on the selected ground with
// the car AI, and every other AI car gone.
int32_t ruleStartPlayer(GameRule& rule, bool dropJump) {
  Scene& scene = *rule.scene;
  const int32_t playable = ruleFrontEnd(scene).selectedGround;
  if (CarDefinition* row = ruleCarRow(scene, scene.currentCar); row != nullptr)
    row->loadSettings(scene.levelFlow().levelGroup);
  rule.spawnPlayerCar(playable);
  if (ecs::Entity* car = scene.player.get(); car != nullptr) {
    if (AnimState* animations = car->getComponent<AnimState>(); animations == nullptr) {
      car->addComponent<AnimState>();
    } else if (dropJump) {
      animations->setBehavior("jump", nullptr);
    }
  }
  ruleAttachAI(scene, scene.player);
  const ecs::Entity* player = scene.player.get();
  ruleDestroyEach(
      ruleCollect(scene.world, ecs::componentTypeId<AIControl>(), [&](const ecs::Entity& e) { return &e != player; }));
  return playable;
}

LevelRecord* ruleCurrentLevel(const Scene& scene) {
  return currentGame() != nullptr ? currentGame()->getLevelRecord(scene.levelFlow().levelGroup,
                                                                  static_cast<uint32_t>(scene.levelFlow().levelIndex))
                                  : nullptr;
}

// r above 0 is the reward and goes to the coin total.
void rulePayReward(Scene& scene, int32_t r) {
  scene.ruleValues().reward = r > 0 ? r : 0;
  if (r > 0) frontEndCoins(scene) += r;
}

}  // namespace

// --- GameRule ----------------------------------------------------------------

void GameRule::update() {
  Scene& s = *scene;
  if (s.run.finished) return;
  ecs::Entity* car = s.player.get();
  if (car == nullptr) return;
  const DualWheels* wheels = car->getComponent<DualWheels>();
  const CollisionState* collision = car->getComponent<CollisionState>();
  const b2Body* body = ruleMainBody(car);
  if (wheels != nullptr && collision != nullptr && body != nullptr) {
    double leastAir = std::numeric_limits<double>::infinity();
    for (const WheelSet& set : wheels->sets) {
      for (int32_t i = 0; i < set.count; ++i) leastAir = std::min(leastAir, set.airTimes[i]);
    }
    // The car lies on its roof or side.
    if (leastAir > 5.0 && collision->airTime < 0.1 && collision->contactTime > 4.0 &&
        body->GetLinearVelocity().Length() < 0.1f && std::fabs(body->GetAngularVelocity()) < 0.1f) {
      s.run.finishReason = 4;
      s.finishGame();
      return;
    }
  }
  const extraSoldier* soldier = car->getComponent<extraSoldier>();
  if (soldier != nullptr && soldier->health <= 0 && modeSettings().soldierDeathNotFatal == 0) {
    s.run.finishReason = 4;
    s.finishGame();
  }
}

void GameRule::start() {
  if (b2Body* body = ruleMainBody(scene->player.get()); body != nullptr) {
    body->SetLinearDamping(0.1f);
    body->SetAngularDamping(0.001f);
  }
  for (int32_t i = 0; i < scene->playableGroundCount(); ++i) {
    if (i != scene->groundsPart().currentPlayable) continue;
    const EntityHandle dynamics = ruleWorldOfGround(*scene, scene->playableGround(i));
    PhysicalWorld* physical = dynamics.get() != nullptr ? dynamics.get()->getComponent<PhysicalWorld>() : nullptr;
    if (physical != nullptr) physical->stepping = 1;
  }
}

void GameRule::finish() { scene->ruleValues().reward = 0; }

void GameRule::bonusCheck(double a, double b) {
  if (a > 1.0 && b < 0.1) scene->points += 150;
}

void GameRule::bonusFixed() {
  frontEndCoins(*scene) += 50;
  scene->points += 50;
}

int32_t GameRule::rateScore(float a, float b) {
  if (b <= 0) b = 0.01f;
  const float score = a / b * scene->ruleValues().scoreScale;
  // Negative or not a number: no score.
  if (!(score > 0)) return 0;
  return score >= 2147483647.0f ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(score);
}

bool GameRule::soldiersLost() {
  if (modeSettings().soldierDeathNotFatal != 0) return false;
  const ecs::Entity* car = scene->player.get();
  const extraSoldier* soldier = car != nullptr ? car->getComponent<extraSoldier>() : nullptr;
  if (soldier == nullptr || soldier->health > 0) return false;
  ruleGameOver(11);
  return true;
}

VECTOR2 GameRule::spawnPoint(int32_t playable) const {
  const EntityHandle ground = scene->playableGround(playable);
  const HeightMap2d* heights = ground.get() != nullptr ? ground.get()->getComponent<HeightMap2d>() : nullptr;
  float highest = -std::numeric_limits<float>::infinity();
  for (int32_t i = -20; i <= 20; ++i) {
    const float offset = static_cast<float>(i) * 0.1f;
    highest = std::max(highest, heights != nullptr ? heights->getHeight(29.0f + offset) : 0.0f);
  }
  return VECTOR2{29.0f, highest + 0.5f + spawnDrop};
}

void GameRule::spawnPlayerCar(int32_t playable) {
  Scene& s = *scene;
  if (ecs::Entity* old = s.player.get(); old != nullptr) old->destroy();
  s.player = EntityHandle();
  if (currentGame() != nullptr && currentGame()->renderer != nullptr) currentGame()->renderer->values.bestProgress = 0;
  const VECTOR2 at = spawnPoint(playable);
  const EntityHandle ground = s.playableGround(playable);
  EntityFactory factory(&s, s.world);
  EntityHandle car;
  factory.createPlayerCar(car, ruleWorldOfGround(s, ground), ground, at.x, at.y, ruleCarRow(s, s.currentCar));
  s.player = car;
  ecs::Entity* cameraEntity = s.camera.get();
  if (Camera* view = cameraEntity != nullptr ? cameraEntity->getComponent<Camera>() : nullptr; view != nullptr) {
    view->target = car;
  }
  if (modeSettings().trailerCargo != 0) s.attachCargoTrailer();
}

// --- GameRuleNormal ----------------------------------------------------------

GameRuleNormal::GameRuleNormal(Scene* scene)
    : GameRule(scene), entityWorld(scene != nullptr ? scene->world : nullptr) {}

GameRuleNormal::~GameRuleNormal() { removeEntitiesNamed("butterfly"); }

void GameRuleNormal::removeEntitiesNamed(const std::string& entityName) {
  if (scene != nullptr && scene->world != nullptr && scene->world != entityWorld.get()) {
    entityWorld = util::smartPtr<ecs::World>(scene->world);
  }
  ruleRemoveNamed(entityWorld.get(), entityName);
}

void GameRuleNormal::start() {
  GameRule::start();
  Scene& s = *scene;
  const int32_t playable = ruleStartPlayer(*this, false);
  const VECTOR2 at = spawnPoint(playable);
  removeEntitiesNamed("butterfly");
  if (s.playableGroundCount() <= 2 || playable == 2) return;
  CarDefinition* row = ruleCarRow(s, ruleFrontEnd(s).opponentCarIndex);
  if (row == nullptr) {
    XLog(LOG_ERROR, "Minigame", "opponent car %d is not in the car table", ruleFrontEnd(s).opponentCarIndex);
    return;
  }
  row->loadSettings(s.levelFlow().levelGroup);
  if (const CarDefinition* played = ruleCarRow(s, s.currentCar); played != nullptr) row->cloneSettingsFrom(*played);
  const EntityHandle ground = s.playableGround(2);
  EntityFactory factory(&s, s.world);
  EntityHandle opponent;
  factory.createAICar(opponent, ruleWorldOfGround(s, ground), ground, at.x, at.y, row);
  ecs::Entity* car = opponent.get();
  if (car == nullptr) return;
  if (DepthInfo* depth = car->getComponent<DepthInfo>(); depth != nullptr) depth->depth = 0;
  if (Nitro* nitro = car->getComponent<Nitro>(); nitro != nullptr) {
    const float reduced = 0.7f * static_cast<float>(nitro->capacity);
    nitro->capacity = reduced;
    nitro->amount = reduced;
    std::printf("Nitro::reload():%d\n", nitro->charges);
  }
  ruleAttachAI(s, opponent);
}

void GameRuleNormal::update() {
  Scene& s = *scene;
  if (!s.run.running) return;
  ruleFollowBestX(s);
  if (s.run.finished) return;
  if (s.run.exitReached || rulePlayerFuel(s) <= 0 || ruleTimeLimitPassed(s)) {
    s.finishGame();
    return;
  }
  GameRule::update();
}

bool GameRuleNormal::isWon() const {
  const RunRecord& run = scene->run;
  return run.exitReached && scene->ruleValues().timeLimit >= run.raceTime && !run.hitFinish &&
         rulePlayerFuel(*scene) > 0;
}

void GameRuleNormal::finish() {
  Scene& s = *scene;
  s.ruleValues().reward = 0;
  const float t = static_cast<float>(s.run.raceTime);
  LevelRecord fallback;
  LevelRecord* level = ruleCurrentLevel(s);
  if (level == nullptr) level = &fallback;
  const float target = level->timeLimit;
  if (t > target) {
    if (soldiersLost()) return;
    if (ruleTimeLimitPassed(s)) {
      ruleGameOver(1);
      return;
    }
  } else if (isWon()) {
    const bool record = t < level->recordTime || level->recordTime < 0;
    const int32_t r = static_cast<int32_t>((target - t) * (record ? 850.0f : 420.0f)) * ruleFrontEnd(s).coinMultiplier;
    rulePayReward(s, r);
    if (record) {
      level->recordTime = t;
      level->mark = 1;
      if (currentGame() != nullptr) {
        std::vector<LevelRecord>& levels = currentGame()->getLevelGroup(s.levelFlow().levelGroup);
        for (int32_t index : level->items) {
          if (index >= 0 && static_cast<size_t>(index) < levels.size()) levels[static_cast<size_t>(index)].locked = 0;
        }
      }
    }
    ruleGameOver(3);
    return;
  } else if (ruleTimeLimitPassed(s)) {
    ruleGameOver(1);
    return;
  }
  if (rulePlayerFuel(s) <= 0) {
    ruleGameOver(0);
    return;
  }
  const RunRecord& run = s.run;
  const bool broken = run.finishReason == 4 || (run.hitFinish && run.finishReason == 1) || run.finishReason == 2;
  ruleGameOver(broken ? 2 : 1);
}

// --- GameRuleTime24 ----------------------------------------------------------

GameRule* GameRuleTime24::create(Scene* scene) { return new GameRuleTime24(scene); }

void GameRuleTime24::removeEntitiesNamed(const std::string& entityName) { ruleRemoveNamed(scene->world, entityName); }

void GameRuleTime24::start() {
  GameRule::start();
  ruleStartPlayer(*this, true);
  removeEntitiesNamed("butterfly");
  for (int32_t i = 0; i < scene->playableGroundCount(); ++i) {
    if (i != scene->groundsPart().currentPlayable) groundHook(scene->playableGround(i));
  }
}

void GameRuleTime24::update() {
  Scene& s = *scene;
  ruleFollowBestX(s);
  if (s.run.finished) return;
  if (modeSettings().trailerCargo != 0) {
    int32_t count = 0;
    int32_t fallen = 0;
    if (s.world != nullptr && s.world->entities != nullptr) {
      ecs::ComponentRange cargo(s.world->entities, ecs::componentTypeId<extraCargo>());
      for (ecs::Entity* box : cargo) {
        ++count;
        const CollisionState* collision = box->getComponent<CollisionState>();
        if (collision != nullptr && collision->touching != 0) ++fallen;
      }
    }
    s.ruleValues().cargoLeft = count - fallen;
    if (fallen == count) s.finishGame();
  }
  if (s.run.exitReached) {
    std::printf("endgame exit \n");
    s.finishGame();
  } else {
    GameRule::update();
  }
  if (rulePlayerFuel(s) <= 0) {
    std::printf("endgame fuel \n");
    s.finishGame();
  }
  if (ruleTimeLimitPassed(s)) {
    std::printf("endgame timelimit \n");
    s.finishGame();
  }
}

bool GameRuleTime24::isWon() const {
  const RunRecord& run = scene->run;
  if (modeSettings().trailerCargo == 0) return ruleAtExit(run);
  const ecs::Entity* trailer = scene->trailer.get();
  const Cargo* cargo = trailer != nullptr ? trailer->getComponent<Cargo>() : nullptr;
  return ruleAtExit(run) && scene->ruleValues().timeLimit >= run.raceTime && cargo != nullptr && !cargo->items.empty();
}

void GameRuleTime24::finish() {
  Scene& s = *scene;
  s.ruleValues().reward = 0;
  if (soldiersLost()) return;
  int32_t outcome = 1;
  if (!ruleTimeLimitPassed(s)) {
    if (ruleAtExit(s.run)) {
      LevelRecord fallback;
      LevelRecord* level = ruleCurrentLevel(s);
      if (level == nullptr) level = &fallback;
      const float t = static_cast<float>(s.run.raceTime);
      // The run time in hundredths, as the board shows it.
      const float e = std::floor(t * 100.0f + 0.5f) / 100.0f;
      const float target = level->timeLimit;
      const bool newBest = level->recordTime > e || level->recordTime < 0;
      if (isWon()) rulePayReward(s, static_cast<int32_t>((target - t) * 280.0f) * ruleFrontEnd(s).coinMultiplier);
      if (e <= target) {
        if (newBest) level->recordTime = e;
        if (currentGame() != nullptr) {
          currentGame()->sumGroupTime();
          if (currentGame()->getGroupValue(s.levelFlow().levelGroup)->totalTime > 0) {
            for (LevelRecord& next : currentGame()->getLevelGroup(s.levelFlow().levelGroup)) {
              if (next.locked != 0) {
                next.locked = 0;
                break;
              }
              if (next.recordTime < 0) break;
            }
          }
        }
        outcome = 3;
      }
    } else {
      outcome = 2;
    }
  }
  ruleGameOver(outcome);
}

// --- the level timer ---------------------------------------------------------

void Scene::advanceLevelTimer(double dt) {
  if (isPaused()) return;
  if (run.running) run.raceTime += dt;
  if (run.bonusActive) run.bonusTime += dt;
  if (run.raceTime < 0) run.raceTime = 0;
  if (world != nullptr && world->entities != nullptr) {
    ecs::ComponentRange cars(world->entities, ecs::componentTypeId<CarInfo>());
    for (ecs::Entity* car : cars) {
      const Position* at = car->getComponent<Position>();
      CarInfo* info = car->getComponent<CarInfo>();
      if (at != nullptr) info->maxDistance = std::max(info->maxDistance, at->x);
    }
  }
  if (run.finished) return;
  if (!run.running) {
    if (run.landed) markStart();
    return;
  }
  if (gameRule != nullptr) gameRule->update();
}

}  // namespace zqv
