// The minigame's systems besides the sound and editor ones. The game object
// steps the dynamics stepper, the collision system, the game control, the
// animation, camera-control and sound systems each frame; the camera,
// rendering and HUD systems only exist. The game control and the sound
// system have headers of their own.
#pragma once

#include <cstdint>
#include <string>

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
struct Bonus;
struct CarInfo;

// Advances every stepping Box2D world of the scene in fixed sub-steps (one
// carried fraction shared by all worlds), copies the bodies' poses to their
// entities and rebuilds each world's list of touching entity pairs.
class DynamicsStepper : public SystemStub {
 public:
  static constexpr int32_t kMaxSteps = 199;
  static constexpr int32_t kVelocityIterations = 8;
  static constexpr int32_t kPositionIterations = 4;

  // Takes the current minigame's physics sub-step (1/700, 1/400 for the
  // flying minigame: the mode selection sets it), then steps.
  void update(ecs::World* world, double dt) override;
  // The sub-steps of timeStep this frame's dt makes for one world, feeding
  // the fraction.
  int32_t takeSteps(double dt);

  double stepFraction = 0;
  double timeStep = 1.0 / 700.0;  // the sub-step in seconds
};

// The pairs' order: by the first entity's id, then the second's; a dead
// handle counts as -1.
bool touchingPairLess(const util::HandlePair<ecs::Entity>& a, const util::HandlePair<ecs::Entity>& b);

// Turns each world's touching pairs into game state: contact lists, ground
// impact velocities, pick-ups by cars (bonus, fuel, nitro, the exit), the
// air and ground times of cars, wheels and watched bodies, full turns in the
// air and the end of taken pick-ups. Nothing happens while the scene pauses.
class CollisionSystem : public SystemStub {
 public:
  // A car below this share of its tank hears the fuel can while it fills.
  static constexpr double kFuelSoundFull = 0.98;
  // A can at or below this share of its own capacity plays nothing.
  static constexpr double kFuelSoundEmpty = 0.02;

  void update(ecs::World* world, double dt) override;

 protected:
  // The pick-up sounds, through the game object (any free source, once).
  virtual void playSound(const std::string& name);

 private:
  void handlePair(ecs::Entity* a, ecs::Entity* b, bool active, double dt);
  void handleCarContact(ecs::Entity* car, ecs::Entity* other, double dt);
  // A pick-up's Bonus on the car that takes it; for the player also the time
  // credit and the end of the run when a hit uses the car up.
  void applyBonus(CarInfo& info, const Bonus& bonus, const ecs::Entity& from, bool isPlayer);
  void collisionStatePass(ecs::World* world, double dt);
  void wheelTimerPass(ecs::World* world, double dt);
  void lifetimePass(ecs::World* world, double dt);
  bool pairTouching(const ecs::Entity* a, const ecs::Entity* b) const;
};

// Points the game object's camera at the camera entity's target (or at the
// camera entity itself). Created but not stepped by the game.
class CameraSystem : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
};

// Keeps the scene's camera entity in step with the scene: its zoom, and its
// place at the free-camera position while it follows nothing.
class CameraControlSystem : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
};

// Ticks every AnimState's behaviours.
class AnimSystem : public SystemStub {
 public:
  void update(ecs::World* world, double dt) override;
};

}  // namespace zqv
