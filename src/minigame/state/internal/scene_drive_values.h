// What the cars' driving reads on the scene: the control system's torque and
// speed scales and fuel drain, the wheels' drive, the flying flag, the car
// AI's least rolling speed and nitro cancel, and the car factory's nitro
// count and built flag.
#pragma once

#include <cstdint>

namespace zqv {

class cSceneDriveValues {
 public:
  cSceneDriveValues() = default;
  cSceneDriveValues(const cSceneDriveValues&) = delete;
  cSceneDriveValues& operator=(const cSceneDriveValues&) = delete;

  // [0] scales the drive torque, [1] the motor speeds; the HUD's boost
  // raises them, a restart puts [0] back to 1.
  float controlMultipliers[2] = {1.0f, 1.0f};
  double controlValue = 0;   // the fuel drained while idle
  float driveValue = 0;      // the wheel sets' drive and the fuel factor
  int32_t aircraftMode = 0;  // set: the cars fly
  float minRollSpeed = 0;    // the car AI's and the camera's least speed
  int32_t nitroCount = 0;    // the nitro charges a built car gets
  int32_t nitroCancel = 0;   // set: the car AI drops its nitro once
  int32_t carBuilt = 0;      // set once the factory built the player car
};

}  // namespace zqv
