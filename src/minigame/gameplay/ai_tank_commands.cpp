// The opponent tank's command language: a current command run once a frame
// over the wheel motors, followed by the commands others queue ("shoot_stop"
// from an action sequence, "brake" from a touching enemy).
#include <box2d/box2d.h>

#include <cmath>

#include "kernel/random.h"
#include "kernel/text_util.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

float tankRandom01() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }

// The radius of the wheel's first circle; 1 for a wheel without one.
float tankWheelRadius(const b2Body* wheel) {
  if (wheel == nullptr) return 1.0f;
  for (const b2Fixture* fixture = wheel->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
    if (fixture->GetType() == b2Shape::e_circle && fixture->GetShape()->m_radius > 0) {
      return fixture->GetShape()->m_radius;
    }
  }
  return 1.0f;
}

void setMotor(b2Joint* joint, float speed, float torque) {
  if (joint == nullptr) return;
  if (joint->GetType() == e_wheelJoint) {
    auto* wheel = static_cast<b2WheelJoint*>(joint);
    wheel->SetMotorSpeed(speed);
    wheel->SetMaxMotorTorque(torque);
  } else if (joint->GetType() == e_revoluteJoint) {
    auto* revolute = static_cast<b2RevoluteJoint*>(joint);
    revolute->SetMotorSpeed(speed);
    revolute->SetMaxMotorTorque(torque);
  }
}

}  // namespace

void AITankControl::drive(float speed, float torque) {
  ecs::Entity* tank = actors.first.get();
  DualWheels* wheels = tank != nullptr ? tank->getComponent<DualWheels>() : nullptr;
  if (wheels == nullptr) return;
  // One wheel count serves both sets.
  const int32_t count = wheels->sets[0].count;
  for (WheelSet& set : wheels->sets) {
    for (int32_t k = 0; k < count; ++k) {
      b2Joint* joint = set.joints[k];
      const b2Body* wheel = set.bodies[k] != nullptr ? set.bodies[k] : (joint != nullptr ? joint->GetBodyB() : nullptr);
      setMotor(joint, speed / tankWheelRadius(wheel), torque);
    }
  }
}

void AITankControl::randomizeDrive() {
  value1 = base1 * (1.0f + 0.05f * tankRandom01());
  value2 = base2 * (1.0f + 0.05f * tankRandom01());
  value3 = base3 * (1.0f + 0.05f * tankRandom01());
}

void AITankControl::update(double dt) {
  timeStep = dt;
  ecs::Entity* tank = actors.first.get();
  const RigidBody* rigid = tank != nullptr ? tank->getComponent<RigidBody>() : nullptr;
  const b2Body* body = rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies[0] : nullptr;
  const float x = body != nullptr ? body->GetPosition().x : 0.0f;
  const float vx = body != nullptr ? body->GetLinearVelocity().x : 0.0f;
  const bool first = header.value2 != 0;
  header.value2 = 0;
  const float step = static_cast<float>(dt);
  // A pause brakes while its timer runs; the timer counts on the first
  // frame already.
  auto pause = [&](float seconds) {
    if (first) header.value1 = seconds;
    drive(0.0f, value3);
    header.value1 -= step;
    return header.value1 < 0;
  };
  bool done = false;
  // `next` is the running command, `current` the one before it.
  switch (hashStr(header.next)) {
    case hashStr("forward"):
      if (first) randomizeDrive();
      drive(-value1, value2);
      done = true;
      break;
    case hashStr("backward"):
      if (first) randomizeDrive();
      drive(value1, value2);
      if (range > x) header.queue.insert(header.queue.end(), {"brake", "pause", "forward"});
      done = true;
      break;
    case hashStr("brake"):
      drive(0.0f, value3);
      done = std::fabs(vx) < 0.01f;
      break;
    case hashStr("pause"): done = pause(1.0f + tankRandom01()); break;
    case hashStr("pause_short"): done = pause(0.5f + 0.5f * tankRandom01()); break;
    case hashStr("start"):
      done = pause(3.0f);
      if (done) header.queue.push_back("brake");
      break;
    case hashStr("shoot_stop"):
      header.queue.insert(header.queue.end(),
                          {"brake", "pause_short", header.current == "forward" ? "forward" : "backward"});
      done = true;
      break;
    default: break;
  }
  header.advance(done);
}

void ActorStateHeader::advance(bool done) { advanceQueue(done, queue, current, next, value2); }

void antMenu::updateAITanks(float dt) {
  Scene* scene = currentScene();
  if (scene == nullptr || scene->world == nullptr) return;
  for (ecs::Entity* entity : ecs::ComponentRange(scene->world->entities, ecs::componentTypeId<AITankControl>())) {
    if (AITankControl* tank = entity->getComponent<AITankControl>(); tank != nullptr) tank->update(dt);
  }
}

}  // namespace zqv
