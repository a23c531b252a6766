#include "minigame/car_ai/car_ai_game.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "minigame/car_ai/ai_state.h"
#include "minigame/car_ai/car_ai_states.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/dfsm/event.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/plane_engine.h"
#include "minigame/state/scene.h"
#include "minigame/systems/game_control_system.h"

namespace zqv::ai3 {

using zqv::CarInfo;
using zqv::DualWheels;
using zqv::Nitro;
using zqv::WheelSet;
using zqv::dfsm::IState;
using zqv::dfsm::makeEvent;

namespace {

b2Body* bodyOf(const CarHandle& car) {
  const zqv::ecs::Entity* entity = car.get();
  const zqv::RigidBody* rigid = entity != nullptr ? entity->getComponent<zqv::RigidBody>() : nullptr;
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies[0] : nullptr;
}

Nitro* nitroOf(const CarHandle& car) {
  zqv::ecs::Entity* entity = car.get();
  return entity != nullptr ? entity->getComponent<Nitro>() : nullptr;
}

double nitroAmount(const CarHandle& car) {
  const Nitro* nitro = nitroOf(car);
  return nitro != nullptr ? nitro->amount : 0.0;
}

bool flyMode(const zqv::Scene* scene) { return scene != nullptr && scene->driveValues().aircraftMode != 0; }

// The left control in the flying mode throttles the craft back.
void steerPlane(const machine& root) {
  zqv::ecs::Entity* car = root.car.get();
  airplane1* plane = car != nullptr ? car->getComponent<airplane1>() : nullptr;
  if (plane != nullptr) zqv::steerAirplane(*plane, -1, static_cast<float>(root.dt));
}

template <class E>
void postOn(IState* state) {
  if (state != nullptr) state->post(makeEvent<E>(0));
}

float groundHeight(const zqv::Scene& scene, float x) {
  const zqv::ecs::Entity* ground = scene.getGroundOf(scene.player).get();
  const zqv::HeightMap2d* heights = ground != nullptr ? ground->getComponent<zqv::HeightMap2d>() : nullptr;
  if (heights == nullptr || heights->heights.size() < 2 || heights->spacing <= 0) return 0;
  const int32_t last = static_cast<int32_t>(heights->heights.size()) - 2;
  const int32_t i = std::clamp(static_cast<int32_t>(std::floor(x / heights->spacing)), 0, last);
  const float t = (x - static_cast<float>(i) * heights->spacing) / heights->spacing;
  return heights->heights[static_cast<size_t>(i) + 1] * t + (1 - t) * heights->heights[static_cast<size_t>(i)];
}

bool hasGround(const zqv::Scene& scene) {
  const zqv::ecs::Entity* ground = scene.getGroundOf(scene.player).get();
  return ground != nullptr && ground->hasComponent<zqv::HeightMap2d>();
}

void normalFrom(float dx, float dy, float& nx, float& ny) {
  const float length = std::sqrt(dx * dx + dy * dy);
  nx = dx;
  ny = dy;
  if (length >= 1.1920929e-7f) {
    nx /= length;
    ny /= length;
  }
}

// One (dt, angular velocity) sample per wheel, at most 100, trimmed to the
// set's window.
void sampleWheelSpeeds(WheelSet& set, double dt) {
  for (int32_t k = 0; k < std::clamp(set.count, 0, 4); ++k) {
    const b2Body* body = set.bodies[k];
    if (body == nullptr) continue;
    std::deque<WheelSet::SpeedSample>& samples = set.speedSamples[k];
    if (samples.size() >= 100) {
      samples.pop_front();
    }
    samples.push_back({static_cast<float>(dt), body->GetAngularVelocity()});
    double sum = 0;
    for (const WheelSet::SpeedSample& sample : samples) sum += sample.weight;
    while (sum > set.step && samples.size() > 1) {
      sum -= samples.front().weight;
      samples.pop_front();
    }
  }
}

bool jumpActive(const CarHandle& car) {
  const zqv::ecs::Entity* entity = car.get();
  const zqv::AnimState* anim = entity != nullptr ? entity->getComponent<zqv::AnimState>() : nullptr;
  return anim != nullptr && anim->trees.count("jump") != 0;
}

}  // namespace

void burnNitro(const CarHandle& car, double dt, double rate) {
  Nitro* nitro = nitroOf(car);
  if (nitro == nullptr) return;
  nitro->amount = std::clamp(nitro->amount - dt * 0.5 * rate, 0.0, std::max(nitro->capacity, 0.0));
}

bool canStartNitro(const RaceingState& state) {
  const machine* root = machineOf(&state);
  const GameCarContext* context = root != nullptr ? dynamic_cast<const GameCarContext*>(root->context) : nullptr;
  if (context == nullptr || !flyMode(context->scene)) return true;
  const Nitro* nitro = nitroOf(root->car);
  return nitro != nullptr && nitro->amount >= 0.1 * nitro->capacity;
}

void groundNormalCentral(const zqv::Scene& scene, float x, float& nx, float& ny) {
  if (!hasGround(scene)) {
    nx = 0;
    ny = 1;
    return;
  }
  normalFrom(-(groundHeight(scene, x + 0.1f) - groundHeight(scene, x - 0.1f)), 0.2f, nx, ny);
}

bool isCrest(const zqv::Scene& scene, float x) {
  return groundHeight(scene, x - 0.9f) - groundHeight(scene, x - 1.1f) > 0.087f &&
         groundHeight(scene, x + 1.1f) - groundHeight(scene, x + 0.9f) < -0.087f;
}

float landingError(const Orientateing& state) {
  const machine* root = machineOf(&state);
  const GameCarContext* context = root != nullptr ? dynamic_cast<const GameCarContext*>(root->context) : nullptr;
  const zqv::ecs::Entity* entity = state.car.get();
  const DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  const b2Body* body = bodyOf(state.car);
  if (context == nullptr || context->scene == nullptr || wheels == nullptr || body == nullptr) return 0;
  const bool four = wheels->wheelsPerSet == 4;
  const int32_t pair[2] = {four ? 3 : 0, four ? 0 : 1};
  b2Vec2 middle[2];
  float radius[2];
  for (int32_t p = 0; p < 2; ++p) {
    const b2Body* a = wheels->sets[0].bodies[pair[p]];
    const b2Body* b = wheels->sets[1].bodies[pair[p]];
    if (a == nullptr || b == nullptr) return 0;
    middle[p] = 0.5f * (a->GetPosition() + b->GetPosition());
    radius[p] = wheels->sets[0].factors[pair[p]];
  }
  const float angle = body->GetAngle();
  const b2Vec2 v = body->GetLinearVelocity();
  const bool backward = std::cos(angle) * v.x + std::sin(angle) * v.y < 0;
  const int32_t lead = backward ? 0 : 1;
  float nx = 0;
  float ny = 1;
  if (middle[lead].y - groundHeight(*context->scene, middle[lead].x) < radius[lead] + 0.5f &&
      hasGround(*context->scene)) {
    const float x = middle[lead].x;
    normalFrom(-(groundHeight(*context->scene, x + 0.5f) - groundHeight(*context->scene, x)), 0.5f, nx, ny);
  }
  b2Vec2 d = middle[1 - lead] - middle[lead];
  if (d.Length() < 0.001f) {
    d.Set(1, 0);
  } else {
    d.Normalize();
  }
  return d.x * nx + d.y * ny;
}

void keepRolling(b2Body* body, const CarHandle& car, const zqv::Scene& scene, double dt) {
  const zqv::ecs::Entity* entity = car.get();
  if (body == nullptr || entity == nullptr) return;
  const b2Vec2 v = body->GetLinearVelocity();
  if (const extraSoldier* energy = entity->getComponent<extraSoldier>(); energy != nullptr && energy->health <= 0) {
    body->SetLinearVelocity(b2Vec2(0, v.y));
    return;
  }
  const b2Vec2 at = body->GetPosition();
  float nx = 0;
  float ny = 1;
  groundNormalCentral(scene, at.x, nx, ny);
  const b2Vec2 n(nx, ny);
  const b2Vec2 t(ny, -nx);
  float along = b2Dot(v, t);
  float across = b2Dot(v, n);
  bool changed = false;
  const float gap =
      (scene.groundDepthAt(car, at.x - 1) + scene.groundDepthAt(car, at.x) + scene.groundDepthAt(car, at.x + 1)) / 3;
  if (at.y > gap + 2 && v.y > 0) {
    across -= across * static_cast<float>(dt) * 3;
    changed = true;
  }
  if (along < scene.driveValues().minRollSpeed) {
    along = scene.driveValues().minRollSpeed;
    changed = true;
  }
  if (changed) body->SetLinearVelocity(along * t + across * n);
}

// In the rolling mode (5) the car never stops.
void rollOnInRollingMode(machine& root, const zqv::Scene* scene) {
  if (zqv::modeSettings().mode == 5 && scene != nullptr) keepRolling(bodyOf(root.car), root.car, *scene, root.dt);
}

// The motors let go; the car rolls on in the rolling mode.
void coast(machine& root, const GameCarContext& context) {
  context.control->releaseMotors(root.car.get());
  rollOnInRollingMode(root, context.scene);
}

void jump(machine& root, GameCarContext& context) {
  zqv::ecs::Entity* car = root.car.get();
  if (car == nullptr) return;
  const DualWheels* wheels = car->getComponent<DualWheels>();
  if (wheels == nullptr || jumpActive(root.car)) return;
  bool grounded = false;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < std::clamp(set.count, 0, 4); ++k) grounded = grounded || set.airTimes[k] <= 0.1;
  }
  if (!grounded) return;
  auto* steps = new zqv::behave::Sequence();
  auto step = [&](double duration, CarCommand command, float amount) {
    steps->add(new zqv::behave::TimedCommand(duration, bindCarCommand(&root, command, root.car, amount)));
  };
  switch (zqv::modeSettings().aiVariant) {
    case 1:
      step(0, &machine::liftAlongUp, -6.0f);
      step(0.15, &machine::liftAlongUp, 6.0f);
      break;
    case 2:
      if (const b2Body* body = bodyOf(root.car)) {
        const float angle = body->GetAngle();
        const b2Vec2 v = body->GetLinearVelocity();
        context.speedBonus(root, std::cos(angle) * v.x + std::sin(angle) * v.y);
      }
      context.jumpMarker = 1;
      step(0, &machine::liftUp, -3.0f);
      step(0.12, &machine::liftUp, 4.0f);
      break;
    case 3:
      context.jumpMarker = 1;
      step(0, &machine::liftUpForward, -4.2f);
      step(0.15, &machine::liftUpForward, 3.6f);
      break;
    default: step(0, &machine::liftAlongUp, 6.0f); break;
  }
  steps->add(new zqv::behave::TimedCommand(1.0));
  zqv::AnimState* anim = car->getComponent<zqv::AnimState>();
  if (anim == nullptr) anim = car->addComponent<zqv::AnimState>();
  anim->setBehavior("jump", steps);
}

