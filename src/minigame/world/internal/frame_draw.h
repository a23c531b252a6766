// The world renderer's frame: the launch screen, the terrain shade, the
// vehicles and near scenery drawn into the background's query list, the
// effects, labels and particles, and the wheels digging into the ground.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv {

class jzvrender;
namespace ecs {
class Entity;
}

class WorldFrameDraw {
 public:
  explicit WorldFrameDraw(jzvrender& renderer) : r(renderer) {}
  WorldFrameDraw(const WorldFrameDraw&) = delete;
  WorldFrameDraw& operator=(const WorldFrameDraw&) = delete;

  // One frame of the world: the launch screen, the segments, and at
  // readiness 7 everything drawn; the preparation step whenever a level is set.
  void drawWorld();
  // Fades "minigame_launchscreen" when its wish changes; true on a change.
  bool updateLaunchScreen();
  // Moves the terrain shade a tenth toward the baked flag under the car.
  void updateTerrainShadow();
  // The skid of one wheel of a vehicle entity: |-vx - r w|, 0 while |vy| > 0.5.
  float wheelSkid(int32_t set, int32_t wheel, ecs::Entity* entity);
  // The wheels dig into the ground by phase, jolt and skid.
  void digWheels(float dt);
  // The frame's near scenery of the shown slot: each near batch within
  // (-50 - h, 150 + h] of the eye's x (h: half its first mesh's width), and
  // the first extra batch at the first two placement records within
  // (-400, 400] of it (x = -1: an empty record).
  void drawNearScenery(const VECTOR3& eye);
  // The shown slot's projector meshes, layer batches and mesh copies within
  // the near window (-50, 150] of the eye's x.
  void drawNearRoadMeshes(int32_t);
  void drawNearLayerBatches(int32_t a);
  void drawNearSlotMeshes();

  // The frame flags: the vehicles drawn, the level objects drawn in the
  // world frame.
  int32_t drawVehiclesFlag = 1;
  int32_t levelObjectsInFrame = 1;

 private:
  jzvrender& r;
};

}  // namespace zqv
