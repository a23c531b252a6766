#include "minigame/systems/game_control_system.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>

#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

using EntityHandle = util::Handle<ecs::Entity>;

EntityHandle handleOf(const ecs::Entity* entity) {
  if (entity == nullptr || entity->manager == nullptr) return {};
  return entity->manager->getEntity(entity->id);
}

ecs::Entity* entityOf(const ecs::Entity* worldEntity, b2Body* body) {
  if (worldEntity == nullptr || worldEntity->manager == nullptr) return nullptr;
  const uintptr_t value = body->GetUserData().pointer;
  if (value == 0 || value > static_cast<uintptr_t>(INT32_MAX)) return nullptr;
  return worldEntity->manager->getEntity(static_cast<int32_t>(value - 1)).get();
}

b2Body* mainBodyOf(const ecs::Entity* car) {
  const RigidBody* rigid = car->getComponent<RigidBody>();
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies[0] : nullptr;
}

b2WheelJoint* wheelJoint(b2Joint* joint) {
  return joint != nullptr && joint->GetType() == e_wheelJoint ? static_cast<b2WheelJoint*>(joint) : nullptr;
}

int32_t wheelsInUse(const DualWheels& wheels) { return std::clamp(wheels.wheelsPerSet, 0, WheelSet::kSlots); }

// The weighted mean of the wheel's recent angular velocities, or the body's
// own while none is recorded.
float wheelSpin(const WheelSet& set, int32_t wheel) {
  const std::deque<WheelSet::SpeedSample>& samples = set.speedSamples[wheel];
  if (samples.empty()) {
    const b2Body* body = set.bodies[wheel];
    return body != nullptr ? body->GetAngularVelocity() : 0.0f;
  }
  double weights = 0;
  double sum = 0;
  for (const WheelSet::SpeedSample& sample : samples) {
    weights += sample.weight;
    sum += static_cast<double>(sample.weight) * sample.value;
  }
  return static_cast<float>(sum / std::max(weights, 0.0001));
}

float sign(float value) { return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f); }

// 1 for a stopped wheel, 0.5 for one already at its target speed.
float gripFactor(float speed, float spin) {
  const float h = std::max(std::fabs(speed), 1.0f);
  const float m = std::clamp(spin / h * sign(speed), 0.0f, 1.0f);
  const float p = std::clamp(1.0f - m, 0.0f, 1.0f);
  return p > 0.1f ? 1.0f - (1.0f - p) * 0.5f / 0.9f : 0.5f;
}

float engineTorque(const CarInfo& info) { return (info.tuning.chip + 1.0f) * info.tuning.torque; }

// Each wheel's share of the drive torque, the scene's torque scale applied.
void torqueShares(const Scene* scene, const CarInfo& info, int32_t wheelCount, float shares[4]) {
  const float k = scene != nullptr ? scene->driveValues().controlMultipliers[0] : 1.0f;
  const float f = info.tuning.torqueRatio;
  const float t = engineTorque(info);
  std::fill(shares, shares + 4, 0.0f);
  if (wheelCount == 4) {
    shares[0] = shares[1] = k * f * t;
    shares[2] = shares[3] = k * (1 - f) * t;
  } else {
    shares[0] = k * f * t;
    shares[1] = k * (1 - f) * t;
  }
}

// 1 / the last sub-step of the car's world; 0 before its first step.
float inverseStep(const Scene* scene, const ecs::Entity* car) {
  if (scene == nullptr) return 0;
  const ecs::Entity* dynamics = scene->worldOf(handleOf(car)).get();
  const PhysicalWorld* physical = dynamics != nullptr ? dynamics->getComponent<PhysicalWorld>() : nullptr;
  if (physical == nullptr || physical->lastStep <= 0) return 0;
  return static_cast<float>(1.0 / physical->lastStep);
}

}  // namespace

