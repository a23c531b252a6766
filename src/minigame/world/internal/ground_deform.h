// The world renderer's ground deformation of the shown ground: craters,
// flattening, smoothing and the undo at level start.
#pragma once

#include <cstdint>
#include <string>

#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldGroundDeform {
 public:
  explicit WorldGroundDeform(jzvrender& renderer) : r(renderer) {}
  WorldGroundDeform(const WorldGroundDeform&) = delete;
  WorldGroundDeform& operator=(const WorldGroundDeform&) = delete;

  void digCrater(int32_t start, int32_t count, float depth);
  void digSteepCrater(float x);
  void flattenGround(int32_t start, int32_t count, float strength);
  void smoothGround(int32_t start, int32_t count, float strength);
  void resetGroundDeformation();

 private:
  jzvrender& r;
};

}  // namespace zqv
