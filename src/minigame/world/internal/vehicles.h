// The world renderer's vehicles: their records and models, the wheel,
// spring, arm and turret posing, the planes and the wreck sequence.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldVehicles {
 public:
  explicit WorldVehicles(jzvrender& renderer) : r(renderer) {}
  WorldVehicles(const WorldVehicles&) = delete;
  WorldVehicles& operator=(const WorldVehicles&) = delete;

  void setupVehicleModels();
  void buildVehicleRecords();
  void updateVehicleRecords();
  void updateVehicleModel(int32_t index, const std::string& name);
  float worldLayerDepth(b2World* world, int32_t* layer);
  void updateWreckSequence(float dt);
  void poseWheelMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, float spin, bool hasSpin,
                       float compression, const VECTOR3& chassis, int32_t side);
  void poseSpringMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                        const MATRIX4& chassis);
  void poseArmMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                     const MATRIX4& chassis, int32_t wheelIndex, float springFactor);
  void poseTankTurret(cObjectEntry* model, const MATRIX4& modelMatrix);
  void updatePlaneRecord(WorldObjectDesc& record);
  void posePlaneWheels(int32_t index, const char* first, const char* second, const float point[3], float angle,
                       float extension, float gearOffset);
  void updatePlaneModel(int32_t index, const std::string& name);

 private:
  jzvrender& r;
  // The player's vehicle's model axes of the last posing.
  float playerAxes[3][4] = {};
};

}  // namespace zqv
