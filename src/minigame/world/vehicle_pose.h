// Matrix and lookup helpers the vehicle posing, the turret, the planes and
// the tank tracks share, and the chassis matrix in its order (tests build
// the same product by hand).
#pragma once

#include <cstdint>

#include "math/matrix.h"
#include "minigame/world/level_objects.h"

class b2Body;
class b2World;

namespace zqv {

namespace ecs {
class Entity;
}
class cObjectEntry;
struct WorldObjectDesc;

namespace pose {
inline constexpr float kDegrees = 3.14159265358979f / 180.0f;
// Row-vector translation (the rotations are level_objects.h's).
MATRIX4 translation(float x, float y, float z);
MATRIX4 identity();
// Body 0 of the entity's RigidBody; null without one.
b2Body* mainBody(ecs::Entity* entity);
// The record's part matrices: every mesh's matrix, in model order.
void refillPartMatrices(WorldObjectDesc& record, cObjectEntry* model);
}  // namespace pose

struct VehicleMatrixInput {
  bool golfCar = false;
  bool tankMode = false;
  int32_t index = 0;
  float chassisAngle = 0;  // radians
  float wobble = 0;        // degrees
  float pitch = 0;         // degrees
  float rollAngle = 0;     // degrees; 0 none
  bool wreckRunning = false;
  float wreckAngle = 0;  // degrees
  float position[3] = {0, 0, 0};
};
// A magnet arc's colour for its phase, as the line batch takes it
// (0xAABBGGRR): 1 opaque white, 0 opaque (30, 125, 185).
uint32_t magnetArcColour(float phase);

// The chassis matrix: -90 about y (not the golf car), down 0.9, the turn of
// a second tank, the chassis angle, wobble and pitch, the roll, the wreck,
// then the record's position lifted.
MATRIX4 vehicleModelMatrix(const VehicleMatrixInput& in);

}  // namespace zqv
