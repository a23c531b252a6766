#include "minigame/framework/ecs/entity_manager.h"

#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"

namespace zqv::ecs {

EntityManager::~EntityManager() { destroyAll(); }

util::Handle<Entity> EntityManager::createEntity() {
  int32_t id = 0;
  if (!freeIds.empty()) {
    id = freeIds.back();
    freeIds.pop_back();
  } else {
    id = static_cast<int32_t>(table.size());
    table.push_back(nullptr);
  }
  auto* entity = new Entity(this, id);
  table[static_cast<size_t>(id)] = entity;
  // Taken before the event: a handler may destroy the entity again.
  util::Handle<Entity> handle(entity);
  world->emit<EventEntityCreated>(world, entity);
  return handle;
}

util::Handle<Entity> EntityManager::getEntity(int32_t id) const {
  // An id past the table reads as a free one (a stale id after destroyAll).
  if (id < 0 || static_cast<size_t>(id) >= table.size()) return {};
  return util::Handle<Entity>(table[static_cast<size_t>(id)]);
}

void EntityManager::destroyEntity(int32_t id) {
  util::Handle<Entity> handle = getEntity(id);
  Entity* entity = handle.get();
  if (entity == nullptr) return;
  if (world->sendEntityDestroyedEvents) {
    entity->emit<EventEntityDestroyed>(world, entity);
    if (handle.isAlive()) world->emit<EventEntityDestroyed>(world, entity);
    if (!handle.isAlive()) return;  // a handler destroyed it already
  }
  if (!entity->componentIndex.empty()) {
    entity->componentStore->removeAllComponents(handle);
    if (!handle.isAlive()) return;
  }
  delete entity;
  table[static_cast<size_t>(id)] = nullptr;
  freeIds.push_back(id);
}

void EntityManager::destroyAll() {
  // Again until none is left: a destruction handler may create entities.
  for (bool destroyed = true; destroyed;) {
    destroyed = false;
    for (size_t id = 0; id < table.size(); ++id) {
      if (table[id] == nullptr) continue;
      destroyEntity(static_cast<int32_t>(id));
      destroyed = true;
    }
  }
  freeIds.clear();
  table.clear();
}

}  // namespace zqv::ecs
