// The XP award the actors give the entities they hit, and their random
// draw.
#include "minigame/actors/actor_helpers.h"

#include <cstdio>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/component_manager.h"

namespace zqv {

void awardXP(const util::Handle<ecs::Entity>& entity, int32_t awardId) {
  ecs::Entity* target = entity.get();
  extraXP* xp = target != nullptr ? target->getComponent<extraXP>() : nullptr;
  if (xp == nullptr) return;
  if (const extraRocket* rocket = target->getComponent<extraRocket>()) xp->xp += static_cast<float>(rocket->xpReward);
  std::printf("XP+%d: %d \n", awardId, static_cast<int32_t>(xp->xp));
}

extraSoldier* soldierOf(const util::Handle<ecs::Entity>& entity) {
  ecs::Entity* alive = entity.get();
  return alive != nullptr ? alive->getComponent<extraSoldier>() : nullptr;
}

float unitRandom() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }

}  // namespace zqv
