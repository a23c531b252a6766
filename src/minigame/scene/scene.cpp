#include "minigame/state/scene.h"

#include <box2d/b2_fixture.h>

#include <algorithm>

#include "minigame/car_ai/car_ai_game.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene_events.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

Scene::~Scene() { delete gameRule; }

void Scene::CarContextDeleter::operator()(ai3::GameCarContext* context) const { delete context; }

void Scene::init(ecs::World* entityWorld) {
  const MinigameModeSettings& mode = modeSettings();
  world = entityWorld;
  decks_.hasAiDeck = false;
  startLineX = 20.0f;
  playerStartX = 15.0f;
  rendererScalar = 10.0f;
  flow_.pauseCountdown = 0;
  driveValues_.controlMultipliers[0] = driveValues_.controlMultipliers[1] = 1.0f;
  flow_.paused = true;
  driveValues_.nitroCancel = 0;
  startRequest = 0;
  driveValues_.aircraftMode = mode.sceneOptionFly;
  autoOrientation = mode.autoOrientation != 0;
  run.owner = this;
  delete gameRule;
  gameRule = nullptr;
  gameRule = new GameRuleNormal(this);
  flow_.levelGroup = "0";
  cars_.loadStartObject();
  cars_.loadCarDefinitions();
  soldierTimer = 0;
  driveValues_.minRollSpeed = 3.5f;
  frontEndScalar = 4.5f;
  currentCar = 0;
  driveValues_.carBuilt = 0;
  flow_.levelIndex = 0;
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
    if (w >= 1 && w <= 3) grounds_.playableGroundIndices.push_back(w);
    EntityHandle decor;
    factory.createGround(decor, worlds.back(), filters().noCollisionFilter(), 0.0f, 2.0f, 0.0f, true);
    grounds_.decorGrounds.push_back(decor);
  }
  for (const EntityHandle& dynamics : worlds) cSceneLevelFlow::setStepping(dynamics, false);
  grounds_.mainGround = playableGround(0);
  const HeightMap2d* mainHeights =
      grounds_.mainGround.get() != nullptr ? grounds_.mainGround.get()->getComponent<HeightMap2d>() : nullptr;
  const float startHeight = mainHeights != nullptr ? mainHeights->getHeight(10.0f) : 0.0f;
  levelGen_.generateObjects(9, 0.3f, 0);
  // The player's car on the played ground, in that ground's world.
  const EntityHandle playedGround = playableGround(grounds_.currentPlayable);
  const HeightMap2d* playedHeights =
      playedGround.get() != nullptr ? playedGround.get()->getComponent<HeightMap2d>() : nullptr;
  const size_t row = static_cast<size_t>(std::max(currentCar, 0));
  factory.createPlayerCar(player, playedHeights != nullptr ? playedHeights->world : EntityHandle(), playedGround, 10.0f,
                          startHeight, row < carDefinitions.size() ? &carDefinitions[row] : nullptr);
  EntityHandle cameraEntity;
  factory.createCamera(cameraEntity, player);
  camera = cameraEntity;
  restartLevel();

  ruleValues_.timeLimit = 100.0;
  ruleValues_.scoreScale = 1000.0f;
  soldierTimer = 0;
  ruleValues_.fuelPickup = mode.mode == 7 ? 4.5 : 1.5;
  driveValues_.controlValue = mode.fuelConsumption != 0 ? 0.02 : 0.0;
  camera_.resetPan();
  decks_.cardDefinitions = buildCardCatalogue();
  decks_.initDeck();
}

}  // namespace zqv
