// The run reset (frontend/run_reset.cpp): front end, scene and player
// vehicle back to a fresh run, in named steps; each step takes a null scene.
// It keeps the values only the reset writes.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class antMenu;
class Scene;
namespace ecs {
class Entity;
}

class cMenuRunReset {
 public:
  explicit cMenuRunReset(antMenu& menu) : menu_(menu) {}
  cMenuRunReset(const cMenuRunReset&) = delete;
  cMenuRunReset& operator=(const cMenuRunReset&) = delete;

  // Puts front end, scene and player back into a fresh run.
  void resetgame(int32_t startArg);

 private:
  // The scene's mode-5, 6 and 7 values, the trailer, boost and speed.
  void resetModeScene(Scene* scene);
  void resetRunSteps(Scene* scene);
  // The run's time, the random seed of the level, the empty cells.
  void resetTimeLimit(Scene* scene);
  void resetPlayerSoldier(Scene* scene, ecs::Entity* player);
  // The upkeep's frames, the enemy spacing, the collected counts.
  void resetWorldUpkeep(Scene* scene);
  void resetCardsAndPowerUps(Scene* scene, ecs::Entity* player);
  void resetShootButtons(Scene* scene);
  // The end-of-run windows and values, the gift box distance.
  void resetRunDialogs(Scene* scene);
  // The player's deck, the enemies, the tyre loop.
  void startRunActors();
  // The countdown, the start prompt, the renderer's run, mode 7's costs.
  void finishRunReset(Scene* scene);

  antMenu& menu_;
  int32_t stepRunByte = 0;
  int32_t stepHundred = 0;  // 100 at a run reset
  int32_t stepRecords[6][2] = {};
  int32_t upkeepValue = 0;
  std::string spareNamePair[2];
  int32_t renderResetFlag = 0;
  int32_t renderResetValue = 0;
};

}  // namespace zqv
