// The flying mode's per-frame step of the player's plane: the engine's
// forces and its tilt and propeller, kept in the craft's airplane1 words so
// the plane posing reads them.
#include <algorithm>

#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/gameplay/hud_actions.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/plane_engine.h"
#include "minigame/state/scene.h"

namespace zqv {

// Nothing of the track's record steers the craft; the step takes it as the
// in-game step hands it over.
void airplaneStep(airplane1& plane, float dt, const TrackRecord&) {
  Scene* scene = currentScene();
  if (scene == nullptr) return;
  const ecs::Entity* player = scene->player.get();
  const CarInfo* info = player != nullptr ? player->getComponent<CarInfo>() : nullptr;
  const size_t row = static_cast<size_t>(std::max(info != nullptr ? info->carIndex : 0, 0));
  const CarDefinition none;
  const CarDefinition& definition = row < scene->carDefinitions.size() ? scene->carDefinitions[row] : none;
  PlaneEngine engine = planeEngineOf(plane);
  engine.difficulty = ruleFrontEnd(*scene).difficulty;
  engine.update(dt, scene->player, definition, *scene);
  storePlaneEngine(engine, plane);
}

}  // namespace zqv
