// A Box2D world for the catalogue tests, and a check that every component
// type of a list answers hasComponent as getComponent does.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

#include "minigame/components/physics_components.h"
#include "minigame/framework/ecs/entity.h"

namespace catalogue_support {

// Counts Box2D's goodbyes: a fixture destroyed twice would say it twice.
struct GoodbyeCounter : b2DestructionListener {
  void SayGoodbye(b2Joint* joint) override { ++joints[joint]; }
  void SayGoodbye(b2Fixture* fixture) override { ++fixtures[fixture]; }
  std::map<b2Joint*, int> joints;
  std::map<b2Fixture*, int> fixtures;
};

// A world to build bodies in. The test owns it until a removed
// PhysicalWorld queues it on `retired`, which deletes it at the end.
struct Physics {
  Physics() : world(new b2World(b2Vec2(0.0f, -7.5f))) { world->SetDestructionListener(&goodbyes); }
  ~Physics() {
    bool queued = false;
    for (b2World* queuedWorld : retired.worlds) {
      if (queuedWorld == world) queued = true;
      queuedWorld->SetDestructionListener(nullptr);
    }
    if (!queued) delete world;
    // `retired` deletes what was queued.
  }
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // A dynamic body with one box fixture.
  b2Body* box(float x = 0.0f) {
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position.Set(x, 0.0f);
    b2Body* body = world->CreateBody(&definition);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&shape, 1.0f);
    return body;
  }

  b2World* world;
  GoodbyeCounter goodbyes;
  zqv::RetiredWorlds retired;
};

template <class... T>
struct Types {};

template <class T>
void expectHasAgreesWithGet(const zqv::ecs::Entity& entity) {
  EXPECT_EQ(entity.hasComponent<T>(), entity.getComponent<T>() != nullptr) << typeid(T).name();
}

template <class... T>
void expectHasAgreesWithGet(const zqv::ecs::Entity& entity, Types<T...>) {
  (expectHasAgreesWithGet<T>(entity), ...);
}

}  // namespace catalogue_support
