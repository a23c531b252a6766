#include "minigame/factory/entity_factory.h"

#include <box2d/b2_world.h>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/factory/contact_listener.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/debug_draw.h"
#include "minigame/state/scene.h"

namespace zqv {

uintptr_t userDataOf(EntityHandle entity) {
  const ecs::Entity* alive = entity.get();
  return alive != nullptr ? indexToUserData(alive->id) : 0;
}

EntityHandle entityFromUserData(ecs::World* world, uintptr_t value) {
  if (value == 0 || world == nullptr || world->entities == nullptr) return {};
  return world->entities->getEntity(userDataToIndex(value));
}

int32_t userDataToIndex(uintptr_t value) {
  // Values past the id range name no entity.
  return value == 0 || value > static_cast<uintptr_t>(INT32_MAX) ? -1 : static_cast<int32_t>(value - 1);
}

uintptr_t indexToUserData(int32_t index) { return index < 0 ? 0 : static_cast<uintptr_t>(index) + 1; }

void setBodyMass(b2Body* body, float mass) {
  b2MassData data;
  body->GetMassData(&data);
  const float current = body->GetMass();
  // The inertia about the body origin, scaled to the new mass; a massless
  // body has no distribution to scale and keeps its inertia.
  if (current > 0.0f) data.I = data.I / current * mass;
  data.mass = mass;
  body->SetMassData(&data);
}

void EntityFactory::setEntityName(const EntityHandle& entity, const std::string& name) {
  if (ecs::Entity* alive = entity.get()) alive->addComponent<EntityInfo>(name);
}

void EntityFactory::createPhysicalWorld(EntityHandle& out) {
  out = world->entities->createEntity();
  ecs::Entity* entity = out.get();
  if (entity == nullptr) return;
  setEntityName(out, "dynamics");
  auto* listener = new MyContactListener(out);
  auto* physics = new b2World(b2Vec2(0.0f, -7.5f));
  PhysicalWorld* physical = entity->addComponent<PhysicalWorld>(physics, listener);
  if (scene != nullptr) physical->retiredTo = &scene->retiredWorlds;
  physics->SetContactListener(listener);
  listener->filter = std::make_unique<MyContactFilter>(out);
  physics->SetContactFilter(listener->filter.get());
  auto* draw = new DebugDraw();
  draw->SetFlags(b2Draw::e_shapeBit);
  entity->addComponent<DebugDraw2d>(draw);
  physics->SetDebugDraw(draw);
}

ecs::Entity* EntityFactory::beginEntity(EntityHandle& out, const EntityHandle& physicalWorld, const char* kind,
                                        b2World*& physics) {
  physics = factory_detail::physicsOf(physicalWorld);
  if (physics == nullptr) {
    out.release();
    return nullptr;
  }
  out = world->entities->createEntity();
  setEntityName(out, kind);
  return out.get();
}

namespace factory_detail {

b2World* physicsOf(const EntityHandle& physicalWorld) {
  const ecs::Entity* entity = physicalWorld.get();
  const PhysicalWorld* component = entity != nullptr ? entity->getComponent<PhysicalWorld>() : nullptr;
  return component != nullptr ? component->world : nullptr;
}

b2Body* createBody(b2World* physics, b2BodyType type, float x, float y, const EntityHandle& entity) {
  b2BodyDef definition;
  definition.type = type;
  definition.position.Set(x, y);
  definition.userData.pointer = userDataOf(entity);
  return physics->CreateBody(&definition);
}

b2Fixture* addFixture(b2Body* body, const b2Shape& shape, float friction, float restitution, float density, bool sensor,
                      const b2Filter& filter) {
  b2FixtureDef definition;
  definition.shape = &shape;
  definition.friction = friction;
  definition.restitution = restitution;
  definition.density = density;
  definition.isSensor = sensor;
  definition.filter = filter;
  return body->CreateFixture(&definition);
}

b2PolygonShape centredBox(float width, float height, float raise) {
  const float w = width * 0.5f;
  const float h = height * 0.5f;
  const b2Vec2 corners[4] = {{-w, raise - h}, {-w, raise + h}, {w, raise + h}, {w, raise - h}};
  b2PolygonShape shape;
  shape.Set(corners, 4);
  return shape;
}

b2PolygonShape standingBox(float width, float height) {
  const float w = width * 0.5f;
  const b2Vec2 corners[4] = {{-w, 0.0f}, {-w, height}, {w, height}, {w, 0.0f}};
  b2PolygonShape shape;
  shape.Set(corners, 4);
  return shape;
}

void addBodyComponents(ecs::Entity& entity, b2Body* body, bool rotation) {
  entity.addComponent<RigidBody>(body);
  const b2Vec2& position = body->GetPosition();
  if (!entity.hasComponent<Position>()) entity.addComponent<Position>(position.x, position.y);
  if (rotation) {
    const b2Rot& angle = body->GetTransform().q;
    entity.addComponent<Rotation>(angle.s, angle.c);
  }
}

}  // namespace factory_detail

}  // namespace zqv
