#include "minigame/framework/ecs/component_manager.h"

#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"

namespace zqv::ecs {

ComponentManager::~ComponentManager() {
  for (ComponentPool& pool : pools) pool.deleter.reset();
  pools.clear();
}

ComponentPool& ComponentManager::poolFor(int32_t typeId) {
  if (static_cast<size_t>(typeId) >= pools.size()) pools.resize(static_cast<size_t>(typeId) + 1);
  return pools[static_cast<size_t>(typeId)];
}

void* ComponentManager::insertComponent(const util::Handle<Entity>& handle, int32_t typeId, void* component) {
  Entity* entity = handle.get();
  if (entity == nullptr) return nullptr;
  ComponentPool& pool = poolFor(typeId);
  int32_t slot = 0;
  if (!pool.freeSlots.empty()) {
    slot = pool.freeSlots.back();
    pool.freeSlots.pop_back();
    pool.slots[static_cast<size_t>(slot)] = component;
    pool.owners[static_cast<size_t>(slot)] = handle;
  } else {
    slot = static_cast<int32_t>(pool.slots.size());
    pool.slots.push_back(component);
    pool.owners.push_back(handle);
  }
  entity->setComponentIndex(typeId, slot);
  world->emit<EventComponentAdded>(world, entity, typeId);
  return component;
}

void ComponentManager::freeSlot(ComponentPool& pool, int32_t slot) {
  const auto at = static_cast<size_t>(slot);
  pool.freeSlots.push_back(slot);
  pool.owners[at].release();
  void* component = pool.slots[at];
  pool.slots[at] = nullptr;
  pool.deleter->destroy(component);
}

namespace {

int32_t slotOf(const Entity& entity, int32_t typeId) {
  if (typeId < 0 || static_cast<size_t>(typeId) >= entity.componentIndex.size()) return -1;
  return entity.componentIndex[static_cast<size_t>(typeId)];
}

}  // namespace

bool ComponentManager::removeComponent(const util::Handle<Entity>& handle, int32_t typeId) {
  Entity* entity = handle.get();
  if (entity == nullptr || typeId < 0 || static_cast<size_t>(typeId) >= pools.size()) return false;
  const int32_t slot = slotOf(*entity, typeId);
  if (slot == -1) return false;
  world->emit<EventComponentRemoved>(world, entity, typeId);
  // A handler may have removed it (or destroyed the entity) already.
  if (!handle.isAlive() || slotOf(*entity, typeId) != slot) return true;
  entity->setComponentIndex(typeId, -1);
  freeSlot(pools[static_cast<size_t>(typeId)], slot);
  return true;
}

bool ComponentManager::removeAllComponents(const util::Handle<Entity>& handle) {
  Entity* entity = handle.get();
  if (entity == nullptr) return false;
  for (size_t t = 0; t < entity->componentIndex.size(); ++t) {
    const auto typeId = static_cast<int32_t>(t);
    const int32_t slot = entity->componentIndex[t];
    if (slot == -1) continue;
    world->emit<EventComponentRemoved>(world, entity, typeId);
    if (!handle.isAlive()) return true;
    if (slotOf(*entity, typeId) != slot) continue;  // a handler removed it
    entity->componentIndex[t] = -1;
    entity->componentPtr[t] = nullptr;
    entity->mask.reset(typeId);
    freeSlot(pools[t], slot);
    if (!handle.isAlive()) return true;  // the component's removal destroyed the entity
  }
  entity->componentIndex.clear();
  entity->componentPtr.clear();
  return true;
}

void* ComponentManager::getComponent(const Entity* entity, int32_t typeId) const {
  if (entity == nullptr || typeId < 0 || static_cast<size_t>(typeId) >= pools.size()) return nullptr;
  const int32_t slot = slotOf(*entity, typeId);
  if (slot == -1) return nullptr;
  return pools[static_cast<size_t>(typeId)].slots[static_cast<size_t>(slot)];
}

}  // namespace zqv::ecs
