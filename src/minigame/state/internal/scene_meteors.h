// The scene's falling meteors (gameplay/meteors.cpp): the ones in flight,
// the spawn timer and the big meteors of mode 6, with the clean-ups the
// level buttons run between runs.
#pragma once

#include <cstdint>
#include <vector>

#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneMeteors {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  explicit cSceneMeteors(Scene& scene) : scene_(scene) {}
  cSceneMeteors(const cSceneMeteors&) = delete;
  cSceneMeteors& operator=(const cSceneMeteors&) = delete;

  // Once a frame: meteors retired, and one spawned ahead of the player on
  // flag-32 cells at the difficulty's interval.
  void updateMeteors(float dt);
  void clearMeteors();
  // Destroys every car named "rocket".
  void removeRockets();
  // Bodies that are collectables or obstacles, then the zombies.
  void removeLevelEntities();

  double meteorTimer = 0;
  std::vector<EntityHandle> meteors;
  int32_t bigMeteors = 0;
  float meteorClock = 0;

 private:
  Scene& scene_;
};

}  // namespace zqv
