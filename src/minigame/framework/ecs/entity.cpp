#include "minigame/framework/ecs/entity.h"

#include <stdexcept>

#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"

namespace zqv::ecs {

// Type ids are handed out once per component type for the whole program
// (see component_type.h).
int32_t componentTypeCount = 0;

void throwInvalidMaskPosition() { throw std::out_of_range("invalid bitset<N> position"); }

Entity::Entity(EntityManager* owner, int32_t entityId)
    : manager(owner), componentStore(owner->world->components), id(entityId) {}

void Entity::destroy() { manager->destroyEntity(id); }

bool Entity::removeComponent(int32_t typeId) {
  return componentStore->removeComponent(util::Handle<Entity>(this), typeId);
}

void* Entity::getComponentByType(int32_t typeId) const { return componentStore->getComponent(this, typeId); }

void Entity::setComponentIndex(int32_t typeId, int32_t slot) {
  World* world = manager->world;
  const auto count = static_cast<int32_t>(componentIndex.size());
  if (slot == -1) {
    if (typeId < 0 || typeId >= count) return;
    const bool had = mask.test(typeId);
    mask.reset(typeId);
    if (typeId + 1 == count) {
      componentIndex.pop_back();
      componentPtr.pop_back();
    } else {
      componentIndex[static_cast<size_t>(typeId)] = -1;
      componentPtr[static_cast<size_t>(typeId)] = nullptr;
    }
    if (had) emit<EventComponentRemoved>(world, this, typeId);
    return;
  }
  ComponentMask::check(typeId);
  if (typeId >= count) {
    componentIndex.resize(static_cast<size_t>(typeId) + 1, -1);
    componentPtr.resize(static_cast<size_t>(typeId) + 1, nullptr);
  }
  mask.set(typeId);
  componentIndex[static_cast<size_t>(typeId)] = slot;
  componentPtr[static_cast<size_t>(typeId)] =
      componentStore->pools[static_cast<size_t>(typeId)].slots[static_cast<size_t>(slot)];
  emit<EventComponentAdded>(world, this, typeId);
}

}  // namespace zqv::ecs
