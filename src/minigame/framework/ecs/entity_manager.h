// Entity ids and the entities of one world. Ids are dense: a destroyed
// entity's id waits in freeIds and is reused last in first out.
#pragma once

#include <cstdint>
#include <vector>

#include "util/handle.h"

namespace zqv::ecs {

class Entity;
class World;

class EntityManager {
 public:
  explicit EntityManager(World* owner) : world(owner) {}
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;
  // Destroys every entity.
  virtual ~EntityManager();

  // Sends EventEntityCreated on the world; the handle is dead when a handler
  // destroyed the entity again.
  util::Handle<Entity> createEntity();
  // EventEntityDestroyed on the entity and then the world (while
  // the world's sendEntityDestroyedEvents is set), then the removal of every component,
  // then the entity is deleted. A free or unknown id does nothing.
  void destroyEntity(int32_t id);
  // An empty handle for -1 and for a free or unknown id.
  util::Handle<Entity> getEntity(int32_t id) const;
  // Destroys every entity in ascending id order; the next entity gets id 0.
  virtual void destroyAll();

  World* world;
  std::vector<Entity*> table;    // by id; null for a free id
  std::vector<int32_t> freeIds;  // freed at the back, reused from the back
};

}  // namespace zqv::ecs
