// Pickups and props: collectables, the mine pickup, dropped items, the
// soldiers' bodies, rocks, specials and the ball.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_world.h>

#include "kernel/random.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/factory/object_behaviours.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/scene.h"

namespace zqv {

using factory_detail::addBodyComponents;
using factory_detail::addFixture;
using factory_detail::centredBox;
using factory_detail::createBody;

namespace {

constexpr float kPickupFriction = 0.86f;

template <class T, class... A>
void addWhenMissing(ecs::Entity& entity, A&&... args) {
  if (!entity.hasComponent<T>()) entity.addComponent<T>(std::forward<A>(args)...);
}

}  // namespace

void EntityFactory::createCollectable(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                      const VECTOR2& position, float width, float height, int32_t stars, int32_t coins,
                                      double time) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "bonus", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  const char* sound = stars > 0 ? "star" : coins > 0 ? "coin" : time > 0 ? "time" : nullptr;
  if (sound != nullptr) entity->addComponent<Sound>(sound);
  b2Body* body = createBody(physics, b2_staticBody, position.x, position.y, out);
  addFixture(body, centredBox(width, height), kPickupFriction, 0.0f, 0.0f, true, scene->groundFilter(ground));
  addBodyComponents(*entity, body, true);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(uint8_t{1});
  entity->addComponent<extraDeletable>();
  entity->addComponent<Bonus>(stars, coins, time);
}

void EntityFactory::createMinePickup(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                     const VECTOR2& position, float width, float height, float value) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "bonus", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("time");
  addWhenMissing<extraTrackInfo>(*entity, 0, 0);
  addWhenMissing<extraCollider>(*entity);
  entity->addComponent<extraDeletable>();
  entity->addComponent<extraMine>();
  b2Body* body = createBody(physics, b2_staticBody, position.x, position.y, out);
  addFixture(body, centredBox(width, height), kPickupFriction, 0.0f, 1.0f, true, scene->groundFilter(ground));
  addBodyComponents(*entity, body, true);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(uint8_t{1})->fade = 1.0f;
  entity->addComponent<CollisionState>(ground);
  entity->addComponent<Bonus>()->condition = value;
  entity->addComponent<AnimState>();
  MineState::attach(scene, out);
}

void EntityFactory::createDroppedBonus(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground, float x,
                                       float y, float width, float height, float value, float velocityX,
                                       float velocityY, int32_t track, int32_t collectKind) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "bonus", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("time");
  addWhenMissing<extraTrackInfo>(*entity, 0, track);
  addWhenMissing<extraCollider>(*entity);
  b2Body* body = createBody(physics, b2_dynamicBody, x, y, out);
  addFixture(body, centredBox(width, height), kPickupFriction, 0.0f, 1.0f, false, scene->filters().filterKind8());
  addBodyComponents(*entity, body, true);
  body->SetLinearVelocity(b2Vec2(velocityX, velocityY));
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(static_cast<uint8_t>(collectKind))->fade = 1.0f;
  entity->addComponent<CollisionState>(ground);
  entity->addComponent<Bonus>()->condition = value;
}

void EntityFactory::createSoldierBody(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                      const VECTOR2& position, float width, float height, float value,
                                      int32_t collectKind, int32_t variant, int32_t slot) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "soldier", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>("time");
  addWhenMissing<extraTrackInfo>(*entity, 0, 0);
  addWhenMissing<extraSoldier>(*entity);
  addWhenMissing<extraCollider>(*entity);
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  // The body is half as wide as the drawn soldier.
  addFixture(body, centredBox(width * 0.5f, height), kPickupFriction, 0.0f, 1.0f, false,
             scene->filters().soldierFilter(variant, slot));
  addBodyComponents(*entity, body, true);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(static_cast<uint8_t>(collectKind))->fade = 1.0f;
  entity->addComponent<Bonus>()->condition = value;
}

void EntityFactory::createRock(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                               const VECTOR2& position, float width, float height, float value) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "rockrock", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  addWhenMissing<extraCollider>(*entity);
  b2Body* body = createBody(physics, b2_staticBody, position.x, position.y, out);
  addFixture(body, centredBox(width, height, 1.0f), 1.86f, 0.0f, 100.0f, false, scene->filters().filterKind1());
  addBodyComponents(*entity, body, true);
  entity->addComponent<extraShootable>();
  entity->addComponent<extraDeletable>();
  entity->addComponent<Size>(width, height);
  entity->addComponent<Bonus>()->condition = value;
}

void EntityFactory::createSpecial(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                  const VECTOR2& position, float width, float height, bool medal, bool shortCountdown) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "Special", physics);
  if (entity == nullptr) return;
  entity->addComponent<GroundInfo>(ground);
  entity->addComponent<Sound>(medal ? "medal" : "ballon");
  b2Body* body = createBody(physics, b2_staticBody, position.x, position.y, out);
  addFixture(body, centredBox(width, height), kPickupFriction, 0.0f, 0.0f, true, scene->groundFilter(ground));
  addBodyComponents(*entity, body, true);
  entity->addComponent<Size>(width, height);
  entity->addComponent<Collectable>(uint8_t{1})->fade = shortCountdown ? 0.1f : 1.0f;
  addWhenMissing<extraCollider>(*entity);
  entity->addComponent<extraDeletable>();
  entity->addComponent<SpecialItem>();
  entity->addComponent<AnimState>();
}

void EntityFactory::createBall(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                               const VECTOR2& position, float radius, int32_t groundValue, float shootValue) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "ball", physics);
  if (entity == nullptr) return;
  entity->addComponent<Sound>("bounce");
  entity->addComponent<CarInfo>();
  entity->addComponent<GroundInfo>(ground, groundValue);
  entity->addComponent<CollisionState>(ground);
  addWhenMissing<extraCollider>(*entity);
  b2BodyDef definition;
  definition.type = b2_dynamicBody;
  definition.position.Set(position.x, position.y);
  definition.userData.pointer = userDataOf(out);
  definition.awake = false;
  definition.linearDamping = 0.02f;
  b2Body* body = physics->CreateBody(&definition);
  b2CircleShape circle;
  circle.m_radius = radius;
  addFixture(body, circle, 0.55f, 0.7f, 1.0f, false, scene->groundFilter(ground));
  addBodyComponents(*entity, body, true);
  auto* shootable = entity->addComponent<extraShootable>();
  shootable->value1 = 1;
  shootable->value2 = NextRandom() % 10;
  shootable->value3 = shootValue;
  entity->addComponent<extraDeletable>();
  entity->addComponent<extraPhySleep>();
}

}  // namespace zqv
