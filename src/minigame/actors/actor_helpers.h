// Helpers the actors call on the entities they hit, and their random draw.
#pragma once

#include <cstdint>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

struct extraSoldier;

// The entity's soldier component; null for a dead handle or an entity
// without one.
extraSoldier* soldierOf(const util::Handle<ecs::Entity>& entity);

// The projectile's reward into its XP component ("XP+%d: %d \n" with the
// award step's id and the new total); nothing without the component.
void awardXP(const util::Handle<ecs::Entity>& entity, int32_t awardId);

// NextRandom's next draw as 0.0000 to 0.9999.
float unitRandom();

}  // namespace zqv