void GameControlSystem2::update(ecs::World* entityWorld, double dt) {
  if (scene && scene->isPaused()) return;
  runningTime += currentGame() != nullptr ? currentGame()->frameTime : dt;
  if (entityWorld != nullptr) {
    ecs::ComponentRange cars(entityWorld->entities, ecs::componentTypeId<AIControl>());
    for (ecs::Entity* entity : cars) {
      if (!entity->hasComponent<RigidBody>() || !entity->hasComponent<CollisionState>()) continue;
      entity->getComponent<AIControl>()->update(dt);
    }
  }
  std::fill(std::begin(triggers), std::end(triggers), 0);
}

void GameControlSystem2::trigger(int32_t index) {
  if (index >= 0 && index < kTriggers) triggers[index] = 1;
}

void GameControlSystem2::beforePhysics(ecs::World* entityWorld, double) {
  if (entityWorld == nullptr) return;
  ecs::ComponentRange cars(entityWorld->entities, ecs::componentTypeId<DualWheels>());
  for (ecs::Entity* entity : cars) {
    for (WheelSet& set : entity->getComponent<DualWheels>()->sets) {
      for (int32_t wheel = 0; wheel < WheelSet::kSlots; ++wheel) {
        set.pairs[wheel][0] = set.pairs[wheel][1] = 0;
        set.state[wheel][0] = set.state[wheel][1] = 0;
        set.contacts[wheel] = 0;
      }
    }
  }
}

void GameControlSystem2::afterPhysics(ecs::World* entityWorld, double) {
  if (entityWorld == nullptr) return;
  ecs::ComponentRange cars(entityWorld->entities, ecs::componentTypeId<DualWheels>());
  for (ecs::Entity* entity : cars) {
    DualWheels* wheels = entity->getComponent<DualWheels>();
    for (WheelSet& set : wheels->sets) {
      for (int32_t wheel = 0; wheel < wheelsInUse(*wheels); ++wheel) {
        const int32_t count = set.contacts[wheel];
        if (count <= 0) continue;
        set.state[wheel][0] /= static_cast<float>(count);
        set.state[wheel][1] /= static_cast<float>(count);
      }
    }
  }
}

void GameControlSystem2::onPostSolve(ecs::Entity* worldEntity, b2Contact* contact, const b2ContactImpulse* impulse) {
  if (contact == nullptr) return;
  b2Body* bodyA = contact->GetFixtureA()->GetBody();
  b2Body* bodyB = contact->GetFixtureB()->GetBody();
  ecs::Entity* a = entityOf(worldEntity, bodyA);
  ecs::Entity* b = entityOf(worldEntity, bodyB);
  bool swapped = false;
  if (b != nullptr && b->hasComponent<DualWheels>()) {
    std::swap(a, b);
    swapped = true;
  }
  DualWheels* wheels = a != nullptr ? a->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return;
  const b2Body* touching = swapped ? bodyB : bodyA;

  const WheelSet& rear = wheels->sets[1];
  const int32_t rearSlots = rear.count == 4 ? 4 : 2;
  int32_t setIndex = 0;
  for (int32_t wheel = 0; wheel < rearSlots; ++wheel) {
    if (rear.bodies[wheel] == touching) setIndex = 1;
  }
  if (touching == mainBodyOf(a)) {
    if (CarInfo* info = a->getComponent<CarInfo>()) ++info->hits;
  }
  WheelSet& set = wheels->sets[setIndex];
  int32_t wheel = -1;
  for (int32_t slot = 0; slot < rearSlots; ++slot) {
    if (set.bodies[slot] == touching) {
      wheel = slot;
      break;
    }
  }
  if (wheel < 0) return;

  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  b2Vec2 normal = manifold.normal;
  const b2Vec2 point = manifold.points[0];
  if (set.contacts[wheel] > 0) {
    set.state[wheel][0] += point.x;
    set.state[wheel][1] += point.y;
  } else {
    set.state[wheel][0] = point.x;
    set.state[wheel][1] = point.y;
  }
  set.contacts[wheel] += 1;
  if (swapped) normal = -normal;
  if (impulse != nullptr && impulse->count > 0) {
    set.pairs[wheel][0] += impulse->normalImpulses[0] * normal.x;
    set.pairs[wheel][1] += impulse->normalImpulses[0] * normal.y;
  }
}

