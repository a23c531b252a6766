#include "minigame/state/scene.h"

#include <box2d/b2_fixture.h>

#include <algorithm>

#include "minigame/ai3/car_ai_game.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/scene/scene_events.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

namespace {

void setStepping(const Scene::EntityHandle& dynamics, bool stepping) {
  const ecs::Entity* entity = dynamics.get();
  PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
  if (physical != nullptr) physical->stepping = stepping ? 1 : 0;
}

}  // namespace

Scene::~Scene() { delete gameRule; }

void Scene::CarContextDeleter::operator()(ai3::GameCarContext* context) const { delete context; }

void Scene::init(ecs::World* entityWorld) {
  const MinigameModeSettings& mode = modeSettings();
  world = entityWorld;
  hasAiDeck = false;
  startLineX = 20.0f;
  playerStartX = 15.0f;
  rendererScalar = 10.0f;
  pauseCountdown = 0;
  controlMultipliers[0] = controlMultipliers[1] = 1.0f;
  paused = true;
  nitroCancel = 0;
  startRequest = 0;
  aircraftMode = mode.sceneOptionFly;
  autoOrientation = mode.autoOrientation != 0;
  run.owner = this;
  delete gameRule;
  gameRule = nullptr;
  gameRule = new GameRuleNormal(this);
  levelGroup = "0";
  loadStartObject();
  loadCarDefinitions();
  soldierTimer = 0;
  minRollSpeed = 3.5f;
  frontEndScalar = 4.5f;
  currentCar = 0;
  carBuilt = 0;
  levelIndex = 0;
  points = 0;
  loadBaseTerrain();

  EntityFactory factory(this, world);
  b2Filter solid;
  solid.categoryBits = 0x0001;
  solid.maskBits = 0xFFFF;
  solid.groupIndex = 0;
  for (int32_t w = 0; w < 5; ++w) {
    EntityHandle dynamics;
    factory.createPhysicalWorld(dynamics);
    worlds.push_back(dynamics);
    EntityHandle ground;
    factory.createGround(ground, worlds.back(), solid, 0.0f, 2.0f, 0.0f, true);
    grounds.push_back(ground);
    if (w >= 1 && w <= 3) playableGroundIndices.push_back(w);
    EntityHandle decor;
    factory.createGround(decor, worlds.back(), filters().noCollisionFilter(), 0.0f, 2.0f, 0.0f, true);
    decorGrounds.push_back(decor);
  }
  for (const EntityHandle& dynamics : worlds) setStepping(dynamics, false);
  mainGround = playableGround(0);
  const HeightMap2d* mainHeights =
      mainGround.get() != nullptr ? mainGround.get()->getComponent<HeightMap2d>() : nullptr;
  const float startHeight = mainHeights != nullptr ? mainHeights->getHeight(10.0f) : 0.0f;
  generateObjects(9, 0.3f, 0);
  // The player's car on the played ground, in that ground's world.
  const EntityHandle playedGround = playableGround(currentPlayable);
  const HeightMap2d* playedHeights =
      playedGround.get() != nullptr ? playedGround.get()->getComponent<HeightMap2d>() : nullptr;
  const size_t row = static_cast<size_t>(std::max(currentCar, 0));
  factory.createPlayerCar(player, playedHeights != nullptr ? playedHeights->world : EntityHandle(), playedGround, 10.0f,
                          startHeight, row < carDefinitions.size() ? &carDefinitions[row] : nullptr);
  EntityHandle cameraEntity;
  factory.createCamera(cameraEntity, player);
  camera = cameraEntity;
  restartLevel();

  timeLimit = 100.0;
  scoreScale = 1000.0f;
  soldierTimer = 0;
  fuelPickup = mode.mode == 7 ? 4.5 : 1.5;
  controlValue = mode.fuelConsumption != 0 ? 0.02 : 0.0;
  pan = PanRecord();
  pan.dragScaleX = 200.0f;
  pan.dragScaleY = 100.0f;
  cardDefinitions = buildCardCatalogue();
  initDeck();
}

void Scene::restartLevel() {
  run.list.clear();
  pauseCountdown = 0;
  controlMultipliers[0] = 1.0f;
  run.finished = false;
  run.exitReached = false;
  run.hitFinish = false;
  run.flag = false;
  run.landed = false;
  run.finishReason = 0;
  run.furthestX = run.startX = 0;
  run.bonusActive = false;
  run.raceTime = 0;
  run.bonusTime = 0;
  if (gameRule != nullptr) gameRule->start();
}

void Scene::setLevelGroup(const std::string& name) {
  levelGroup = name;
  if (currentGame() == nullptr) return;
  const LevelRecord* record = currentGame()->getLevelRecord(levelGroup, static_cast<uint32_t>(levelIndex));
  // The fallback groups have no factory: the scene keeps its rule then, so
  // it never runs without one once the rules are installed.
  if (record->ruleFactory.empty()) return;
  GameRule* made = record->ruleFactory(this);
  if (made != gameRule) delete gameRule;
  gameRule = made;
}

std::string Scene::ruleName(const std::string& group, int32_t index) {
  if (currentGame() != nullptr) currentGame()->getLevelRecord(group, static_cast<uint32_t>(index));
  return gameRule != nullptr ? gameRule->name() : std::string();
}

void Scene::markStart() {
  if (run.finished) return;
  const ecs::Entity* car = player.get();
  const Position* at = car != nullptr ? car->getComponent<Position>() : nullptr;
  if (at != nullptr) run.startX = run.furthestX = at->x;
  run.running = false;
  run.bonusActive = false;
}

void Scene::finishGame() {
  if (run.finished) return;
  run.finished = true;
  run.running = false;
  if (gameRule != nullptr) gameRule->finish();
  emit<EventSceneFinished>();
  SaveMinigameProgress(false);
  onLevelEnd();
  if (currentGame() != nullptr) {
    for (auto& group : currentGame()->levelGroups) {
      for (LevelRecord& level : group.second) std::vector<GhostSample>().swap(level.ghost);
    }
  }
  freeGhostSamples();
  pauseCountdown = modeSettings().mode == 4 ? 7.0f : 3.0f;
}

bool Scene::isWin() const { return gameRule != nullptr && gameRule->isWon(); }

void Scene::setPaused(bool value) {
  if (paused == value) return;
  paused = value;
  setStepping(getWorld(2), !value);
  emit<EventScenePaused>(value);
}

void Scene::updatePauseCountdown(float dt) {
  if (pauseCountdown <= 0) return;
  pauseCountdown -= dt;
  if (pauseCountdown > 0) return;
  if (!paused) {
    paused = true;
    setStepping(getWorld(2), false);
    emit<EventScenePaused>(true);
  }
  setStepping(getWorld(2), false);
  pauseCountdown = 0;
}

}  // namespace zqv
