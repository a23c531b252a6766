// The in-game world upkeep (actors/world_upkeep.cpp): timers, mode steps,
// run end, hits, far guns, shooting targets, floating collectables, in
// named steps; it keeps no state of its own.
#pragma once

namespace zqv {

class antMenu;
class Scene;

class cMenuWorldUpkeep {
 public:
  explicit cMenuWorldUpkeep(antMenu& menu) : menu_(menu) {}
  cMenuWorldUpkeep(const cMenuWorldUpkeep&) = delete;
  cMenuWorldUpkeep& operator=(const cMenuWorldUpkeep&) = delete;

  void updateWorld(float dt);

 private:
  // Actions, power-up timers, mode 5's planes, mode 6's step, the actor
  // clock.
  void runWorldTimers(Scene& scene, float dt);
  void countDownPowerUps(float dt);
  // No energy, or no fuel where it is used up: the wreck sequence.
  void wreckWithoutEnergy(const Scene& scene);

  antMenu& menu_;
};

}  // namespace zqv
