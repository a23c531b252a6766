// Things of a level the car picks up (fuel cans, power-ups) or pushes
// (logs, rocks).
#include <box2d/b2_world.h>

#include <cmath>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::addBodyComponents;
using factory_detail::addFixture;
using factory_detail::createBody;
using factory_detail::standingBox;

namespace {

constexpr float kObjectDensity = 140.0f;
constexpr float kObjectFriction = 1.3f;

}  // namespace

void EntityFactory::createFuel(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                               float width, float height, float amount) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "fuel", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("fuel");
  const b2Filter filter = scene->groundFilter(ground);
  b2Body* body = createBody(physics, b2_staticBody, x, y, out);
  addFixture(body, standingBox(width, height), 0.86f, 0.0f, 0.0f, true, filter);
  addBodyComponents(*entity, body, false);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(uint8_t{0});
  entity->addComponent<extraDeletable>();
  auto* fuel = entity->addComponent<Fuel>();
  fuel->amount = amount;
  fuel->capacity = amount;
}

void EntityFactory::createPowerapp(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x, float y,
                                   float width, float height, int32_t value) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "powerapp", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("star");
  entity->addComponent<extraCollectable>();
  entity->addComponent<extraProperties>()->value2 = value;
  entity->addComponent<extraDeletable>();
  const b2Filter filter = scene->groundFilter(ground);
  b2Body* body = createBody(physics, b2_staticBody, x, y, out);
  addFixture(body, standingBox(width, height), 0.86f, 0.0f, 0.0f, true, filter);
  addBodyComponents(*entity, body, false);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(uint8_t{1})->fade = 1.0f;
}

void EntityFactory::createFaronk(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                 const VECTOR2& position, float radius, int32_t track, bool asleep) {
  createRollingObject(out, physicalWorld, ground, position, radius, track, asleep, "faronk", false);
}

void EntityFactory::createRocklit(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                  const VECTOR2& position, float radius, int32_t track, bool asleep) {
  createRollingObject(out, physicalWorld, ground, position, radius, track, asleep, "rocklit", true);
}

void EntityFactory::createRollingObject(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                        const VECTOR2& position, float radius, int32_t track, bool asleep,
                                        const char* kind, bool variant) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, kind, physics);
  if (entity == nullptr) return;
  // A track outside the mask's bits has no layer rather than an undefined
  // shift.
  const int32_t layers = track >= 0 && track < 31 ? int32_t{1} << track : 0;
  entity->addComponent<GroundInfo>(ground, layers);
  entity->addComponent<Sound>("faronk");
  entity->addComponent<CarInfo>();
  entity->addComponent<CollisionState>(ground);
  entity->addComponent<extraPhySleep>();
  if (!entity->hasComponent<extraTrackInfo>()) entity->addComponent<extraTrackInfo>(1, track);
  entity->getComponent<extraTrackInfo>()->extra = -1;
  if (variant) entity->addComponent<extraType>()->value = NextRandom() % 8 + 1;
  auto* rigid = entity->addComponent<RigidBody>();
  const b2Filter filter = scene->filters().filterKind81();
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  body->SetAwake(!asleep);
  b2Vec2 corners[6];
  for (int i = 0; i < 6; ++i) {
    const float angle = static_cast<float>(i) * 1.0471976f;
    corners[i].Set(static_cast<float>(std::cos(static_cast<double>(angle))) * radius,
                   static_cast<float>(std::sin(static_cast<double>(angle))) * radius);
  }
  b2PolygonShape hexagon;
  hexagon.Set(corners, 6);
  addFixture(body, hexagon, kObjectFriction, 0.0f, kObjectDensity, false, filter);
  rigid->bodies.push_back(body);
  if (!entity->hasComponent<Position>()) {
    const b2Vec2& at = body->GetPosition();
    entity->addComponent<Position>(at.x, at.y);
    const b2Rot& angle = body->GetTransform().q;
    entity->addComponent<Rotation>(angle.s, angle.c);
  }
  entity->addComponent<Radius>(radius);
  entity->addComponent<Obstackle>(uint8_t{0});
  body->SetAwake(false);
}

}  // namespace zqv
