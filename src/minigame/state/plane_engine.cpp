#include "minigame/state/plane_engine.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

float clampUnit(double value) { return static_cast<float>(std::clamp(value, -1.0, 1.0)); }

}  // namespace

void PlaneEngine::update(float dt, const util::Handle<ecs::Entity>& car, const CarDefinition& definition,
                         Scene& scene) {
  if (!scene.run.running || scene.isPaused() || scene.run.finished) return;
  ecs::Entity* entity = car.get();
  const RigidBody* rigid = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
  b2Body* body = rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies[0] : nullptr;
  if (body == nullptr) return;
  const int32_t maxLevel = definition.partMaxLevel("engine");
  const float level =
      maxLevel > 0 ? static_cast<float>(definition.partLevel("engine")) / static_cast<float>(maxLevel) : 0.0f;
  const float angle = body->GetAngle() + 0.0872665f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const b2Vec2 v = body->GetLinearVelocity();
  const float w = body->GetAngularVelocity();

  height = (scene.heightAboveGround() - height) * 0.4f + height;
  float lift = 1.0f;
  if (height > 30) {
    lift = 0.0f;
  } else if (height > 15) {
    lift = 1.0f - (height - 15) / 15;
  }
  const float speed = v.Length();
  const b2Vec2 u = speed < 1.1920929e-7f ? v : b2Vec2(v.x / speed, v.y / speed);
  const float q = speed * speed;

  const float along = clampUnit((c * u.x + s * u.y) / 0.26);
  const float drag = static_cast<float>(q * along * 800.0) * -0.12f;
  b2Vec2 force = drag * b2Vec2(c, s);
  const float across = clampUnit((-s * u.x + c * u.y) / 0.26);
  const float rise = -static_cast<float>(q * across * 800.0 * lift);
  force += rise * b2Vec2(-s, c);
  const float torque = static_cast<float>(-std::fabs(w) * w * 400000.0);

  const float push = (throttle - 0.5f) * 2;
  const float thrust = static_cast<float>(difficulty * 7000.0 + 22000.0 + level * 15000.0) * push;
  force += thrust * b2Vec2(c, s);
  // Reverse thrust while already moving backwards cancels every force.
  if (push < 0 && c * v.x + s * v.y < 0) force.SetZero();

  if (const Nitro* nitro = entity->getComponent<Nitro>()) {
    const float n = static_cast<float>(nitro->amount);
    if (n != lastNitro) {
      lastNitro = n;
      force += static_cast<float>(n * 60000.0) * b2Vec2(c, s);
    }
  }
  body->ApplyForceToCenter(force, true);
  body->ApplyTorque(torque, true);

  if (tilt > 0.1f) tilt -= dt * 3.8397243f;
  if (tilt < -0.1f) tilt += dt * 3.8397243f;
  const float target = (level * 15 + 10) * throttle;
  propAngle += propSpeed * dt * 3;
  if (propSpeed < target) propSpeed += dt * 5;
  if (propSpeed > target) propSpeed = target;
  throttle = std::clamp(throttle + dt, minThrottle, std::max(minThrottle, 1.0f));
}

PlaneEngine planeEngineOf(const airplane1& plane) {
  PlaneEngine engine;
  engine.minThrottle = plane.values[0];
  engine.tilt = plane.values[1];
  engine.propSpeed = plane.values[2];
  engine.propAngle = plane.values[3];
  engine.throttle = plane.values[4];
  engine.lastNitro = plane.values[5];
  engine.height = plane.values[6];
  return engine;
}

void storePlaneEngine(const PlaneEngine& engine, airplane1& plane) {
  plane.values[0] = engine.minThrottle;
  plane.values[1] = engine.tilt;
  plane.values[2] = engine.propSpeed;
  plane.values[3] = engine.propAngle;
  plane.values[4] = engine.throttle;
  plane.values[5] = engine.lastNitro;
  plane.values[6] = engine.height;
}

void steerAirplane(airplane1& plane, int32_t direction, float dt) {
  PlaneEngine engine = planeEngineOf(plane);
  engine.addThrottle(direction, dt);
  storePlaneEngine(engine, plane);
}

void PlaneEngine::addThrottle(int32_t direction, float dt) {
  throttle = throttle + static_cast<float>(direction) * dt * 2;
  if (throttle < minThrottle) throttle = minThrottle;
  if (throttle > 1) throttle = 1;
}

}  // namespace zqv
