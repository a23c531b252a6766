// The world renderer's camera director: the frame's preparation, the
// camera shots, the particle worlds' set-up, the dust puff, the wreck
// sequence's start and the magnet arcs.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldCameraDirector {
 public:
  explicit WorldCameraDirector(jzvrender& renderer) : r(renderer) {}
  WorldCameraDirector(const WorldCameraDirector&) = delete;
  WorldCameraDirector& operator=(const WorldCameraDirector&) = delete;

  void prepareFrame();
  void updateCamera();
  void cameraShot(VECTOR3& eye, VECTOR3& target, const VECTOR3& e1, const VECTOR3& t1, const VECTOR3& e2,
                  const VECTOR3& t2, const VECTOR3& e3, const VECTOR3& t3, float blend);
  void initParticles();
  void spawnDustPuff();
  void startWreckSequence(int32_t force);
  void drawMagnetArcs();

 private:
  jzvrender& r;
};

}  // namespace zqv
