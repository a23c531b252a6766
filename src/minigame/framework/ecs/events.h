// The events of worlds, entities and systems.
#pragma once

#include <cstdint>

#include "minigame/framework/util/signal.h"

namespace zqv::ecs {

class World;
class Entity;

// On the world.
struct EventEntityCreated : util::EventStub<EventEntityCreated, void(World*, Entity*)> {
  static constexpr const char* kName = "::zqv::ecs::EventEntityCreated";
};
// On the entity, then on the world, while the world's sendEntityDestroyedEvents is set.
struct EventEntityDestroyed : util::EventStub<EventEntityDestroyed, void(World*, Entity*)> {
  static constexpr const char* kName = "::zqv::ecs::EventEntityDestroyed";
};
// On the entity, then on the world; the last argument is the type id.
struct EventComponentAdded : util::EventStub<EventComponentAdded, void(World*, Entity*, int32_t)> {
  static constexpr const char* kName = "::zqv::ecs::EventComponentAdded";
};
// On the world, then on the entity (the world only when an entity dies).
struct EventComponentRemoved : util::EventStub<EventComponentRemoved, void(World*, Entity*, int32_t)> {
  static constexpr const char* kName = "::zqv::ecs::EventComponentRemoved";
};
// On the world, with the frame time.
struct EventWorldUpdate : util::EventStub<EventWorldUpdate, void(World*, double)> {
  static constexpr const char* kName = "::zqv::ecs::EventWorldUpdate";
};
// On a system, around its update.
struct EventPreUpdate : util::EventStub<EventPreUpdate, void(World*, double)> {
  static constexpr const char* kName = "::zqv::ecs::EventPreUpdate";
};
struct EventPostUpdate : util::EventStub<EventPostUpdate, void(World*, double)> {
  static constexpr const char* kName = "::zqv::ecs::EventPostUpdate";
};

}  // namespace zqv::ecs
