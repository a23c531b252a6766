#include "minigame/game_object/own_camera.h"

namespace zqv {

void OwnCamera::takeFrom(const cManCamera& camera) {
  camera.GetState(&state);
  fov = camera.GetFov();
  zNear = camera.GetNear();
  zFar = camera.GetFar();
  held = true;
}

void OwnCamera::putInto(cManCamera& camera) const {
  camera.SetState(state);
  camera.SetFov(fov);
  camera.SetNearFar(zNear, zFar);
}

ScopedOwnCamera::ScopedOwnCamera(cManCamera* camera, OwnCamera& own) : camera(camera), own(own) {
  if (camera == nullptr) return;
  outside.takeFrom(*camera);
  if (own.held) own.putInto(*camera);
}

ScopedOwnCamera::~ScopedOwnCamera() {
  if (camera == nullptr) return;
  own.takeFrom(*camera);
  outside.putInto(*camera);
}

}  // namespace zqv