GameControlSystem2::WheelCommands GameControlSystem2::computeWheelCommands(ecs::Entity* car, int32_t setIndex,
                                                                           bool throttle, bool movingForward,
                                                                           bool nitro) const {
  WheelCommands out;
  const DualWheels* wheels = car->getComponent<DualWheels>();
  const CarInfo* info = car->getComponent<CarInfo>();
  if (wheels == nullptr || info == nullptr) return out;
  const WheelSet& set = wheels->sets[setIndex & 1];
  const int32_t wheelCount = wheelsInUse(*wheels);
  float shares[4];
  torqueShares(scene.get(), *info, wheelCount, shares);
  const float t = engineTorque(*info);
  if (nitro) {
    for (int32_t j = 0; j < 4; ++j) {
      out.speed[j] = 2 * set.motorSpeed[j];
      out.torque[j] = t;
    }
    out.torque[1] = 2.5f * t;
  } else if (throttle) {
    const float speedScale = scene ? scene->driveValues().controlMultipliers[1] : 1.0f;
    for (int32_t j = 0; j < 4; ++j) {
      out.speed[j] = speedScale * set.motorSpeed[j];
      out.torque[j] = shares[j];
    }
  } else if (movingForward) {
    const int32_t shared = wheelCount == 4 ? 4 : 2;
    float sum = 0;
    for (int32_t j = 0; j < shared; ++j) sum += shares[j];
    for (int32_t j = 0; j < 4; ++j) out.torque[j] = 2 * sum / static_cast<float>(shared);
    out.braking = true;
    return out;
  } else {
    for (int32_t j = 0; j < 4; ++j) {
      out.speed[j] = -0.5f * set.motorSpeed[j];
      out.torque[j] = 2 * shares[j];
    }
  }
  // Even wheels follow the front set's first condition, odd ones the rear's.
  const float front = wheels->sets[0].wheelState[0];
  const float rear = wheels->sets[1].wheelState[0];
  out.speed[0] *= front;
  out.speed[2] *= front;
  out.speed[1] *= rear;
  out.speed[3] *= rear;
  return out;
}

void GameControlSystem2::applyDrive(double dt, ecs::Entity* car, bool throttle, bool nitro) {
  if (!scene || !scene->run.running || car == nullptr) return;
  DualWheels* wheels = car->getComponent<DualWheels>();
  CarInfo* info = car->getComponent<CarInfo>();
  b2Body* chassis = mainBodyOf(car);
  if (wheels == nullptr || info == nullptr || chassis == nullptr) return;
  const Fuel* fuel = car->getComponent<Fuel>();
  if (fuel != nullptr && fuel->amount <= 0 && !nitro) {
    // Out of fuel: the motors keep their last settings.
    info->wheelSpeed = 0;
    wheels->setDriveState(0, dt);
    return;
  }
  wheels->setDriveState(nitro ? 4 : (throttle ? 2 : 3), dt);
  const float angle = chassis->GetAngle();
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const b2Vec2 velocity = chassis->GetLinearVelocity();
  const bool movingForward = c * velocity.x + s * velocity.y >= 0.01f;
  const int32_t wheelCount = wheelsInUse(*wheels);
  const float ramp = wheels->exitTimerLimit > 0
                         ? std::sqrt(static_cast<float>(0.8 * wheels->exitTimer / wheels->exitTimerLimit) + 0.2f)
                         : 1.0f;
  const float inverse = inverseStep(scene.get(), car);

  bool braking = false;
  for (int32_t setIndex = 0; setIndex < 2; ++setIndex) {
    WheelSet& set = wheels->sets[setIndex];
    WheelCommands commands;
    if (braking) {
      commands.braking = true;  // the rear set follows the front set's brake
    } else {
      commands = computeWheelCommands(car, setIndex, throttle, movingForward, nitro);
    }
    if (setIndex == 0) braking = commands.braking;
    if (commands.braking) {
      for (int32_t j = 0; j < 4; ++j) set.motorTorque[j] = commands.torque[j];
      const float push = (s * set.pairs[0][0] - c * set.pairs[0][1]) * inverse * info->factor1 * info->factor2;
      const float force = std::min(std::max(0.0f, push), kMaxBrakeForce);
      if (chassis->GetType() == b2_dynamicBody) chassis->ApplyForceToCenter(b2Vec2(-c * force, -s * force), true);
    } else {
      for (int32_t j = 0; j < 4; ++j) {
        if (!nitro) commands.torque[j] *= ramp * gripFactor(commands.speed[j], wheelSpin(set, j));
        set.motorTorque[j] = commands.torque[j];
      }
    }
    for (int32_t j = 0; j < wheelCount; ++j) {
      if (b2WheelJoint* joint = wheelJoint(set.joints[j])) {
        joint->SetMotorSpeed(commands.speed[j]);
        joint->SetMaxMotorTorque(commands.torque[j]);
      }
    }
  }
  info->wheelSpeed = drivenWheelSpin(car, braking);
  if (!nitro) consumeFuel(dt, car, throttle, braking);
}

