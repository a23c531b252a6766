// Camera helpers: the focus, screen and world positions, touch pan and the
// wheel zoom.
#include "minigame/state/internal/scene_camera.h"

#include <algorithm>
#include <cmath>

#include "gfx/render_device.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/view_components.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

// The visible world height and width at the target plane.
void viewExtent(const CameraView& view, float& w, float& h) {
  h = std::tan(view.fov * 0.5f * 3.1415927f / 180.0f) * (view.targetZ - view.eyeZ) * 2.0f;
  w = view.aspect * h;
}

}  // namespace

VECTOR2 screenToWorldIn(const CameraView& view, float sx, float sy) {
  float w = 0;
  float h = 0;
  viewExtent(view, w, h);
  return {w * sx - w * 0.5f + view.focus.x, h * (1.0f - sy) - h * 0.5f + view.focus.y};
}

VECTOR2 worldToScreenIn(const CameraView& view, float x, float y) {
  float w = 0;
  float h = 0;
  viewExtent(view, w, h);
  if (w == 0.0f || h == 0.0f || !std::isfinite(w) || !std::isfinite(h)) return {0.5f, 0.5f};
  return {(x - view.focus.x) / w + 0.5f, 1.0f - ((y - view.focus.y) / h + 0.5f)};
}

VECTOR2 cSceneCamera::getCameraFocusPosition() const {
  const ecs::Entity* cameraEntity = scene_.camera.get();
  if (cameraEntity == nullptr) return {0, 0};
  const Camera* state = cameraEntity->getComponent<Camera>();
  const ecs::Entity* target = state != nullptr ? state->target.get() : nullptr;
  const Position* at = (target != nullptr ? target : cameraEntity)->getComponent<Position>();
  return at != nullptr ? VECTOR2{at->x, at->y} : VECTOR2{0, 0};
}

CameraView cSceneCamera::cameraView() const {
  CameraView view;
  view.focus = getCameraFocusPosition();
  if (currentGame() == nullptr) return view;
  VECTOR3 eye{0, 0, 0};
  VECTOR3 target{0, 0, 0};
  currentGame()->getCameraEyeTarget(&eye, &target);
  view.fov = currentGame()->getCameraFov();
  view.eyeZ = eye.z;
  view.targetZ = target.z;
  const cXD3D* device = currentGame()->services.d3d;
  if (device != nullptr && device->GetHeight() > 0) {
    view.aspect = static_cast<float>(device->GetWidth()) / static_cast<float>(device->GetHeight());
  }
  return view;
}

VECTOR2 cSceneCamera::screenToWorld(float sx, float sy) const { return screenToWorldIn(cameraView(), sx, sy); }

VECTOR2 cSceneCamera::worldToScreen(float x, float y) const { return worldToScreenIn(cameraView(), x, y); }

void cSceneCamera::panPress(float x, float y) {
  pan.dragState = 1;
  pan.pressX = x;
  pan.pressY = y;
}

void cSceneCamera::panMove(float x, float y) {
  if (pan.dragState == 1 || pan.dragState == 2) {
    pan.dragState = 2;
    pan.dragX = (x - pan.pressX) * pan.dragScaleX;
    pan.dragY = (y - pan.pressY) * pan.dragScaleY;
  }
  if (std::fabs(x - pan.pressX) > 0.01f || std::fabs(y - pan.pressY) > 0.01f) pan.dragState = 2;
}

void cSceneCamera::panRelease(float x, float y) {
  if (pan.dragState == 2) {
    pan.pressX = x;
    pan.pressY = y;
    pan.panX += pan.dragX;
    pan.panY += pan.dragY;
    pan.dragX = 0;
    pan.dragY = 0;
  }
  pan.dragState = 0;
}

void cSceneCamera::resetPan() {
  pan = PanRecord();
  pan.dragScaleX = 200.0f;
  pan.dragScaleY = 100.0f;
}

VECTOR2 cSceneCamera::panOffset() const { return {-(pan.panX + pan.dragX), pan.panY + pan.dragY}; }

void cSceneCamera::setPan(float x, float y) {
  pan.dragX = 0;
  pan.dragY = 0;
  pan.panX = x;
  pan.panY = y;
}

void cSceneCamera::zoomBy(float value) {
  pan.zoom = std::clamp(pan.zoom + value * 0.01f, 0.0f, 1.0f);
  if (currentGame() != nullptr) currentGame()->cameraZoom = (pan.zoom * 15.0f + 1.0f) * 0.05f;
}

}  // namespace zqv
