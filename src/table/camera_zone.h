// One camera set-up of a table: an upper and a lower pose that the camera
// slides between as the followed ball moves along the playfield's depth.
#pragma once

#include "math/vector.h"

namespace zqv {

struct cCameraZone {
  VECTOR3 upperEye{0, 0, 0};
  VECTOR3 upperLook{0, 0, 0};
  VECTOR3 lowerEye{0, 0, 0};
  VECTOR3 lowerLook{0, 0, 0};
  VECTOR3 zoneMove{0, 0, 0};            // x and z used
  VECTOR3 zoneScale{0.5f, 1.0f, 0.5f};  // x sideways follow, z depth band
  float fovFactor = 0.5f;               // 0 gives 20 degrees, 1 gives 50
  float deadZone = 0.5f;                // in units of 30 world units
  float followSpeed = 1.0f;
};

}  // namespace zqv
