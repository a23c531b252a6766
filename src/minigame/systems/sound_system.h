// The minigame's sound system: engine loops and entity sounds of a world.
// So far only the stop the game object asks for.
#pragma once

#include "minigame/systems/system_stub.h"

namespace zqv {

namespace ecs {
class World;
}

class SoundSystem : public SystemStub {
 public:
  SoundSystem() = default;

  // Stops the engine and entity sounds of the world.
  void stopWorldSounds(ecs::World* world);
};

}  // namespace zqv
