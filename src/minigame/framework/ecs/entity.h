// A minigame entity: an identity with typed components and its own events.
// Entities belong to their world's EntityManager and are reached through
// Handle<Entity>, tested before use. Adding components needs
// component_manager.h, which defines addComponent.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/util/signal.h"
#include "util/handle.h"

namespace zqv::ecs {

class ComponentManager;
class EntityManager;

class Entity : public util::handleAble, public util::EventSet {
 public:
  Entity(EntityManager* owner, int32_t entityId);
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  // Frees the vectors, then the event set (orphaning its connections), and
  // last marks the handle cell dead.
  ~Entity() override = default;

  // Destroys this entity through its manager: do not touch it afterwards.
  void destroy();

  // Replaces a component of the same type; null when the entity is gone.
  template <class T, class... A>
  T* addComponent(A&&... args);
  bool removeComponent(int32_t typeId);

  template <class T>
  T* getComponent() const {
    const int32_t typeId = componentTypeId<T>();
    return mask.test(typeId) ? fromStored<T>(componentPtr[static_cast<size_t>(typeId)]) : nullptr;
  }
  template <class T>
  bool hasComponent() const {
    return mask.test(componentTypeId<T>());
  }
  void* getComponentByType(int32_t typeId) const;

  // The component manager's bookkeeping: slot -1 removes the type (shrinking
  // the vectors by one when it was the highest), any other slot inserts it.
  // Each sends its event on this entity.
  void setComponentIndex(int32_t typeId, int32_t slot);

  EntityManager* manager;
  ComponentManager* componentStore;
  int32_t id;
  ComponentMask mask;
  std::vector<void*> componentPtr;      // by type id; null where absent
  std::vector<int32_t> componentIndex;  // pool slot by type id; -1 where absent
  Entity* collector = nullptr;          // not owned; the game's pickup bookkeeping
};

}  // namespace zqv::ecs
