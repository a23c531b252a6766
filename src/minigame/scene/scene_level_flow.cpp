// The run's flow: the level group and its rule.
#include "minigame/state/internal/scene_level_flow.h"

#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/scene.h"
#include "minigame/state/scene_events.h"

namespace zqv {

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

}  // namespace zqv