void GameControlSystem2::applyBrake(ecs::Entity* car, float strength) {
  DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  const CarInfo* info = car != nullptr ? car->getComponent<CarInfo>() : nullptr;
  if (wheels == nullptr || info == nullptr) return;
  const float torque = engineTorque(*info) * 5 * strength;
  for (WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) {
      if (b2WheelJoint* joint = wheelJoint(set.joints[j])) {
        joint->SetMotorSpeed(0);
        joint->SetMaxMotorTorque(torque);
      }
    }
  }
}

void GameControlSystem2::releaseMotors(ecs::Entity* car) {
  DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  const b2Body* chassis = car != nullptr ? mainBodyOf(car) : nullptr;
  if (wheels == nullptr || chassis == nullptr) return;
  const float torque = chassis->GetMass() * 5 / 500;
  for (WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) {
      if (b2WheelJoint* joint = wheelJoint(set.joints[j])) {
        joint->SetMotorSpeed(0);
        joint->SetMaxMotorTorque(torque);
      }
    }
  }
}

void GameControlSystem2::consumeFuel(double dt, ecs::Entity* car, bool throttle, bool braking) {
  if (car == nullptr || !scene) return;
  const double power = braking ? 0.0 : motorPower(car);
  if (!scene->run.running) return;
  CarInfo* info = car->getComponent<CarInfo>();
  if (info == nullptr) return;
  info->load = 0;
  Fuel* fuel = car->getComponent<Fuel>();
  if (fuel == nullptr) return;
  info->load = static_cast<float>(power);
  const cSceneDriveValues& drive = scene->driveValues();
  const double idleDrain = drive.controlValue;
  double use = idleDrain == 0 ? 0.0 : -power * dt / 60000.0;
  if (!braking) {
    if (fuel->amount <= 0) {
      info->load = 0;
      return;
    }
    const double drain = idleDrain * (throttle ? 2.0 : 1.0);
    use -= drain * dt;
    info->load += static_cast<float>(drain * 60000.0);
  }
  const double flyFactor = drive.aircraftMode != 0 ? 0.0 : use * 0.5;
  fuel->amount = std::clamp(fuel->amount + drive.driveValue * flyFactor, 0.0, std::max(fuel->capacity, 0.0));
}

void GameControlSystem2::burnFlightFuel(double dt, ecs::Entity* car) {
  if (!scene || scene->driveValues().aircraftMode == 0 || car == nullptr) return;
  Fuel* fuel = car->getComponent<Fuel>();
  if (fuel == nullptr || fuel->amount <= 0) return;
  const double height = scene->heightAboveGround() > 1.5f ? 1.0 : 1.5;
  fuel->amount = std::clamp(fuel->amount - dt * 0.02 * 15 * height, 0.0, std::max(fuel->capacity, 0.0));
}

