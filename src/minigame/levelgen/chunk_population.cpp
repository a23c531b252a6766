// Each new track chunk filled from reproducible random streams.
#include "minigame/systems/editor_control_system.h"

namespace zqv {

void EditorControlSystem::placePowerups(ecs::World*, int32_t, int32_t, int32_t) {}
void EditorControlSystem::placeStars(ecs::World*, int32_t, int32_t, int32_t) {}
void EditorControlSystem::placeFuel(ecs::World*, int32_t, int32_t, int32_t) {}
void EditorControlSystem::placeHazards(ecs::World*, int32_t, int32_t, int32_t, int32_t) {}

}  // namespace zqv
