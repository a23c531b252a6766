// One flat line of the minigame's line mesh, in Box2D world coordinates.
#pragma once

#include <cstdint>

namespace zqv {

struct DebugLine {
  float x1, y1, x2, y2;
  uint32_t colour;  // red in the low byte, alpha in the high byte
};

}  // namespace zqv
