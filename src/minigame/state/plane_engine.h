// The flying craft's engine: thrust, lift and drag on the craft's body each
// frame, and the throttle the player and the car AI move.
#pragma once

#include <cstdint>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

struct airplane1;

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
  // The front end's difficulty level (0 to 3), which adds thrust; the
  // airplane step sets it every frame.
  int32_t difficulty = 0;
};

// The engine kept in the craft's airplane1 words, field by field.
PlaneEngine planeEngineOf(const airplane1& plane);
void storePlaneEngine(const PlaneEngine& engine, airplane1& plane);
// The steering step of the flying mode: the throttle moved by direction
// (the car AI's left control gives -1).
void steerAirplane(airplane1& plane, int32_t direction, float dt);

}  // namespace zqv
