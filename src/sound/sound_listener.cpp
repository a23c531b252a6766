// The OpenAL listener and the switch between positional and flat sound.
#include <AL/al.h>

#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

void cManSound::SetListener(VECTOR3 position, VECTOR3 target) {
  if (!HasDevice()) return;
  const bool positional = m_positional.load();
  if (!positional) {
    position = VECTOR3{0.0f, 0.0f, 0.0f};
    target = VECTOR3{0.0f, 0.0f, 1.0f};
  }
  // The listener faces away from its target (from the target back to it).
  const VECTOR3 facing = position.Sub(target).Normalized();
  const VECTOR3 velocity = position.Sub(m_listenerPosition);
  const ALfloat where[3] = {position.x, position.y, position.z};
  const ALfloat speed[3] = {velocity.x, velocity.y, velocity.z};
  const ALfloat orientation[6] = {facing.x, facing.y, facing.z, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_POSITION, where);
  alListenerfv(AL_VELOCITY, speed);
  alListenerfv(AL_ORIENTATION, orientation);
  m_listenerPosition = position;
  m_listenerTarget = target;

  // Tracked sources (every source with flat sound) stand just behind the
  // listener, away from the target.
  const VECTOR3 ahead = target.Sub(position).Normalized();
  const VECTOR3 behind = position.Sub(ahead.Scale(0.01f));
  for (int32_t i = 0; i <= m_lastSourceIndex; ++i) {
    cSoundSource* source = m_sources[i].get();
    if (source->IsBusy() != SOUND_SOURCE_ACTIVE) continue;
    if (source->IsTracking() != 0 || !positional) source->SetPosition(behind, VECTOR3{0.0f, 0.0f, 0.0f});
  }
}

void cManSound::SetDistanceModel(bool on) {
  if (!HasDevice() || on == m_positional.load()) return;
  m_positional.store(on);
  if (on) {
    alDistanceModel(AL_EXPONENT_DISTANCE);
  } else {
    alDistanceModel(AL_NONE);
    SetListener(VECTOR3{0.0f, 0.0f, 0.0f}, VECTOR3{0.0f, 0.0f, 1.0f});
  }
  alGetError();
}

}  // namespace zqv
