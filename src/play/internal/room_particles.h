// The play screen's two particle worlds: the room's dust (400 slots) and
// the effects (1000 slots, moved by MoveEffectParticle), both drawn with
// the dust texture as point sprites. Owned from the screen's start to its
// end; a step that finds one null skips.
#pragma once

#include <cstdint>

namespace zqv {

class cManCamera;
class cManShader;
class cManTexture;
class cParticleWorld;
class cVariableTable;
class cXClock;
struct sParticleDesc;

class cRoomParticles {
 public:
  cRoomParticles(cManTexture* textures, cManShader* shaders);
  ~cRoomParticles();
  cRoomParticles(const cRoomParticles&) = delete;
  cRoomParticles& operator=(const cRoomParticles&) = delete;

  // Deletes both worlds.
  void Free();
  // The effect particles' motion over one step of dt.
  static void MoveEffectParticle(const sParticleDesc& initial, sParticleDesc& current, float dt);
  // One dust mote at most while fewer than 140 float around the camera's
  // eye (with "options_particle" on, the dust then moves); the effect
  // particles always move. The clock's frame time.
  void UpdateDustParticles(cXClock* clock, cVariableTable* variables, cManCamera* camera);

  cParticleWorld* dustParticles = nullptr;
  cParticleWorld* effectParticles = nullptr;
};

}  // namespace zqv
