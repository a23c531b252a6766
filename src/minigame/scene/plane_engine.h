// The flying craft's engine: thrust, lift and drag on the craft's body each
// frame, and the throttle the player and the car AI move.
#pragma once

#include <cstdint>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

class Scene;
struct CarDefinition;

struct PlaneEngine {
  // One frame of forces while the run goes on, unpaused and unfinished;
  // the craft's engine upgrade adds thrust.
  void update(float dt, const util::Handle<ecs::Entity>& car, const CarDefinition& definition, Scene& scene);
  // throttle += direction x dt x 2, kept within minThrottle and 1.
  void addThrottle(int32_t direction, float dt);

  float minThrottle = 0;
  float tilt = 0;
  float propSpeed = 0;
  float propAngle = 0;
  float throttle = 0;
  float lastNitro = 0;
  float height = 0;  // smoothed height above the ground
  // The front end's difficulty level, which adds thrust; 0 until the front
  // end sets it.
  int32_t difficulty = 0;
};

}  // namespace zqv
