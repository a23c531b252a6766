// The world renderer's level object pass: the call that draws the scene's
// entities by kind, the ground layers' depths and Box2D worlds it places
// them by, and what it keeps from one call to the next.
#pragma once

#include <cstdint>

#include "minigame/world/level_objects.h"

class b2World;

namespace zqv {

class jzvrender;

class WorldObjectPass {
 public:
  explicit WorldObjectPass(jzvrender& renderer) : r(renderer) {}
  WorldObjectPass(const WorldObjectPass&) = delete;
  WorldObjectPass& operator=(const WorldObjectPass&) = delete;

  // pass 0 the main pass, 2 the draw-list pass.
  void drawLevelObjects(int32_t pass);
  // The depth of ground layer n - 1 by the number of playable grounds.
  float layerDepth(int32_t n) const;
  // The Box2D world of playable ground i; null when it is gone or bodiless.
  b2World* groundLayerWorld(int32_t i) const;
  void clearButterflyStates() { levelObjects.butterflies.clear(); }

  // What the pass keeps from one call to the next.
  LevelObjectState levelObjects;

 private:
  jzvrender& r;
};

}  // namespace zqv
