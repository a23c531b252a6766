// The world renderer's particle emitters: both particle worlds advanced and
// fed each frame (gun smoke, trails, bursts, puffs, wheel dust, exhaust,
// the burning entity and the ground-change sparks).
#pragma once

#include <cstdint>
#include <string>

#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldParticles {
 public:
  explicit WorldParticles(jzvrender& renderer) : r(renderer) {}
  WorldParticles(const WorldParticles&) = delete;
  WorldParticles& operator=(const WorldParticles&) = delete;

  void emitParticles();
  void spawnGroundDust(float x, float spare, float y, float width);
  bool emitVehicleParticles(int32_t index, int32_t mode);
  void applyPartMatrices(int32_t index);

 private:
  jzvrender& r;
};

}  // namespace zqv
