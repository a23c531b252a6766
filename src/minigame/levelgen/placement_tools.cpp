// The editor's hand tools.
#include "minigame/systems/editor_control_system.h"

namespace zqv {

void EditorControlSystem::flattenAllGrounds(ecs::World*, float) {}
void EditorControlSystem::roughenCurrentGround(ecs::World*) {}
void EditorControlSystem::placeFuelAtPointer(ecs::World*, const EntityHandle&) {}
void EditorControlSystem::placeFuelAtMarks(ecs::World*, const EntityHandle&) {}
void EditorControlSystem::placeFallenTrees(ecs::World*, const EntityHandle&, uint32_t, int32_t, int32_t) {}
void EditorControlSystem::placeSwings(ecs::World*, const EntityHandle&, uint32_t, int32_t, int32_t) {}
void EditorControlSystem::placeGates(ecs::World*, const EntityHandle&, uint32_t, int32_t, int32_t) {}
void EditorControlSystem::placeLogsInValley(ecs::World*, const EntityHandle&, uint32_t, int32_t, int32_t) {}

}  // namespace zqv
