// The minigame shader set's name lists and the shadow light's placement.
#pragma once

#include "math/vector.h"

namespace zqv {

// Loaded from "shader/minigame/" in this order.
extern const char* const kMinigameShaders[32];
// Whose per-draw callback is the front end.
extern const char* const kCallbackShaders[13];
// Released by name when the front end goes.
extern const char* const kReleasedShaders[21];

// The light 5.5 units from the target against the shadow light's direction
// (-0.176, -0.435, 0.84).
VECTOR3 shadowLightPosition(const VECTOR3& target);

}  // namespace zqv
