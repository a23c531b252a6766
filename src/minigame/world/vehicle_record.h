// The renderer's vehicle records and the values of the vehicle posing, the
// camera director and the magnet arcs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "util/guarded_arrays.h"
#include "util/handle.h"

namespace zqv {

namespace ecs {
class Entity;
}

// One drawn vehicle: its entity, the model posed for it and the values the
// particle emitters and the plane posing read.
struct WorldObjectDesc {
  util::Handle<ecs::Entity> entity;
  int32_t kind = 0;  // the scene's car type; 1 for the golf car companion
  std::string modelName;
  qvector<std::string> exhaustNames;  // meshes "kipuf*"
  qvector<std::string> wingTipNames;  // meshes "szarnyveg*"
  float position[3] = {0, 0, 0};      // x, body y - 0.5, the ground layer's depth
  float slope = 0;
  float speedFactor = 0;   // smoothed speed, the emitters' load
  float wobble = 0;        // degrees, -5..5; a plane's bank
  int32_t wheelState = 0;  // 1 while the drive is on nitro
  // Written by the plane posing only.
  float planePosition[3] = {0, 0, 0};
  float gearPointA[3] = {0, 0, 0};
  float gearPointB[3] = {0, 0, 0};
  float gearAngleA = 0;
  float gearAngleB = 0;
  float gearExtensionA = 0;
  float gearExtensionB = 0;
  float bodyAngle = 0;
  float engineValue = 0;
  qvector<MATRIX4> partMatrices;  // every mesh's matrix after the latest pose, in model order
};
WorldObjectDesc InitWorldRecord();

// The turret's rest values of one mesh, by its position in the tank model.
struct TurretRest {
  MATRIX4 local;
  MATRIX4 baseRotation;
  MATRIX4 baseInverseRotation;
  MATRIX4 cabinLocal;
  MATRIX4 cabinBaseRotation;
  MATRIX4 cabinBaseInverseRotation;
  int32_t transformMode = 1;
  MATRIX4 model;
};

// Values of the vehicle posing and the camera director, in the renderer's
// world values; the world values reset puts fresh ones in place.
struct VehicleValues {
  float wreckAngles[41] = {};  // degrees
  float wreckTargets[41] = {};
  std::vector<TurretRest> turretRest;  // sized to the tank model's mesh count
  float bankPhase = 0;                 // the planes' bank
  // The camera roll with which the renderer turns the cars.
  int32_t viewRotationOn = 0;
  float viewRotationAngle = 0;  // degrees
  // The camera director.
  int32_t currentShot = 0;
  int32_t previousShot = 0;
  float shotTimer = 0;
  float shotDuration = 4.0f;
  float sideOffset = 0;  // mode 5
  float orbitPitch = 9.0f;
  float orbitYaw = -132.0f;
  int32_t orbitEyeSet = 0;
  VECTOR3 orbitEye{0, 0, 0};
  // Put into the high byte of the particle colours; mode 5 sets 100.
  int32_t particleAlpha = 255;
  // The three layer worlds, looked up again at each level start.
  void* layerWorlds[3] = {nullptr, nullptr, nullptr};
  int32_t layerWorldsSet = 0;
};

}  // namespace zqv