bool GameControlSystem2::isAirborne(ecs::Entity* car) const {
  const CollisionState* collision = car != nullptr ? car->getComponent<CollisionState>() : nullptr;
  if (collision == nullptr || !scene) return false;
  const ecs::Entity* ground = scene->getGroundOf(handleOf(car)).get();
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr) return true;
  if (!(collision->airTime > 0.05 || scene->driveValues().aircraftMode != 0)) return false;
  const DualWheels* wheels = car->getComponent<DualWheels>();
  if (wheels == nullptr) return false;
  float clearance = 1e30f;
  for (int32_t j = 0; j < 2; ++j) {
    const b2Body* body = wheels->sets[0].bodies[j];
    float gap = 0;
    if (body != nullptr) {
      const b2Vec2 at = body->GetPosition();
      gap = std::max(0.0f, at.y - wheels->sets[0].factors[j] - map->getHeight(at.x));
    }
    clearance = std::min(clearance, gap);
  }
  return clearance > 0.05f;
}

void GameControlSystem2::distributeTorque(ecs::Entity* car) const {
  DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  const CarInfo* info = car != nullptr ? car->getComponent<CarInfo>() : nullptr;
  if (wheels == nullptr || info == nullptr) return;
  float shares[4];
  torqueShares(scene.get(), *info, wheelsInUse(*wheels), shares);
  for (WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < 4; ++j) set.motorTorque[j] = shares[j];
  }
}

void GameControlSystem2::clampWheelCondition(ecs::Entity* car) const {
  DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return;
  for (WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < WheelSet::kSlots; ++j) set.wheelState[j] = std::clamp(set.wheelState[j], 0.0f, 1.0f);
  }
}

float GameControlSystem2::commandedPower(ecs::Entity* car) const {
  const DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return 0;
  float power = 0;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) power += std::max(0.0f, set.motorTorque[j] * set.motorSpeed[j]);
  }
  if (CarInfo* info = car->getComponent<CarInfo>()) info->power = power;
  return power;
}

float GameControlSystem2::averageSpeedBase(ecs::Entity* car) const {
  const DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return 0;
  float weighted = 0;
  float torques = 0;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) {
      weighted += std::fabs(set.motorTorque[j]) * std::fabs(set.motorSpeed[j]);
      torques += std::fabs(set.motorTorque[j]);
    }
  }
  const float mean = weighted / std::max(torques, 0.001f);
  if (CarInfo* info = car->getComponent<CarInfo>()) info->meanSpeed = mean;
  return mean;
}

float GameControlSystem2::motorPower(ecs::Entity* car) const {
  const DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return 0;
  const float inverse = inverseStep(scene.get(), car);
  float power = 0;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) {
      const b2WheelJoint* joint = wheelJoint(set.joints[j]);
      const b2Body* body = set.bodies[j];
      if (joint == nullptr || body == nullptr) continue;
      power += std::max(0.0f, joint->GetMotorTorque(inverse) * body->GetAngularVelocity());
    }
  }
  return power;
}

float GameControlSystem2::drivenWheelSpin(ecs::Entity* car, bool braking) const {
  if (braking || car == nullptr) return 0;
  const DualWheels* wheels = car->getComponent<DualWheels>();
  const CarInfo* info = car->getComponent<CarInfo>();
  if (wheels == nullptr || info == nullptr) return 0;
  float shares[4];
  torqueShares(scene.get(), *info, wheelsInUse(*wheels), shares);
  float weighted = 0;
  float total = 0;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t j = 0; j < wheelsInUse(*wheels); ++j) {
      weighted += shares[j] * std::fabs(wheelSpin(set, j));
      total += shares[j];
    }
  }
  return weighted / std::max(total, 0.001f);
}

}  // namespace zqv
