// The minigame's systems besides the sound and editor ones. The game object
// steps the dynamics stepper, the collision system, the game control, the
// animation, camera-control and sound systems each frame; the camera,
// rendering and HUD systems only exist. So far only the stepper, the game
// control and the animation system do any work, in their least forms.
#pragma once

#include <cstdint>

#include "minigame/framework/ecs/entity.h"
#include "minigame/systems/system_stub.h"
#include "util/handle.h"

class b2Contact;
struct b2ContactImpulse;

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

// Car control and game logic: the AI cars' trees, the HUD buttons' one-shot
// triggers and the player's contacts.
class GameControlSystem2 : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
  void onPostSolve(ecs::Entity* physicalWorld, b2Contact* contact, const b2ContactImpulse* impulse);
  void onDynamicsPreUpdate(ecs::World* world, double dt);
  void onDynamicsPostUpdate(ecs::World* world, double dt);

  uint32_t trigger = 0;  // the HUD buttons' flags, lasting one update
};

class CameraSystem : public SystemStub {};
class CameraControlSystem : public SystemStub {};
class RenderingSystem : public SystemStub {};
class HUDSystem : public SystemStub {};

// Ticks every AnimState's behaviours.
class AnimSystem : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
};

}  // namespace zqv
