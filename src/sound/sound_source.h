// One OpenAL source of the sound manager's fixed table: the effect it plays,
// a queue of effects to play next, its own volume and pitch, a fade, a 3D
// position and the flags that decide whether it may be handed out as free.
// Every operation takes the manager's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>

#include "math/vector.h"
#include "util/handle.h"

namespace zqv {

class cManSound;
class cSFX;

// status (GetStatus), usage (IsBusy) and play state values.
enum SOUND_SOURCE_STATE : int32_t {
  SOUND_SOURCE_IDLE = 0,      // status: nothing bound; usage: free
  SOUND_SOURCE_ACTIVE = 1,    // status: an effect is bound; usage: in use
  SOUND_SOURCE_UNUSABLE = 7,  // OpenAL gave no source
};
enum SOUND_PLAY_STATE : int32_t {
  SOUND_PLAY = 4,
  SOUND_PAUSE = 5,
  SOUND_STOP = 6,
};
// SetAccess modes; any other value is stored as the usage itself.
enum SOUND_ACCESS : int32_t {
  SOUND_ACCESS_PRIVATE = 2,  // reserved: never handed out as free
  SOUND_ACCESS_PUBLIC = 3,
};
// Fade directions and modes.
enum SOUND_FADE : int32_t {
  SOUND_FADE_IN = 0,
  SOUND_FADE_OUT = 1,
  SOUND_FADE_NONE = 2,
};

class cSoundSource : public util::handleAbleLocked {
 public:
  cSoundSource(cManSound* manager, int32_t index);
  // Drops the queue and the bound effect; the OpenAL source goes with the
  // context.
  ~cSoundSource();
  cSoundSource(const cSoundSource&) = delete;
  cSoundSource& operator=(const cSoundSource&) = delete;

  // Binds the effect and, with start, plays it. A bound effect of higher
  // priority keeps the source; equal or lower priority is interrupted.
  // Volume and pitch are reset to 1.
  void Play(const cHandle<cSFX>& effect, int32_t loop, VECTOR3 position, bool start);
  void PlayDefault(const cHandle<cSFX>& effect);
  void Queue(const cHandle<cSFX>& effect, int32_t loop);
  void ClearQueue();
  // Stops and unbinds, then plays the first queued effect.
  void Stop();
  // The sound step: end detection, then the gain or one fade step.
  void Update();
  // direction SOUND_FADE_IN or any other (out); duration in seconds of
  // step time (the step runs 60 times a second, 0.1 / duration per step).
  void Fade(int32_t direction, float duration);

  void SetVolume(float volume);  // own volume, 0..1
  float GetVolume() const;
  void SetPitch(float pitch);  // own pitch, 0.01..2
  float GetPitch() const;
  // With positional sound off the source sits at (0, 0, -0.01), still.
  void SetPosition(VECTOR3 position, VECTOR3 velocity);
  void SetDistance(float maxDistance, float referenceDistance, float rolloff);
  void SetPlayState(int32_t state);
  int32_t GetPlayState() const;
  int32_t GetStatus() const;
  int32_t IsBusy() const;
  void SetAccess(int32_t mode);
  void EnableTracking();
  void DisableTracking();
  int32_t IsTracking() const;
  // Fractions of the bound effect's duration (seconds when none is bound).
  void SetPlayPosition(float fraction);
  float GetPlayPosition() const;

  int32_t GetIndex() const { return m_index; }
  uint32_t GetALSource() const { return m_alSource; }
  cHandle<cSFX> GetEffect() const;
  size_t GetQueueLength() const;
  float GetFadeLevel() const;
  int32_t GetFadeMode() const;

 private:
  struct sQueued {
    cHandle<cSFX> effect;
    int32_t loop = 0;
  };

  void ResetFade();
  void ApplyGain();
  float Duration() const;

  uint32_t m_alSource = 0;
  cHandle<cSFX> m_effect;
  uint32_t m_buffer = 0;
  int32_t m_status = SOUND_SOURCE_IDLE;
  int32_t m_playState = SOUND_STOP;
  int32_t m_usage = SOUND_SOURCE_IDLE;
  int32_t m_reserved = 0;
  int32_t m_tracking = 0;
  int32_t m_loop = 0;
  float m_pitch = 1.0f;
  float m_volume = 1.0f;
  float m_fadeLevel = 1.0f;
  float m_fadeSpeed = 0.0f;
  float m_fadeTarget = 1.0f;
  int32_t m_fadeMode = SOUND_FADE_NONE;
  int32_t m_index = 0;
  cManSound* m_manager = nullptr;
  float m_sentGain = std::numeric_limits<float>::quiet_NaN();  // AL_GAIN as OpenAL holds it
  std::deque<sQueued> m_queue;
};

}  // namespace zqv
