// The minigame's systems besides the sound and editor ones. The game object
// steps the dynamics stepper, the collision system, the game control, the
// animation, camera-control and sound systems each frame; the camera,
// rendering and HUD systems only exist. The game control has a header of
// its own; the collision, camera-control and sound systems do no work yet.
#pragma once

#include <cstdint>

#include "minigame/framework/ecs/entity.h"
#include "minigame/systems/game_control_system.h"
#include "minigame/systems/hud_system.h"
#include "minigame/systems/rendering_system.h"
#include "minigame/systems/system_stub.h"
#include "util/handle.h"

namespace zqv {

namespace ecs {
class Entity;
}

// The physics sub-step in seconds: 1/700, 1/400 for the flying minigame
// (set by the mode selection).
extern double physicsTimeStep;

// Advances every stepping Box2D world of the scene in fixed sub-steps (one
// carried fraction shared by all worlds), copies the bodies' poses to their
// entities and rebuilds each world's list of touching entity pairs.
class DynamicsStepper : public SystemStub {
 public:
  static constexpr int32_t kMaxSteps = 199;
  static constexpr int32_t kVelocityIterations = 8;
  static constexpr int32_t kPositionIterations = 4;

  void update(ecs::World* world, double dt) override;
  // The sub-steps this frame's dt makes for one world, feeding the fraction.
  int32_t takeSteps(double dt);

  double stepFraction = 0;
};

// The pairs' order: by the first entity's id, then the second's; a dead
// handle counts as -1.
bool touchingPairLess(const util::HandlePair<ecs::Entity>& a, const util::HandlePair<ecs::Entity>& b);

class CollisionSystem : public SystemStub {};

class CameraSystem : public SystemStub {};
class CameraControlSystem : public SystemStub {};

// Ticks every AnimState's behaviours.
class AnimSystem : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
};

}  // namespace zqv
