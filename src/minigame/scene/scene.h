// The state of one minigame: the level being played and, as the scene grows,
// its worlds, grounds, cars and run record. Held by counted pointers; the
// game object publishes the current one in g_scene.
#pragma once

#include <string>

#include "minigame/framework/util/signal.h"
#include "util/ref_count.h"

namespace zqv {

class Scene : public util::EventSet, public util::refCounted<1> {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() override = default;

  std::string levelGroup;  // key of the game object's level groups
};

// The current scene, process-wide: every minigame part reaches it here.
extern Scene* g_scene;

}  // namespace zqv
