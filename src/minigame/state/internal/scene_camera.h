// The scene's camera (scene_camera.cpp beside it): the focus, screen and world
// positions at the focus plane, the touch pan and the wheel zoom. It keeps
// the pan record; the camera entity is the scene's.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv {

class Scene;

// Touch panning and wheel zoom of the camera.
struct PanRecord {
  int32_t dragState = 0;  // 0 idle, 1 pressed, 2 dragging
  float pressX = 0;
  float pressY = 0;
  float dragScaleX = 0;  // world units per screen fraction
  float dragScaleY = 0;
  float dragX = 0;
  float dragY = 0;
  float panX = 0;
  float panY = 0;
  float zoom = 0;  // 0..1
};

// What the screen shows of the world: the focus, the camera's vertical
// field of view in degrees, the eye and target depths and the screen's
// width over its height.
struct CameraView {
  VECTOR2 focus{0, 0};
  float fov = 0;
  float eyeZ = 0;
  float targetZ = 0;
  float aspect = 1;
};
// Screen fractions (y down) to the world at the target plane, and back; a
// view of no height maps everything to the focus and back to the centre.
VECTOR2 screenToWorldIn(const CameraView& view, float sx, float sy);
VECTOR2 worldToScreenIn(const CameraView& view, float x, float y);

class cSceneCamera {
 public:
  explicit cSceneCamera(const Scene& scene) : scene_(scene) {}
  cSceneCamera(const cSceneCamera&) = delete;
  cSceneCamera& operator=(const cSceneCamera&) = delete;

  // The set-up's pan: no drag, no zoom, 200 by 100 world units a screen.
  void resetPan();
  // The position of the camera's target, or of the camera without one.
  VECTOR2 getCameraFocusPosition() const;
  // Screen fractions (y down) to world and back, at the focus plane.
  VECTOR2 screenToWorld(float sx, float sy) const;
  VECTOR2 worldToScreen(float x, float y) const;
  void panPress(float x, float y);
  void panMove(float x, float y);
  void panRelease(float x, float y);
  VECTOR2 panOffset() const;
  void setPan(float x, float y);
  // The wheel zoom, and with it the game object's camera zoom factor.
  void zoomBy(float value);

  PanRecord pan;

 private:
  CameraView cameraView() const;

  const Scene& scene_;
};

}  // namespace zqv
