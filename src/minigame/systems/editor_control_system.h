// The level editor's system: object and track generators that place a
// level's pickups and obstacles. So far its generators place nothing; the
// scene reaches them through its editor forwarders.
#pragma once

#include <cstdint>

#include "minigame/systems/system_stub.h"

namespace zqv {

namespace ecs {
class World;
}

class EditorControlSystem : public SystemStub {
 public:
  EditorControlSystem() = default;

  // The level's objects from a seed, a segment count and a track factor.
  void generateObjects(ecs::World* world, int32_t seed, float segments, float factor);
  // The track of the current level; `result` receives the generator's
  // answer (left alone so far).
  void generateTrack(ecs::World* world, int32_t seed, int32_t segments, float factor, int32_t length, int32_t& result);
};

}  // namespace zqv
