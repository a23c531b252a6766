// The sky's fly objects: planes, birds and balloons crossing from right to
// left, and what their update keeps between frames.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "math/vector.h"

namespace zqv {

struct HeightMap2d;

// Kinds: 0 none (moved, never drawn), 1 drifting (balloon, UFO), 2 bird,
// 4 plane.
struct FlyObject {
  int32_t kind = 0;
  VECTOR3 position{0, 0, 0};
  VECTOR3 velocity{0, 0, 0};  // units per second
  float removalX = -50.0f;
  int32_t slot = 0;   // no two living objects share one
  int32_t model = 0;  // into flyObjectModels
  float scale = 1.0f;
  float bob = 0;  // smoothed vertical offset
  float wing1 = 0;
  float wing2 = 0;
};

struct FlyObjectState {
  std::vector<FlyObject> objects;  // in spawn order, at most 8
  float spawnTimers[2] = {0, 0};   // planes, then birds and balloons
  // The roll clocks and the circling planes' last positions outlive runs.
  float planeRollClock = 0;
  float circlingRollClock = 0;
  std::array<VECTOR3, 2> circlingLast{};
  // Their headings, kept while they stand (a pause gives no motion to head by).
  std::array<float, 2> circlingHeading{};
};

// The highest height of the profile over whole x from 0 to n - 1, with
// n = int(sample count x spacing) written to steps; -1,000,000 when n is 0.
float highestProfileHeight(const HeightMap2d& map, int32_t* steps);

}  // namespace zqv
