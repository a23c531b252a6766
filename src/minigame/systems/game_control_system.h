// The game control: the home of the car drive model. Around every physics
// step it keeps each car's per-wheel contacts (counts, mean contact point,
// summed normal impulse); each frame it ticks the AI cars' trees and clears
// the in-game buttons' one-shot flags; and it offers the car drivers the
// drive operations over a car's wheel joints (drive, brake, release, fuel,
// the air test and the torque bookkeeping). Its event set is where
// EventCarIgnite lives.
#pragma once

#include <cstdint>

#include "minigame/systems/system_stub.h"

class b2Contact;
struct b2ContactImpulse;

namespace zqv {

namespace ecs {
class Entity;
}

class GameControlSystem2 : public SystemStub {
 public:
  static constexpr int32_t kTriggers = 5;
  static constexpr float kMaxBrakeForce = 6000;

  // Per wheel of one set: what computeWheelCommands hands the drive.
  struct WheelCommands {
    float speed[4] = {0, 0, 0, 0};
    float torque[4] = {0, 0, 0, 0};
    bool braking = false;
  };

  // Nothing while the scene is paused (the flags stay); else the AI cars'
  // trees, then the flags cleared.
  void update(ecs::World* world, double dt) override;
  // A solved contact of a car's chassis or wheel.
  void onPostSolve(ecs::Entity* worldEntity, b2Contact* contact, const b2ContactImpulse* impulse);
  // Zero every wheel's contact data before the step; average the contact
  // points after it. Connected once to the stepper's pre and post events.
  void beforePhysics(ecs::World* world, double dt);
  void afterPhysics(ecs::World* world, double dt);
  // Raises flag index (0 to 4) until the end of the next unpaused update.
  void trigger(int32_t index);

  // --- the car drivers' operations ---
  void applyDrive(double dt, ecs::Entity* car, bool throttle, bool nitro);
  WheelCommands computeWheelCommands(ecs::Entity* car, int32_t set, bool throttle, bool movingForward,
                                     bool nitro) const;
  void applyBrake(ecs::Entity* car, float strength);
  void releaseMotors(ecs::Entity* car);
  void consumeFuel(double dt, ecs::Entity* car, bool throttle, bool braking);
  void burnFlightFuel(double dt, ecs::Entity* car);
  bool isAirborne(ecs::Entity* car) const;
  void distributeTorque(ecs::Entity* car) const;
  void clampWheelCondition(ecs::Entity* car) const;
  float commandedPower(ecs::Entity* car) const;
  float averageSpeedBase(ecs::Entity* car) const;
  float motorPower(ecs::Entity* car) const;
  float drivenWheelSpin(ecs::Entity* car, bool braking) const;

  int32_t triggers[kTriggers] = {0, 0, 0, 0, 0};
  double runningTime = 0;  // frame time summed over the unpaused updates
};

}  // namespace zqv
