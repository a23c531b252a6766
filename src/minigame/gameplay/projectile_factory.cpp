// The factory's creators of the flying things: projectiles, golf balls and
// gun bullets.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/factory/body_building.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

using factory_detail::addBodyComponents;
using factory_detail::addFixture;
using factory_detail::createBody;

template <class T, class... A>
T* addProjectilePart(ecs::Entity& entity, A&&... args) {
  T* found = entity.getComponent<T>();
  return found != nullptr ? found : entity.addComponent<T>(std::forward<A>(args)...);
}

// Bodies flying with a velocity are awake; the rest sleep as Box2D left them.
void launch(b2Body* body, const VECTOR2& velocity, float angularVelocity) {
  body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
  body->SetAngularVelocity(angularVelocity);
  if (velocity.x != 0 || velocity.y != 0) body->SetAwake(true);
}

// A meteor's or a gun bullet's track bullet: on its ground and track, with
// a collider and collision state, a fast dynamic body of the one shape and
// mass launched with the velocity, and the bonus and collectable parts.
struct TrackBullet {
  const b2Shape& shape;
  b2Filter filter;
  float mass;
  VECTOR2 velocity;
  float angularVelocity;
  int32_t collectKind;
  float fade;  // the collectable's fade
};

void buildTrackBullet(ecs::Entity& entity, b2World* physics, const EntityHandle& out, const EntityHandle& ground,
                      const VECTOR2& position, int32_t track, const TrackBullet& bullet) {
  entity.addComponent<GroundInfo>(ground);
  entity.addComponent<CarInfo>();
  addProjectilePart<extraTrackInfo>(entity, 0, track);
  addProjectilePart<extraCollider>(entity);
  entity.addComponent<CollisionState>(ground);
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  body->SetBullet(true);
  addFixture(body, bullet.shape, 0.86f, 0.0f, 1.0f, false, bullet.filter);
  setBodyMass(body, bullet.mass);
  addBodyComponents(entity, body, true);
  launch(body, bullet.velocity, bullet.angularVelocity);
  entity.addComponent<Bonus>()->condition = -0.1f;
  entity.addComponent<Collectable>(static_cast<uint8_t>(bullet.collectKind))->fade = bullet.fade;
}

}  // namespace

void EntityFactory::createProjectile(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                     const VECTOR2& position, const VECTOR2& velocity, float angularVelocity,
                                     float halfSize, int32_t track, int32_t side, int32_t collectKind) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "projectile", physics);
  if (entity == nullptr) return;
  entity->addComponent<Sound>("meteor");
  entity->addComponent<extraInfo>()->scale = 2.0f * static_cast<float>(NextRandom() % 1000) / 1000.0f + 1.0f;
  b2PolygonShape box;
  const b2Vec2 corners[4] = {
      {-halfSize, -halfSize}, {-halfSize, halfSize}, {halfSize, halfSize}, {halfSize, -halfSize}};
  box.Set(corners, 4);
  const b2Filter filter = side == 1 ? scene->filters().filterKind81() : scene->filters().filterKind8();
  buildTrackBullet(*entity, physics, out, ground, position, track,
                   {box, filter, 50.0f, velocity, angularVelocity, collectKind, collectKind != 0 ? 0.5f : 0.0f});
}

void EntityFactory::createGolfBall(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                   const VECTOR2& position, const VECTOR2& velocity, float angularVelocity,
                                   float radius, int32_t track, int32_t side) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "projectile", physics);
  if (entity == nullptr) return;
  entity->addComponent<Sound>("golfball");
  entity->addComponent<CarInfo>();
  entity->addComponent<CollisionState>(ground);
  entity->addComponent<extraPhySleep>();
  addProjectilePart<extraTrackInfo>(*entity, 1, track)->extra = -1;
  b2Body* body = createBody(physics, b2_dynamicBody, position.x, position.y, out);
  b2CircleShape ball;
  ball.m_radius = radius;
  addFixture(body, ball, 0.95f, 0.17f, 1.0f, false,
             side == 1 ? scene->filters().filterKind81() : scene->filters().filterKind8());
  setBodyMass(body, 2.0f);
  body->SetLinearDamping(0.02f);
  addBodyComponents(*entity, body, true);
  launch(body, velocity, angularVelocity);
}

void EntityFactory::createGunBullet(EntityHandle& out, EntityHandle physicalWorld, EntityHandle ground,
                                    const VECTOR2& start, const VECTOR2& target, const VECTOR2& velocity, int32_t track,
                                    int32_t collectKind) {
  b2World* physics = nullptr;
  ecs::Entity* entity = beginEntity(out, physicalWorld, "gunbullet", physics);
  if (entity == nullptr) return;
  // The edge spans the firing distance from the body origin.
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(target.x - start.x, target.y - start.y));
  const b2Filter filter = track != 0 ? scene->filters().filterKind81() : scene->filters().filterKind8();
  buildTrackBullet(*entity, physics, out, ground, start, track,
                   {edge, filter, 20.0f, velocity, 0.0f, collectKind, 0.0f});
  entity->addComponent<extraGun>();
}

void Scene::spawnGunBullet(EntityHandle& out, const VECTOR2& start, const VECTOR2& target, const VECTOR2& velocity,
                           int32_t track, int32_t collectKind) {
  EntityFactory factory(this, world);
  factory.createGunBullet(out, worldOf(player), getGroundOf(player), start, target, velocity, track, collectKind);
}

}  // namespace zqv
