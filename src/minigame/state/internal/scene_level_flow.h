// The run's flow (scene_level_flow.cpp beside it; the level group and the
// finish in scene/scene_level_flow.cpp): the restart, the level group
// and its rule, the start mark, the finish once, and the pause with the
// countdown to it after a finish. It keeps the pause and the level group
// and index being played; the run record, the rule and the entities are the
// scene's.
#pragma once

#include <cstdint>
#include <string>

#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneLevelFlow {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  explicit cSceneLevelFlow(Scene& scene) : scene_(scene) {}
  cSceneLevelFlow(const cSceneLevelFlow&) = delete;
  cSceneLevelFlow& operator=(const cSceneLevelFlow&) = delete;

  // A "dynamics" entity's world stepping on or off.
  static void setStepping(const EntityHandle& dynamics, bool stepping);

  // Clears the run and starts the current rule again.
  void restartLevel();
  // Makes the group current; a record with a rule factory replaces the rule.
  void setLevelGroup(const std::string& name);
  // The current rule's name, "" without one.
  std::string ruleName(const std::string& group, int32_t index);
  // While the car waits at the start: the run starts at the player's x.
  void markStart();
  // Ends the run once: the rule's finish, the finish event, the progress
  // save, the ghosts freed and the countdown to the pause started.
  void finishGame();
  bool isWin() const;
  // A change flips the played world's stepping and sends the pause event.
  void setPaused(bool value);
  // After a finish: pauses the scene once the countdown has run out.
  void updatePauseCountdown(float dt);

  bool paused = false;
  float pauseCountdown = 0;
  std::string levelGroup;  // key of the game object's level groups
  int32_t levelIndex = 0;

 private:
  Scene& scene_;
};

}  // namespace zqv
