#include "minigame/framework/ecs/query.h"

#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/framework/util/valid_pointer.h"

namespace zqv::ecs {

namespace {

// The pools of the manager's world; null once its managers are released.
const std::deque<ComponentPool>* poolsOf(const EntityManager* manager) {
  const ComponentManager* components = manager->world->components;
  return components != nullptr ? &components->pools : nullptr;
}

}  // namespace

Entity* WalkPosition::operator*() const {
  const auto at = static_cast<size_t>(position);
  return owners != nullptr ? (*owners)[at].get() : manager->table[at];
}

bool WalkPosition::operator==(const WalkPosition& other) const {
  if (owners != other.owners) return false;
  if (position == other.position) return true;
  const int32_t end = length();
  return position >= end && other.position >= end;
}

int32_t WalkPosition::length() const {
  return static_cast<int32_t>(owners != nullptr ? owners->size() : manager->table.size());
}

bool hasAllComponents(uint64_t required, Entity* entity) {
  return entity != nullptr && (entity->mask.bits & required) == required;
}

EntityQuery::iterator::iterator(EntityManager* manager, int32_t position, const std::vector<Predicate*>* predicates,
                                const OwnerList* owners)
    : WalkPosition{manager, position, owners}, predicates(predicates) {}

EntityQuery::iterator& EntityQuery::iterator::operator++() {
  ++position;
  seek();
  return *this;
}

void EntityQuery::iterator::seek() {
  for (; position < length(); ++position) {
    Entity* candidate = **this;
    if (candidate == nullptr) continue;
    bool passes = true;
    for (Predicate* predicate : *predicates) {
      if (!predicate->call(candidate)) {
        passes = false;
        break;
      }
    }
    if (passes) return;
  }
}

EntityQuery::EntityQuery(EntityManager* entities, util::Functor<bool(Entity*)> predicate, int32_t typeId)
    : manager(entities) {
  if (predicate.impl != nullptr) predicates.push_back(predicate.impl->clone());
  if (!util::isValidPointer(manager->world)) return;
  const std::deque<ComponentPool>* pools = poolsOf(manager);
  if (typeId == -1) return;
  if (pools == nullptr || typeId < -1 || static_cast<size_t>(typeId) >= pools->size()) {
    atEnd = true;
    return;
  }
  const OwnerList& owners = (*pools)[static_cast<size_t>(typeId)].owners;
  if (owners.size() > manager->table.size()) {
    predicates.push_back(
        new util::BinderFirst<bool (*)(uint64_t, Entity*), uint64_t>(&hasAllComponents, ComponentMask::bit(typeId)));
  } else {
    ownerList = &owners;
  }
}

EntityQuery::~EntityQuery() {
  for (Predicate* predicate : predicates) delete predicate;
}

EntityQuery::iterator EntityQuery::begin() {
  if (atEnd) return end();
  iterator first(manager, 0, &predicates, ownerList);
  first.seek();
  return first;
}

EntityQuery::iterator EntityQuery::end() {
  iterator last(manager, 0, &predicates, ownerList);
  last.position = last.length();
  return last;
}

ComponentRange::iterator::iterator(EntityManager* manager, int32_t position, const OwnerList* owners)
    : WalkPosition{manager, position, owners} {}

ComponentRange::iterator& ComponentRange::iterator::operator++() {
  ++position;
  skipEmpty();
  return *this;
}

void ComponentRange::iterator::skipEmpty() {
  while (position < length() && **this == nullptr) ++position;
}

ComponentRange::ComponentRange(EntityManager* entities, int32_t typeId) : manager(entities) {
  if (typeId == -1) return;
  const std::deque<ComponentPool>* pools = poolsOf(manager);
  if (pools == nullptr || typeId < -1 || static_cast<size_t>(typeId) >= pools->size()) {
    atEnd = true;
    return;
  }
  ownerList = &(*pools)[static_cast<size_t>(typeId)].owners;
}

ComponentRange::iterator ComponentRange::begin() {
  if (atEnd) return end();
  iterator first(manager, 0, ownerList);
  first.skipEmpty();
  return first;
}

ComponentRange::iterator ComponentRange::end() {
  iterator last(manager, 0, ownerList);
  last.position = last.length();
  return last;
}

}  // namespace zqv::ecs
