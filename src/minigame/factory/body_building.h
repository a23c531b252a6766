// The steps the factory's creators share: the world of a "dynamics"
// entity, a body with the entity's user data, one fixture, and the body's
// components. Private to the factory.
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "minigame/factory/entity_factory.h"

namespace zqv::factory_detail {

// The Box2D world of a live "dynamics" entity; null otherwise.
b2World* physicsOf(const EntityHandle& physicalWorld);

// Step 6 of the pattern: a body of the type at (x, y) with the entity's
// user data, every other definition field at Box2D's default.
b2Body* createBody(b2World* physics, b2BodyType type, float x, float y, const EntityHandle& entity);

b2Fixture* addFixture(b2Body* body, const b2Shape& shape, float friction, float restitution, float density, bool sensor,
                      const b2Filter& filter);

// A box centred on the body origin, and one standing on it.
b2PolygonShape centredBox(float width, float height, float raise = 0.0f);
b2PolygonShape standingBox(float width, float height);

// Step 10: RigidBody, Position unless the entity has one, and, when asked,
// Rotation.
void addBodyComponents(ecs::Entity& entity, b2Body* body, bool rotation);

// A vehicle build's fresh contact bookkeeping: the flag, the times and the
// turns zeroed; the partner and the turn callback kept.
void clearCollisionState(ecs::Entity& entity);

}  // namespace zqv::factory_detail
