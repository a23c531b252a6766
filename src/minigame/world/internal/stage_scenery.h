// The world renderer's stage scenery: the stage file's groups scattered
// over the current slot's terrain, registered with its projector and merged
// into batches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldStageScenery {
 public:
  explicit WorldStageScenery(jzvrender& renderer) : r(renderer) {}
  WorldStageScenery(const WorldStageScenery&) = delete;
  WorldStageScenery& operator=(const WorldStageScenery&) = delete;

  void buildStageObjects();
  void captureStageItems(WorldBuildInput& input);
  void placeGroup(const StageGroup& group, const std::vector<std::string>& names, int32_t count, float x0, float y0,
                  float z0, float width, float depth, float sx, float sy, float sz, int32_t fit, float distance,
                  std::vector<VECTOR3>* collisions, float normaly);
  int32_t placeSceneryObject(const char* name, float x, float y, float z, float ax, float ay, float az, float sx,
                             float sy, float sz, int32_t fit);
  VECTOR3 groundHitAt(float x, float y, float z, VECTOR3* normal);
  void batchScenery();

 private:
  // A caster of the active projector.
  void addSceneryItem(const char* name, const MATRIX4& matrix);

  jzvrender& r;
  qvector<int32_t> stageIndices;
  float stageStartX = 0;  // the current stage's bounds
  float stageEndX = 0;
};

}  // namespace zqv
