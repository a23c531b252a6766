// The contact callbacks of a level's Box2D world, built with the handle of
// the world's "dynamics" entity. The filter adds the game's rules to Box2D's
// own bits: a soldier switched off collides with nothing, and entities on
// depth slabs that do not overlap pass each other. The listener lists every
// pair of entities that begins to touch, gives cars their tyre friction and
// hands every solved contact on as EventPostSolve. Both turn into no-ops once
// the world entity is gone.
#pragma once

#include <box2d/b2_world_callbacks.h>

#include <memory>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

class MyContactFilter : public b2ContactFilter {
 public:
  explicit MyContactFilter(util::Handle<ecs::Entity> world) : worldEntity(std::move(world)) {}
  // A fixture whose body names no live entity collides with nothing.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

  util::Handle<ecs::Entity> worldEntity;
};

// Owned by the world's PhysicalWorld and retired with it; it keeps the
// world's filter, so both live exactly as long as the Box2D world may call
// them.
class MyContactListener : public b2ContactListener {
 public:
  explicit MyContactListener(util::Handle<ecs::Entity> world) : worldEntity(std::move(world)) {}

  void BeginContact(b2Contact* contact) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

  util::Handle<ecs::Entity> worldEntity;
  std::unique_ptr<MyContactFilter> filter;
};

}  // namespace zqv
