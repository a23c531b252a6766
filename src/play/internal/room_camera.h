// The play screen's room camera state: the camera preview and the room
// view that aimed the camera, the camera window being edited, the mode the
// pause menu goes back to, and the matrices saved before the frame's table
// update for picking on the table's plane.
#pragma once

#include <cstdint>

namespace zqv {

class cManCamera;
class cXControll;

class cRoomCamera {
 public:
  // Appends the keys of path + ".dat" to the camera's track. Returns 0.
  static int32_t LoadCameraPath(cManCamera* camera, const char* path);
  // The point of the plane y = height under touch 0 (no touch: the screen's
  // top left) through the saved matrices; a ray parallel to the plane
  // leaves the outputs.
  void TouchToTablePlane(cXControll* input, float* x, float* z, float height) const;
  // The same from a position in screen units (0..1, top left) and an
  // inverse view and projection (row vectors).
  static void PickTablePlane(float u, float v, float height, const float* inverseView, const float* projection,
                             float* x, float* z);

  int32_t eyePositionEdited = 0;
  uint8_t cameraPreviewActive = 0;
  // A room view aimed the camera: the waiting table's camera step leaves it
  // until the menu closes, a preview starts or a game takes the camera.
  uint8_t roomViewShown = 0;
  int32_t pauseCameraMode = 0;  // the camera mode the pause menu goes back to
  // The camera's inverse view and projection before this frame's table
  // update, for picking on the screen.
  float pickInverseView[16] = {};
  float pickProjection[16] = {};
  float freeCamera[5] = {-1.0f, 180.0f, -202.0f, 145.0f, -0.5f};
};

}  // namespace zqv
