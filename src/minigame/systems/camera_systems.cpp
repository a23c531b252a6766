// The camera entity's two systems: the control step that follows the
// scene's zoom and free-camera position, and the view step that points the
// game object's camera.
#include "math/vector.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/minigame_systems.h"

namespace zqv {

void CameraControlSystem::update(ecs::World*, double) {
  if (!scene) return;
  ecs::Entity* entity = scene->camera.get();
  Camera* camera = entity != nullptr ? entity->getComponent<Camera>() : nullptr;
  if (camera == nullptr || camera->enabled == 0) return;
  camera->zoom = scene->cameraZoom();
  // A followed entity keeps its own place.
  if (camera->target.get() != nullptr) return;
  if (Position* position = entity->getComponent<Position>()) {
    const VECTOR2 at = scene->freeCameraPosition();
    position->x = at.x;
    position->y = at.y;
  }
}

void CameraSystem::update(ecs::World*, double) {
  if (!scene) return;
  ecs::Entity* entity = scene->camera.get();
  const Camera* camera = entity != nullptr ? entity->getComponent<Camera>() : nullptr;
  if (camera == nullptr || camera->enabled == 0) return;
  ecs::Entity* followed = camera->target.get();
  const Position* at = (followed != nullptr ? followed : entity)->getComponent<Position>();
  if (at == nullptr || currentGame() == nullptr) return;
  currentGame()->setCameraEyeTarget(VECTOR3{at->x, at->y, -30.0f - camera->zoom * 1500.0f},
                                    VECTOR3{at->x, at->y, 0.0f});
}

}  // namespace zqv
