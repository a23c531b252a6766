// The minigame's engine sound: every vehicle with an EngineSound runs two
// looped layers on the sound manager's sources 5 ("high", following the
// engine) and 6 ("idle", fading as the engine speeds up). Every vehicle
// shares the two sources, so the later one in entity order sets them.
#pragma once

#include <cstdint>

#include "minigame/systems/system_stub.h"

namespace zqv {

class cManSound;
struct EngineSound;

namespace ecs {
class World;
}

class SoundSystem : public SystemStub {
 public:
  static constexpr int32_t kFirstSource = 5;  // layer 0; layer 1 is the next
  static constexpr float kRange = 20.0f;      // silent beyond this distance from the listener

  SoundSystem() = default;

  // Starts, sets and stops each vehicle's layers from its engine, its fuel,
  // its distance to the camera's focus and the scene's pause and end.
  void update(ecs::World* world, double dt) override;

  // Starts the layer (modulo 2) when it is idle, then sets its volume and
  // pitch; a missing source or sound leaves it idle until the next try.
  void setLayer(EngineSound& sound, int32_t layer, float pitch, int32_t loop, float volume);
  // Stops both started layers and marks them idle.
  void stopEngineSound(EngineSound& sound);
  // stopEngineSound for every vehicle of the world.
  void stopAll(ecs::World* world);
  // The game object's name for stopAll.
  void stopWorldSounds(ecs::World* world) { stopAll(world); }
  // Stops that source of the sound manager; nothing for -1.
  void stopSource(int32_t index);

 private:
  // What a started layer's release callback runs.
  void releaseVoice(int32_t& index) { stopSource(index); }
  static cManSound* soundManager();
};

}  // namespace zqv