// --- the context -------------------------------------------------------------------

void GameCarContext::speedBonus(machine&, float) {}

bool GameCarContext::isPaused() const { return scene != nullptr && scene->isPaused(); }

void GameCarContext::beforeStart(machine& root) {
  const zqv::ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  root.isPlayerCar = root.car.get() == player;
}

void GameCarContext::afterStart(machine& root) {
  if (root.isPlayerCar) return;
  root.difficulty = 1.0f;
  int32_t lost = 0;
  for (int32_t i = 0; i < 4; ++i) lost += raceResults[i] == 0 ? 1 : 0;
  std::printf("nlose : %d\n", lost);
  if (lost >= 4) root.difficulty = 0.7f;
  if (Nitro* nitro = nitroOf(root.car)) {
    nitro->capacity = static_cast<float>(root.difficulty * nitro->capacity);
    nitro->amount = nitro->capacity;
    std::printf("Nitro::reload():%d\n", nitro->charges);
  }
}

zqv::util::EventSet* GameCarContext::ignitionTarget() { return control; }

void GameCarContext::update(machine& root, Event&) {
  // The game object's step; a sixtieth without one.
  const zqv::Kocsi3D* game = zqv::currentGame();
  root.dt = game != nullptr ? game->frameTime : 1.0 / 60.0;
  root.elapsed += root.dt;
  const bool turbo = control != nullptr && control->triggers[0] > 0;
  root.throttleInput = turbo;
  if (!turbo) {
    root.turboLatch = false;
  } else if (root.turboLatch && root.isPlayerCar) {
    root.throttleInput = false;
  }
  root.rightInput = arcadeInputs.right;
  root.leftInput = arcadeInputs.left;
  root.upInput = arcadeInputs.up;
  root.downInput = arcadeInputs.down;
  root.jumpInput = control != nullptr && control->triggers[3] > 0 && !jumpActive(root.car);
  if (scene == nullptr || !scene->run.running) {
    root.rightInput = root.leftInput = root.upInput = root.downInput = root.jumpInput = false;
  }
  zqv::ecs::Entity* car = root.car.get();
  if (DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr) {
    for (WheelSet& set : wheels->sets) sampleWheelSpeeds(set, root.dt);
  }
  if (control != nullptr && car != nullptr) {
    control->commandedPower(car);
    control->averageSpeedBase(car);
  }
}

