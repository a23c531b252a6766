#include "minigame/systems/editor_control_system.h"

namespace zqv {

void EditorControlSystem::generateObjects(ecs::World*, int32_t, float, float) {}

void EditorControlSystem::generateTrack(ecs::World*, int32_t, int32_t, float, int32_t, int32_t&) {}

}  // namespace zqv
