#include "minigame/factory/touching_pairs.h"

#include "minigame/components/physics_components.h"

namespace zqv {

namespace {

util::Handle<ecs::Entity> ownerOf(const util::Handle<ecs::Entity>& handle) {
  const ecs::Entity* entity = handle.get();
  const Obstackle* piece = entity != nullptr ? entity->getComponent<Obstackle>() : nullptr;
  if (piece == nullptr || piece->owner.get() == nullptr) return {};
  return piece->owner;
}

}  // namespace

int32_t entityIdOf(const util::Handle<ecs::Entity>& handle) {
  const ecs::Entity* entity = handle.get();
  return entity != nullptr ? entity->id : -1;
}

EntityPair orderedPair(const util::Handle<ecs::Entity>& a, const util::Handle<ecs::Entity>& b) {
  if (entityIdOf(b) < entityIdOf(a)) return {b, a};
  return {a, b};
}

void appendOwnerPair(std::vector<EntityPair>& pairs, const util::Handle<ecs::Entity>& a,
                     const util::Handle<ecs::Entity>& b) {
  const util::Handle<ecs::Entity> ownerA = ownerOf(a);
  const util::Handle<ecs::Entity> ownerB = ownerOf(b);
  if (ownerA.get() == nullptr && ownerB.get() == nullptr) return;
  pairs.push_back(orderedPair(ownerA.get() != nullptr ? ownerA : a, ownerB.get() != nullptr ? ownerB : b));
}

}  // namespace zqv