void GameCarContext::update(WaitingForLampStart& state, Event&) {
  const machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  control->applyBrake(root->car.get(), 1.0f);
  if (root->rightInput) postOn<EventRaceStart>(state.parent);
}

void GameCarContext::enter(NitroStarting& state, Event&) {
  const machine* root = machineOf(&state);
  const zqv::ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  state.reload = root != nullptr && root->car.get() != player;
}

void GameCarContext::update(NitroStarting& state, Event&) {
  const machine* root = machineOf(&state);
  if (root != nullptr && state.reload) {
    if (Nitro* nitro = nitroOf(root->car)) {
      nitro->amount = nitro->capacity;
      std::printf("Nitro::reload():%d\n", nitro->charges);
    }
  }
  postOn<EventNitroDone>(&state);
}

void GameCarContext::update(IdleState& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  coast(*root, *this);
  if (root->jumpInput) {
    jump(*root, *this);
    return;
  }
  const RaceingState* race = findEnclosingState(&state);
  if (root->throttleInput && nitroAmount(root->car) > 0 && (race == nullptr || canStartNitro(*race))) {
    postOn<EventNitro>(&state);
    return;
  }
  if (flyMode(scene) && control->isAirborne(car)) {
    postOn<EventOrientate>(state.parent);
    return;
  }
  if (flyMode(scene) && root->leftInput) steerPlane(*root);
  if (root->rightInput) {
    postOn<EventDriveForward>(&state);
  } else if (!flyMode(scene) && root->leftInput) {
    postOn<EventDriveBackward>(&state);
  }
}

