// The world renderer's sky: the fly objects it spawns, moves and draws
// each frame, with the two circling planes.
#pragma once

#include <cstdint>

#include "math/vector.h"
#include "minigame/world/fly_objects.h"

namespace zqv {

class jzvrender;

class WorldFlyObjects {
 public:
  explicit WorldFlyObjects(jzvrender& renderer) : r(renderer) {}
  WorldFlyObjects(const WorldFlyObjects&) = delete;
  WorldFlyObjects& operator=(const WorldFlyObjects&) = delete;

  // Spawns, moves and draws the sky's objects, leads the "repcsi" bodies to
  // the drawn planes and draws the two circling planes; advances gameTime.
  void updateFlyObjects();
  // The run reset's: the list emptied, the spawn timers at 0.
  void resetFlyObjects();
  // (steps measured, highest height, 0) of a ground's profile.
  VECTOR3 measureGroundProfile(int32_t groundIndex) const;

  FlyObjectState& state() { return flyObjects; }

 private:
  jzvrender& r;
  FlyObjectState flyObjects;
};

}  // namespace zqv
