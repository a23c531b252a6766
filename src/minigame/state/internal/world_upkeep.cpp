// The world upkeep's distance to the nearest enemy still in play.
#include <algorithm>
#include <cmath>
#include <limits>

#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/state/ant_menu.h"

namespace zqv {

float cMenuWorldUpkeep::nearestSoldierDistance(float x, float y) const {
  float nearest = std::numeric_limits<float>::infinity();
  for (const SoldierRecord& record : menu_.soldierStep().soldiers) {
    const ecs::Entity* entity = record.actors.first.get();
    const extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
    if (soldier == nullptr || soldier->flagC == 0) continue;
    nearest = std::min(nearest, std::hypot(record.x - x, record.y - y));
  }
  return std::isinf(nearest) ? 1000.0f : nearest;
}

}  // namespace zqv