void GameCarContext::update(DriveingForward& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  coast(*root, *this);
  if (root->jumpInput) {
    jump(*root, *this);
    return;
  }
  if (flyMode(scene) && root->leftInput) steerPlane(*root);
  if (root->throttleInput) {
    if (nitroAmount(root->car) > 0 && !control->isAirborne(car)) {
      postOn<EventNitro>(&state);
      return;
    }
  }
  if (!root->rightInput && !control->isAirborne(car)) {
    postOn<EventStop>(&state);
    return;
  }
  control->applyDrive(root->dt, car, true, false);
  if (control->isAirborne(car)) postOn<EventOrientate>(state.parent);
}

void GameCarContext::update(DriveingBackward& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  if (root->throttleInput && nitroAmount(root->car) > 0) {
    postOn<EventNitro>(&state);
    return;
  }
  if (!root->leftInput) {
    postOn<EventStop>(&state);
    return;
  }
  control->applyDrive(root->dt, car, false, false);
  rollOnInRollingMode(*root, scene);
  if (flyMode(scene) && control->isAirborne(car)) postOn<EventOrientate>(state.parent);
}

void GameCarContext::update(Nitroing& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  if (root->jumpInput) {
    jump(*root, *this);
    return;
  }
  if (nitroAmount(root->car) <= 0) {
    root->turboLatch = true;
    postOn<EventNitroDone>(&state);
    return;
  }
  if (scene != nullptr && scene->driveValues().nitroCancel != 0) {
    scene->driveValues().nitroCancel = 0;
    postOn<EventNitroDone>(&state);
  }
  burnNitro(root->car, root->dt, 1.0);
  if (root->isPlayerCar) soundMode = 5;
  control->applyDrive(root->dt, root->car.get(), true, true);
  if (nitroAmount(root->car) <= 0) {
    root->turboLatch = true;
    postOn<EventNitroDone>(&state);
  }
}

void GameCarContext::leave(Nitroing& state, Event&) {
  const machine* root = machineOf(&state);
  Nitro* nitro = root != nullptr ? nitroOf(root->car) : nullptr;
  if (nitro == nullptr) return;
  nitro->amount = nitro->capacity;
  nitro->charges = 100;
  std::printf("Nitro::reload():%d\n", 100);
}

