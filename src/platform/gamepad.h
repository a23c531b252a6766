// Gamepad vibration. GLFW 3.3 reaches no rumble motor, so a request is only
// accepted and remembered per user; a rumble back end can take its place.
#pragma once

#include <cstdint>

namespace zqv::platform {

const uint32_t kGamepadUsers = 4;

// Motor speeds 0 to 65535. Returns false: nothing reaches a motor. Users
// outside 0 to 3 are ignored.
bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right);

struct GamepadVibration {
  uint16_t left = 0;
  uint16_t right = 0;
  uint32_t requests = 0;  // requests accepted since start
};
// The last request accepted for a user.
GamepadVibration GetGamepadVibration(uint32_t user);

}  // namespace zqv::platform
