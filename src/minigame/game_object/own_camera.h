// The minigame's own camera over the kernel's one: the minigame places the
// camera for its world every frame, while the table that shows the minigame
// on its cabinet goes on with its own view. Around the minigame's frame the
// two placements swap, so neither sees the other's.
#pragma once

#include "gfx/camera_manager.h"

namespace zqv {

struct OwnCamera {
  cCameraState state;
  float fov = 0.0f;  // degrees
  float zNear = 0.0f;
  float zFar = 0.0f;
  // False until the minigame's first frame ends: it starts from the camera
  // it finds.
  bool held = false;

  void takeFrom(const cManCamera& camera);
  void putInto(cManCamera& camera) const;
};

// Brings the minigame's camera in for its lifetime, then keeps it and puts
// the one it found back. A null camera does nothing.
class ScopedOwnCamera {
 public:
  ScopedOwnCamera(cManCamera* camera, OwnCamera& own);
  ~ScopedOwnCamera();
  ScopedOwnCamera(const ScopedOwnCamera&) = delete;
  ScopedOwnCamera& operator=(const ScopedOwnCamera&) = delete;

 private:
  cManCamera* camera;
  OwnCamera& own;
  OwnCamera outside;
};

}  // namespace zqv