void GameCarContext::update(Orientateing& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  coast(*root, *this);
  if (flyMode(scene) && root->throttleInput && nitroAmount(root->car) > 0) return;
  if (!control->isAirborne(car)) {
    postOn<EventOrientated>(&state);
    return;
  }
  b2Body* body = bodyOf(root->car);
  if (body == nullptr) return;
  if (scene != nullptr && scene->autoOrientation) {
    float error = landingError(state);
    const float w = body->GetAngularVelocity();
    if (w * error < 0) error = error / (10 * w * w + 1);
    if (error < -0.05f) body->ApplyTorque(18000, true);
    if (error > 0.05f) body->ApplyTorque(-18000, true);
  } else if (flyMode(scene)) {
    if (root->upInput) body->ApplyTorque(320000, true);
    if (root->downInput) body->ApplyTorque(-320000, true);
    if (root->leftInput) steerPlane(*root);
  } else {
    if (root->rightInput) body->ApplyTorque(14400, true);
    if (root->leftInput) body->ApplyTorque(-14400, true);
  }
  if (airPush) {
    if (root->leftInput) body->ApplyForceToCenter(b2Vec2(-15000, 0), true);
    if (root->rightInput) body->ApplyForceToCenter(b2Vec2(30000, 0), true);
  }
}

void GameCarContext::update(RaceingState& state, Event&) {
  const machine* root = machineOf(&state);
  if (root == nullptr || scene == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  const CarInfo* info = car != nullptr ? car->getComponent<CarInfo>() : nullptr;
  if (info != nullptr && info->finished != 0) postOn<EventAtExit>(&state);
  if (car == nullptr) return;
  b2Body* carBody = bodyOf(root->car);
  const DualWheels* contactWheels = car->getComponent<DualWheels>();
  if (carBody != nullptr && contactWheels != nullptr) {
    // The wheels' ground contact, debounced over frames by a counter all
    // cars share; the player's car plays it on channel 8.
    const float angle = carBody->GetAngle();
    const b2Vec2 v = carBody->GetLinearVelocity();
    const float speed = std::cos(angle) * v.x + std::sin(angle) * v.y;
    int32_t touching = 0;
    for (const WheelSet& set : contactWheels->sets) {
      for (int32_t k = 0; k < std::clamp(set.count, 0, 4); ++k) touching += set.contacts[k] > 0 ? 1 : 0;
    }
    if (std::fabs(speed) < 0.5f) touching = 0;
    if (flyMode(scene)) touching = 1;
    if (touching != acceptedContacts) ++contactChangeFrames;
    if (contactChangeFrames > 5) {
      acceptedContacts = touching;
      if (root->isPlayerCar) {
        contactChangeFrames = 0;
        if (!flyMode(scene) && zqv::currentGame() != nullptr) {
          zqv::currentGame()->setSourceVolumePitch(8, touching > 0 ? 1.0f : 0.0f,
                                                   1.0f + 0.5f * std::clamp(speed / 10.0f, 0.0f, 1.0f));
        }
      }
    }
  }
  if (root->isPlayerCar) return;
  // An opponent lying still on its roof is put back on its wheels.
  const DualWheels* wheels = car->getComponent<DualWheels>();
  const zqv::CollisionState* collision = car->getComponent<zqv::CollisionState>();
  b2Body* body = bodyOf(root->car);
  if (wheels == nullptr || collision == nullptr || body == nullptr) return;
  double leastAir = 1e30;
  for (const WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < std::clamp(set.count, 0, 4); ++k) leastAir = std::min(leastAir, set.airTimes[k]);
  }
  if (leastAir > 5.0 && collision->airTime <= 0.1 && collision->contactTime > 4.0 &&
      body->GetLinearVelocity().LengthSquared() < 0.1f && std::fabs(body->GetAngularVelocity()) < 0.1f) {
    const b2Vec2 at = body->GetPosition();
    scene->placeCar(root->car, at.x, at.y + 2.0f);
  }
}

void GameCarContext::enter(AtExitState& state, Event&) {
  const machine* root = machineOf(&state);
  zqv::ecs::Entity* car = root != nullptr ? root->car.get() : nullptr;
  zqv::AIControl* ai = car != nullptr ? car->getComponent<zqv::AIControl>() : nullptr;
  if (ai == nullptr || scene == nullptr) return;
  ai->finishTime = scene->run.raceTime;
  std::printf("leveltime(%x) : %f\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(car)), ai->finishTime);
}

void GameCarContext::update(AtExitState& state, Event&) {
  machine* root = machineOf(&state);
  if (root == nullptr || control == nullptr) return;
  zqv::ecs::Entity* car = root->car.get();
  control->applyDrive(root->dt, car, true, false);
  control->applyBrake(car, 1.0f);
  if (DualWheels* wheels = car != nullptr ? car->getComponent<DualWheels>() : nullptr) {
    wheels->setDriveState(1, root->dt);
  }
}

}  // namespace zqv::ai3
