#include "minigame/gameplay/actor_damage.h"

#include <algorithm>

#include "minigame/components/object_components.h"

namespace zqv {

void applyActorDamage(extraSoldier& soldier, float amount) {
  if (soldier.flagA != 0 || soldier.flagB != 0 || soldier.health <= 0) return;
  soldier.value1 = std::clamp(amount, -soldier.health, soldier.health);  // the last hit
  soldier.value2 = 2.0f;                                                 // the hit flash
  soldier.changeHealth(amount);
}

}  // namespace zqv
