// The entity pairs of a world's touching contacts, shared by the contact
// listener and the dynamics stepper: the lower entity id first, and for a
// piece of a compound object also the pair with its owner in its place.
#pragma once

#include <cstdint>
#include <vector>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

using EntityPair = util::HandlePair<ecs::Entity>;

// -1 for a dead handle.
int32_t entityIdOf(const util::Handle<ecs::Entity>& handle);
// Swapped only when b's id is lower.
EntityPair orderedPair(const util::Handle<ecs::Entity>& a, const util::Handle<ecs::Entity>& b);
// When a or b is a piece whose owner lives, the pair with the owners in the
// pieces' places.
void appendOwnerPair(std::vector<EntityPair>& pairs, const util::Handle<ecs::Entity>& a,
                     const util::Handle<ecs::Entity>& b);

}  // namespace zqv
