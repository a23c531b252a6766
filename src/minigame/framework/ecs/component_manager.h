// The component pools of a world: one pool per type id, each with its
// deleter, its slots, the owner of each slot and its free slots (reused last
// in first out). A component's slot, and so its address, stays fixed while it
// lives; the entity caches both.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv::ecs {

class World;

class IComponentDeleter {
 public:
  virtual ~IComponentDeleter() = default;
  virtual void destroy(void* component) = 0;
};

template <class T>
class ComponentDeleter final : public IComponentDeleter {
 public:
  void destroy(void* component) override { delete fromStored<T>(component); }
};

struct ComponentPool {
  std::unique_ptr<IComponentDeleter> deleter;  // made with the type's first component
  std::vector<void*> slots;                    // null in a free slot
  std::vector<util::Handle<Entity>> owners;    // parallel to slots; empty in a free slot
  std::vector<int32_t> freeSlots;              // taken from the back
};

class ComponentManager {
 public:
  explicit ComponentManager(World* owner) : world(owner) {}
  ComponentManager(const ComponentManager&) = delete;
  ComponentManager& operator=(const ComponentManager&) = delete;
  // Deletes the deleters, then the pools. Components are not destroyed here:
  // the world destroys its entities, and with them their components, first.
  virtual ~ComponentManager();

  // Removes the entity's component of type T first (its events are sent),
  // then builds the new one. Null when the entity is gone.
  template <class T, class... A>
  T* addComponent(util::Handle<Entity> entity, A&&... args) {
    if (!entity.isAlive()) return nullptr;
    const int32_t typeId = componentTypeId<T>();
    if (entity.get()->mask.test(typeId)) {
      removeComponent(entity, typeId);
      if (!entity.isAlive()) return nullptr;  // a removal handler destroyed it
    }
    preparePool<T>();
    T* component = new T(std::forward<A>(args)...);
    insertComponent(entity, typeId, toStored(component));
    return component;
  }

  // Grows the pools to T's id and gives T's pool its deleter.
  template <class T>
  void preparePool() {
    const int32_t typeId = componentTypeId<T>();
    ComponentPool& pool = poolFor(typeId);
    if (pool.deleter == nullptr) pool.deleter = std::make_unique<ComponentDeleter<T>>();
  }

  // For a type the living entity does not have: takes a slot, tells the
  // entity, then sends EventComponentAdded on the world.
  void* insertComponent(const util::Handle<Entity>& entity, int32_t typeId, void* component);
  // Sends EventComponentRemoved on the world, then (through the entity) on
  // the entity, then destroys the component. False when there is nothing to
  // remove.
  bool removeComponent(const util::Handle<Entity>& entity, int32_t typeId);
  // Removes every component of a dying entity, lowest type id first, with
  // EventComponentRemoved on the world only.
  bool removeAllComponents(const util::Handle<Entity>& entity);
  void* getComponent(const Entity* entity, int32_t typeId) const;

  World* world;
  // A deque: pools never move when more are added, so a walk over one
  // pool's owners survives the addition of a new type.
  std::deque<ComponentPool> pools;

 private:
  // The pool of the id, growing the pools to it.
  ComponentPool& poolFor(int32_t typeId);
  // The deleter's work on one occupied slot.
  void freeSlot(ComponentPool& pool, int32_t slot);
};

template <class T, class... A>
T* Entity::addComponent(A&&... args) {
  return componentStore->addComponent<T>(util::Handle<Entity>(this), std::forward<A>(args)...);
}

}  // namespace zqv::ecs
