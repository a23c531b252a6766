// The run's flow: the restart, the level group and its rule, the start
// mark, the finish and the pause that follows it.
#include "minigame/state/internal/scene_level_flow.h"

#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/scene/scene_events.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene.h"

namespace zqv {

void cSceneLevelFlow::setStepping(const EntityHandle& dynamics, bool stepping) {
  const ecs::Entity* entity = dynamics.get();
  PhysicalWorld* physical = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
  if (physical != nullptr) physical->stepping = stepping ? 1 : 0;
}

void cSceneLevelFlow::restartLevel() {
  scene_.run.list.clear();
  pauseCountdown = 0;
  scene_.driveValues().controlMultipliers[0] = 1.0f;
  scene_.run.finished = false;
  scene_.run.exitReached = false;
  scene_.run.hitFinish = false;
  scene_.run.flag = false;
  scene_.run.landed = false;
  scene_.run.finishReason = 0;
  scene_.run.furthestX = scene_.run.startX = 0;
  scene_.run.bonusActive = false;
  scene_.run.raceTime = 0;
  scene_.run.bonusTime = 0;
  if (scene_.gameRule != nullptr) scene_.gameRule->start();
}

void cSceneLevelFlow::setLevelGroup(const std::string& name) {
  levelGroup = name;
  if (currentGame() == nullptr) return;
  const LevelRecord* record = currentGame()->getLevelRecord(levelGroup, static_cast<uint32_t>(levelIndex));
  // The fallback groups have no factory: the scene keeps its rule then, so
  // it never runs without one once the rules are installed.
  if (record->ruleFactory.empty()) return;
  GameRule* made = record->ruleFactory(&scene_);
  if (made != scene_.gameRule) delete scene_.gameRule;
  scene_.gameRule = made;
}

std::string cSceneLevelFlow::ruleName(const std::string& group, int32_t index) {
  if (currentGame() != nullptr) currentGame()->getLevelRecord(group, static_cast<uint32_t>(index));
  return scene_.gameRule != nullptr ? scene_.gameRule->name() : std::string();
}

void cSceneLevelFlow::markStart() {
  if (scene_.run.finished) return;
  const ecs::Entity* car = scene_.player.get();
  const Position* at = car != nullptr ? car->getComponent<Position>() : nullptr;
  if (at != nullptr) scene_.run.startX = scene_.run.furthestX = at->x;
  scene_.run.running = false;
  scene_.run.bonusActive = false;
}

void cSceneLevelFlow::finishGame() {
  if (scene_.run.finished) return;
  scene_.run.finished = true;
  scene_.run.running = false;
  if (scene_.gameRule != nullptr) scene_.gameRule->finish();
  scene_.emit<EventSceneFinished>();
  SaveMinigameProgress(false);
  scene_.onLevelEnd();
  if (currentGame() != nullptr) {
    for (auto& group : currentGame()->levelGroups) {
      for (LevelRecord& level : group.second) std::vector<GhostSample>().swap(level.ghost);
    }
  }
  freeGhostSamples();
  pauseCountdown = modeSettings().mode == 4 ? 7.0f : 3.0f;
}

bool cSceneLevelFlow::isWin() const { return scene_.gameRule != nullptr && scene_.gameRule->isWon(); }

void cSceneLevelFlow::setPaused(bool value) {
  if (paused == value) return;
  paused = value;
  setStepping(scene_.getWorld(2), !value);
  scene_.emit<EventScenePaused>(value);
}

void cSceneLevelFlow::updatePauseCountdown(float dt) {
  if (pauseCountdown <= 0) return;
  pauseCountdown -= dt;
  if (pauseCountdown > 0) return;
  if (!paused) {
    paused = true;
    setStepping(scene_.getWorld(2), false);
    scene_.emit<EventScenePaused>(true);
  }
  setStepping(scene_.getWorld(2), false);
  pauseCountdown = 0;
}

}  // namespace zqv
