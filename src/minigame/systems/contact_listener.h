// The contact callbacks of a level's Box2D world. Built with the handle of
// the world's "dynamics" entity. So far the listener reports nothing and the
// filter applies Box2D's own group, category and mask test only; the game's
// rules by component come with the systems.
#pragma once

#include <box2d/b2_world_callbacks.h>

#include <memory>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

class MyContactFilter : public b2ContactFilter {
 public:
  explicit MyContactFilter(util::Handle<ecs::Entity> dynamics) : dynamics(std::move(dynamics)) {}
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

  util::Handle<ecs::Entity> dynamics;
};

// Owned by the world's PhysicalWorld and retired with it; it keeps the
// world's filter, so both live exactly as long as the Box2D world may call
// them.
class MyContactListener : public b2ContactListener {
 public:
  explicit MyContactListener(util::Handle<ecs::Entity> dynamics) : dynamics(std::move(dynamics)) {}

  util::Handle<ecs::Entity> dynamics;
  std::unique_ptr<MyContactFilter> filter;
};

}  // namespace zqv
