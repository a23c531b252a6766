// A burning ball: short-lived sparks burst around the ball (in the effect's
// own space, following its matrix) and a trail of embers is laid along the
// path the ball moved since the previous frame (in world space).
//
// Per frame the owner sets the previous position to the position and the
// position to the ball's, calls Emit while the fire is on, Step with the
// frame time, and Render with the balls.
#pragma once

#include <cstdint>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cParticleWorld;
class cTexture;
struct sParticleDesc;

class cFireEffect {
 public:
  static constexpr int32_t kSparkSlots = 50;
  static constexpr int32_t kTrailSlots = 200;
  // Seconds between two bursts of sparks.
  static constexpr float kBurstInterval = 0.05f;

  // Both worlds with "texture/fire_particle" (one counted reference) and
  // "shader/pointsprite".
  cFireEffect();
  // Deletes the worlds and gives the texture back (to the clean-up when
  // nothing else holds it).
  ~cFireEffect();
  cFireEffect(const cFireEffect&) = delete;
  cFireEffect& operator=(const cFireEffect&) = delete;

  // Three sparks once the burst timer passes the interval, and embers from
  // the position back towards the previous one (two at rest).
  void Emit();
  // Advances the timer and both worlds; the matrix follows the position.
  void Step(float dt);
  // The trail at z - 1, then the sparks at z inside the effect's matrix.
  void Render(int32_t zOrder);

  static void UpdateSpark(const sParticleDesc& initial, sParticleDesc& current, float dt);
  static void UpdateTrail(const sParticleDesc& initial, sParticleDesc& current, float dt);
  // The colour of a random number: red through yellow, alpha 0.
  static uint32_t ColourFor(int32_t random);

  cParticleWorld* GetSparks() const { return m_sparks; }
  cParticleWorld* GetTrail() const { return m_trail; }
  cTexture* GetTexture() const { return m_texture; }
  float GetBurstTimer() const { return m_burstTimer; }
  const MATRIX4& GetMatrix() const { return m_matrix; }

  VECTOR3 m_position{0.0f, 0.0f, 0.0f};
  VECTOR3 m_previousPosition{0.0f, 0.0f, 0.0f};
  float m_size = 1.7f;

 private:
  cParticleWorld* m_sparks = nullptr;  // owned
  cParticleWorld* m_trail = nullptr;   // owned
  cTexture* m_texture = nullptr;       // one reference
  MATRIX4 m_matrix;
  float m_burstTimer = 0.0f;
};

}  // namespace zqv
