// The play screen's side of camera paths and the room camera's touch
// picking on the table's plane.
#include <cmath>
#include <string>

#include "kernel/controll.h"
#include "play/camera_path.h"
#include "play/internal/room_camera.h"
#include "play/pinball_table.h"

namespace zqv {

int32_t c_pinballtable::LoadCameraPath(const char* path) { return cRoomCamera::LoadCameraPath(camera, path); }

int32_t cRoomCamera::LoadCameraPath(cManCamera* camera, const char* path) {
  if (path != nullptr) ReadCameraPath(std::string(path) + ".dat", camera);
  return 0;
}

void cRoomCamera::PickTablePlane(float u, float v, float height, const float* inverseView, const float* projection,
                                 float* x, float* z) {
  const float* V = inverseView;
  const float nx = static_cast<float>((2.0 * u - 1.0) / static_cast<double>(projection[0]));
  const float ny = static_cast<float>((1.0 - 2.0 * v) / static_cast<double>(projection[5]));
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = nx * V[i] + ny * V[4 + i] + V[8 + i];
  const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (squared > 1e-30f) {
    const float length = std::sqrt(squared);
    for (float& component : d) component /= length;
  }
  // Parallel to the plane there is no point to give.
  if (d[1] == 0.0f) return;
  const float t = (height - V[13]) / d[1];
  *x = V[12] + t * d[0];
  *z = V[14] + t * d[2];
}

void cRoomCamera::TouchToTablePlane(cXControll* input, float* x, float* z, float height) const {
  float u = 0.0f;
  float v = 0.0f;
  if (input == nullptr || !input->GetTouchPosition(0, &u, &v)) {
    u = 0.0f;
    v = 0.0f;
  }
  PickTablePlane(u, v, height, pickInverseView, pickProjection, x, z);
}

void c_pinballtable::TouchToTablePlane(float* x, float* z, float height) {
  m_roomCamera->TouchToTablePlane(input, x, z, height);
}

}  // namespace zqv
