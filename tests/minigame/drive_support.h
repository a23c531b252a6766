// One physical world of a counted scene with a flat ground box, the
// dynamics stepper and the game control wired as the game object wires
// them, and a helper that builds a car of four wheels on wheel joints:
// the drive and contact tests' level.
#pragma once

#include <box2d/box2d.h>

#include "factory_support.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/factory/contact_listener.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

namespace drive_support {

using zqv::EntityHandle;

struct Track {
  Track() : world(new zqv::ecs::World()), scene(new zqv::Scene()), factory(scene.get(), world.get()) {
    scene->world = world.get();
    factory.createPhysicalWorld(dynamics);
    scene->worlds.push_back(dynamics);
    stepper->setScene(world.get(), scene);
    control->setScene(world.get(), scene);
    zqv::EventPostSolve::Handler solve;
    zqv::util::bindFirst(&zqv::GameControlSystem2::onPostSolve, control.get(), solve);
    control->addNamedConnection(dynamics.get()->connect<zqv::EventPostSolve>(solve), "");
    zqv::ecs::EventPreUpdate::Handler pre;
    zqv::util::bindFirst(&zqv::GameControlSystem2::beforePhysics, control.get(), pre);
    control->addNamedConnection(stepper->connect<zqv::ecs::EventPreUpdate>(pre), "");
    zqv::ecs::EventPostUpdate::Handler post;
    zqv::util::bindFirst(&zqv::GameControlSystem2::afterPhysics, control.get(), post);
    control->addNamedConnection(stepper->connect<zqv::ecs::EventPostUpdate>(post), "");
    scene->run.running = true;
    scene->driveValues().controlValue = 0.02;
    scene->driveValues().driveValue = 1.0f;
  }
  ~Track() {
    stepper.reset();
    control.reset();
    world->releaseManagers();
    scene.reset();
  }
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;

  zqv::PhysicalWorld* physical() const { return dynamics.get()->getComponent<zqv::PhysicalWorld>(); }
  b2World* physics() const { return physical()->world; }
  zqv::MyContactListener* listener() const { return static_cast<zqv::MyContactListener*>(physical()->listener); }

  // A body of the entity (made when not given) in the world.
  b2Body* addBody(EntityHandle& entity, b2BodyType type, float x, float y) {
    if (entity.get() == nullptr) entity = world->entities->createEntity();
    b2BodyDef definition;
    definition.type = type;
    definition.position.Set(x, y);
    definition.userData.pointer = zqv::userDataOf(entity);
    return physics()->CreateBody(&definition);
  }
  static b2Fixture* addBox(b2Body* body, float halfWidth, float halfHeight, float density = 1.0f,
                           const b2Vec2& centre = b2Vec2(0, 0)) {
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, centre, 0);
    return body->CreateFixture(&box, density);
  }
  static b2Fixture* addCircle(b2Body* body, float radius, float density = 1.0f) {
    b2CircleShape circle;
    circle.m_radius = radius;
    return body->CreateFixture(&circle, density);
  }
  // A static box whose top is at y, from x0 to x1.
  EntityHandle ground(float x0, float x1, float top) {
    EntityHandle entity;
    b2Body* body = addBody(entity, b2_staticBody, (x0 + x1) / 2, top - 0.5f);
    addBox(body, (x1 - x0) / 2, 0.5f);
    entity.get()->addComponent<zqv::RigidBody>(body);
    return entity;
  }

  // A car of chassis mass 100 whose wheels (radius 0.3, two per set, the
  // same two positions in both sets) hang on wheel joints 0.5 below the
  // chassis centre at x +-0.8; its lowest wheel point is at y. Chassis and
  // wheels never collide with each other.
  EntityHandle car(float x, float y) {
    EntityHandle entity;
    b2Body* chassis = addBody(entity, b2_dynamicBody, x, y + 0.8f);
    b2Fixture* hull = addBox(chassis, 1.0f, 0.2f);
    hull->SetDensity(100.0f / 0.8f);
    chassis->ResetMassData();
    b2Filter hullFilter;
    hullFilter.groupIndex = -7;
    hull->SetFilterData(hullFilter);
    entity.get()->addComponent<zqv::RigidBody>(chassis);
    auto* wheels = entity.get()->addComponent<zqv::DualWheels>();
    for (int set = 0; set < 2; ++set) {
      for (int j = 0; j < 2; ++j) {
        b2Body* wheel = addBody(entity, b2_dynamicBody, x + (j == 0 ? 0.8f : -0.8f), y + 0.3f);
        b2Fixture* tyre = addCircle(wheel, 0.3f);
        tyre->SetFilterData(hullFilter);
        tyre->SetFriction(0.9f);
        b2WheelJointDef joint;
        joint.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0, 1));
        joint.enableMotor = true;
        joint.maxMotorTorque = 10;
        b2LinearStiffness(joint.stiffness, joint.damping, 4.0f, 0.7f, chassis, wheel);
        wheels->sets[set].bodies[j] = wheel;
        wheels->sets[set].joints[j] = physics()->CreateJoint(&joint);
        wheels->sets[set].factors[j] = 0.3f;
        wheels->sets[set].motorSpeed[j] = -20.0f;
      }
    }
    auto* info = entity.get()->addComponent<zqv::CarInfo>();
    info->tuning.torque = 100;
    info->tuning.torqueRatio = 0.75f;
    entity.get()->addComponent<zqv::Fuel>();
    return entity;
  }
  static b2WheelJoint* joint(const EntityHandle& car, int set, int j) {
    return static_cast<b2WheelJoint*>(car.get()->getComponent<zqv::DualWheels>()->sets[set].joints[j]);
  }
  static b2Body* chassis(const EntityHandle& car) { return car.get()->getComponent<zqv::RigidBody>()->bodies[0]; }

  zqv::util::smartPtr<zqv::ecs::World> world;
  zqv::util::smartPtr<zqv::Scene> scene;
  zqv::EntityFactory factory;
  EntityHandle dynamics;
  zqv::util::smartPtr<zqv::DynamicsStepper> stepper{new zqv::DynamicsStepper()};
  zqv::util::smartPtr<zqv::GameControlSystem2> control{new zqv::GameControlSystem2()};
};

}  // namespace drive_support
