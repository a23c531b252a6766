// Walks over the entities that hold a component: the owner list of that
// type's pool or the whole entity table, whichever is shorter (a tie walks
// the owners), with a list of predicates. Iterators read the walked vector
// afresh at every step, so entities destroyed during a walk are skipped and
// ones added behind the position are visited. Collect entities to destroy and
// destroy them after the walk.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/framework/util/functor.h"
#include "util/handle.h"

namespace zqv::ecs {

class Entity;
class EntityManager;

// False for a null entity; otherwise whether the entity has every type of
// the required set (bit t for type id t).
bool hasAllComponents(uint64_t required, Entity* entity);

using OwnerList = std::vector<util::Handle<Entity>>;

// A place in a walked vector: a pool's owners, or the entity table when
// owners is null. The vector is read afresh at every step.
struct WalkPosition {
  // The entity there; null for a free slot, a dead owner or a free id.
  Entity* operator*() const;
  // Equal positions over the same vector; every position at or past the
  // vector's current end counts as its end.
  bool operator==(const WalkPosition& other) const;
  int32_t length() const;

  EntityManager* manager;
  int32_t position;
  const OwnerList* owners;
};

class EntityQuery {
 public:
  using Predicate = util::FunctorImpl<bool(Entity*)>;

  class iterator : public WalkPosition {
   public:
    iterator(EntityManager* manager, int32_t position, const std::vector<Predicate*>* predicates,
             const OwnerList* owners);

    iterator& operator++();
    // Moves to the first candidate at or after the position that is alive
    // and passes every predicate (stopping at the first that refuses).
    void seek();

    const std::vector<Predicate*>* predicates;
  };

  // typeId -1 walks every entity; an id beyond the pools walks nothing.
  EntityQuery(EntityManager* entities, util::Functor<bool(Entity*)> predicate, int32_t typeId);
  EntityQuery(const EntityQuery&) = delete;
  EntityQuery& operator=(const EntityQuery&) = delete;
  ~EntityQuery();

  iterator begin();
  iterator end();

  EntityManager* manager;
  std::vector<Predicate*> predicates;  // owned clones
  const OwnerList* ownerList = nullptr;
  bool atEnd = false;
};

// The owners of one pool (or every entity for -1), without predicates.
class ComponentRange {
 public:
  class iterator : public WalkPosition {
   public:
    iterator(EntityManager* manager, int32_t position, const OwnerList* owners);

    iterator& operator++();
    // Skips free slots, dead owners and free ids.
    void skipEmpty();
  };

  ComponentRange(EntityManager* entities, int32_t typeId);

  iterator begin();
  iterator end();

  EntityManager* manager;
  const OwnerList* ownerList = nullptr;
  bool atEnd = false;
};

}  // namespace zqv::ecs
