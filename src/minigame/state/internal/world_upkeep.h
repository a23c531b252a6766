// The in-game world upkeep (actors/world_upkeep.cpp): timers, mode steps,
// run end, hits, far guns, shooting targets, floating collectables, in
// named steps, and the queries and pulls of the world around the player; it
// keeps no state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class antMenu;
class Scene;
namespace ecs {
class Entity;
}

class cMenuWorldUpkeep {
 public:
  explicit cMenuWorldUpkeep(antMenu& menu) : menu_(menu) {}
  cMenuWorldUpkeep(const cMenuWorldUpkeep&) = delete;
  cMenuWorldUpkeep& operator=(const cMenuWorldUpkeep&) = delete;

  void updateWorld(float dt);
  // Loose bodies near the car are drawn in.
  void pullNearbyBodies();
  // Bodies far ahead sleep, those left behind go.
  void updateSleepWindow(float);
  // Mode 5: planes at the track's pace.
  void pacePlaneLaunches(float dt);
  // A power-up's duration ran out.
  void finishPowerUp(int32_t type);
  // A picked-up box raises one in-game upgrade.
  void onBoxPickup(ecs::Entity* box);
  void gunAimPoints(VECTOR3& muzzle, VECTOR3& target) const;
  // 1000 without a visible enemy.
  float nearestSoldierDistance(float x, float y) const;
  // Bit 0 of the track flags at x (a negative x: the player's).
  bool eventBitAt(float x) const;
  // The first non-zero of the car's four prices, 0 when none.
  int32_t carPrice(const std::string& name);

  int32_t worldUpkeepFrames = 0;  // frames the upkeep runs on while paused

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
