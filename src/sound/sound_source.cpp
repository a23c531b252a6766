#include "sound/sound_source.h"

#include <AL/al.h>

#include <cmath>

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"

namespace zqv {

namespace {

// Logs an OpenAL error left by the call before; playing goes on.
void LogError(const char* what) {
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR) XLog(LOG_FATAL, "cSoundSource", "Error %s: 0x%x", what, static_cast<unsigned>(error));
}

void LogVectorError(const char* what, const VECTOR3& v) {
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    XLog(LOG_FATAL, "cSoundSource", "Error %s: 0x%x (%f,%f,%f)", what, static_cast<unsigned>(error),
         static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
  }
}

}  // namespace

cSoundSource::cSoundSource(cManSound* manager, int32_t index) : m_index(index), m_manager(manager) {
  cXScopedLock guard(m_manager->GetLock());
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR) {
    XLog(LOG_FATAL, "cSoundSource", "Error generating sources! %x\n", static_cast<unsigned>(error));
    m_usage = SOUND_SOURCE_UNUSABLE;
    m_status = SOUND_SOURCE_UNUSABLE;
    return;
  }
  m_alSource = source;
  m_reserved = 0;
  m_usage = SOUND_SOURCE_IDLE;
  m_status = SOUND_SOURCE_IDLE;
  ResetFade();
  SetVolume(1.0f);
  SetPitch(1.0f);
}

cSoundSource::~cSoundSource() {
  cXScopedLock guard(m_manager->GetLock());
  m_queue.clear();
  m_effect.Release();
}

void cSoundSource::ResetFade() {
  m_fadeMode = SOUND_FADE_NONE;
  m_fadeSpeed = 0.0f;
  m_fadeLevel = 1.0f;
  m_fadeTarget = 1.0f;
}

void cSoundSource::Play(const cHandle<cSFX>& effect, int32_t loop, VECTOR3 position, bool start) {
  cXScopedLock guard(m_manager->GetLock());
  // A copy: the handle may be a queue record that the stop below consumes.
  const cHandle<cSFX> next = effect;
  cSFX* sfx = next.Get();
  if (sfx == nullptr) return;
  if (m_status == SOUND_SOURCE_ACTIVE) {
    const cSFX* playing = m_effect.Get();
    if (playing != nullptr && playing->priority > sfx->priority) return;
    Stop();
    // The stop may have started the next queued effect; the new one replaces
    // it at once. OpenAL takes no buffer on a playing source, and a play
    // state left at "playing" would not start the new one.
    if (m_status == SOUND_SOURCE_ACTIVE) {
      alSourceStop(m_alSource);
      m_playState = SOUND_STOP;
    }
  }

  m_effect = next;
  const ALuint source = m_alSource;
  alGetError();
  alSourcei(source, AL_LOOPING, loop == 1 ? AL_TRUE : AL_FALSE);
  LogError("AL_LOOPING");
  alSourcei(source, AL_BUFFER, static_cast<ALint>(sfx->GetBuffer()));
  LogError("AL_BUFFER");
  alSourcef(source, AL_PITCH, 1.0f);
  LogError("AL_PITCH");
  alSourcef(source, AL_GAIN, 1.0f);
  LogError("AL_GAIN");
  m_sentGain = 1.0f;
  m_buffer = sfx->GetBuffer();

  SetPosition(sfx->hasPosition ? sfx->position : position, VECTOR3{0.0f, 0.0f, 0.0f});
  alSourcef(source, AL_MAX_DISTANCE, 0.01f);
  alSourcef(source, AL_REFERENCE_DISTANCE, sfx->distance);
  alSourcef(source, AL_ROLLOFF_FACTOR, sfx->rolloff);

  m_loop = loop;
  ResetFade();
  SetVolume(1.0f);
  SetPitch(1.0f);
  m_usage = SOUND_SOURCE_ACTIVE;
  m_status = SOUND_SOURCE_ACTIVE;
  if (start) SetPlayState(SOUND_PLAY);
  m_tracking = 0;
}

void cSoundSource::PlayDefault(const cHandle<cSFX>& effect) { Play(effect, 0, VECTOR3{0.0f, 0.0f, 0.0f}, true); }

void cSoundSource::Queue(const cHandle<cSFX>& effect, int32_t loop) {
  cXScopedLock guard(m_manager->GetLock());
  m_queue.push_back(sQueued{effect, loop});
}

void cSoundSource::ClearQueue() {
  cXScopedLock guard(m_manager->GetLock());
  m_queue.clear();
}

void cSoundSource::Stop() {
  cXScopedLock guard(m_manager->GetLock());
  if (m_status == SOUND_SOURCE_IDLE) return;
  if (m_status == SOUND_SOURCE_ACTIVE && m_playState != SOUND_STOP) {
    alSourceStop(m_alSource);
    m_playState = SOUND_STOP;
  }
  m_usage = m_reserved == 1 ? SOUND_SOURCE_ACTIVE : SOUND_SOURCE_IDLE;
  m_status = SOUND_SOURCE_IDLE;
  alSourceStop(m_alSource);
  alSourcei(m_alSource, AL_BUFFER, 0);
  m_buffer = 0;
  m_effect.Release();
  // The next queued effect; records whose effect is gone (or never was) are
  // dropped on the way, so they do not stall the rest of the queue.
  while (!m_queue.empty() && m_status == SOUND_SOURCE_IDLE) {
    // Taken out first: the play may stop and queue again.
    sQueued next = m_queue.front();
    m_queue.pop_front();
    Play(next.effect, next.loop, VECTOR3{0.0f, 0.0f, 0.0f}, true);
  }
  ResetFade();
}

void cSoundSource::Update() {
  cXScopedLock guard(m_manager->GetLock());
  if (m_status == SOUND_SOURCE_ACTIVE && m_playState == SOUND_PLAY) {
    ALint state = AL_STOPPED;
    alGetSourcei(m_alSource, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) Stop();
  }
  if (m_status != SOUND_SOURCE_ACTIVE || m_playState != SOUND_PLAY) return;
  if (m_fadeMode == SOUND_FADE_NONE) {
    SetVolume(m_volume);
    return;
  }
  if (m_fadeMode == SOUND_FADE_IN) {
    m_fadeLevel += m_fadeSpeed * 0.1f;
    if (m_fadeLevel > 1.0f) m_fadeMode = SOUND_FADE_NONE;
  } else {
    m_fadeLevel -= m_fadeSpeed * 0.1f;
    if (m_fadeLevel < 0.0f) {
      m_fadeMode = SOUND_FADE_NONE;
      Stop();
    }
  }
  SetVolume(m_fadeTarget * m_fadeLevel);
}

void cSoundSource::Fade(int32_t direction, float duration) {
  cXScopedLock guard(m_manager->GetLock());
  if (m_status == SOUND_SOURCE_IDLE) return;
  m_fadeTarget = m_volume;
  m_fadeSpeed = static_cast<float>(1.0 / static_cast<double>(duration));
  m_fadeLevel = direction != SOUND_FADE_IN ? 1.0f : 0.0f;
  m_fadeMode = direction;
}

// The step re-applies the gain 60 times a second; OpenAL recomputes a
// source's mix parameters on every property change, so an unchanged gain is
// not sent again.
void cSoundSource::ApplyGain() {
  const cSFX* sfx = m_effect.Get();
  const float effectVolume = sfx != nullptr ? sfx->GetVolume() : 1.0f;
  const float gain = m_manager->GetSourceVolumeFactor(m_index) * m_volume * effectVolume;
  if (gain == m_sentGain) return;
  alSourcef(m_alSource, AL_GAIN, gain);
  m_sentGain = gain;
}

void cSoundSource::SetVolume(float volume) {
  cXScopedLock guard(m_manager->GetLock());
  if (!(volume > 0.0f)) {
    m_volume = 0.0f;
  } else {
    m_volume = volume < 1.0f ? volume : 1.0f;
  }
  ApplyGain();
}

float cSoundSource::GetVolume() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_volume;
}

void cSoundSource::SetPitch(float pitch) {
  cXScopedLock guard(m_manager->GetLock());
  if (pitch > 2.0f) {
    m_pitch = 2.0f;
  } else if (!(pitch >= 0.01f)) {
    m_pitch = 0.01f;
  } else {
    m_pitch = pitch;
  }
  float sent = m_manager->GetSourcePitchFactor(m_index) * m_pitch;
  if (!(sent > 0.0f)) sent = 0.0f;
  if (sent > 2.0f) sent = 2.0f;
  alSourcef(m_alSource, AL_PITCH, sent);
}

float cSoundSource::GetPitch() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_pitch;
}

void cSoundSource::SetPosition(VECTOR3 position, VECTOR3 velocity) {
  cXScopedLock guard(m_manager->GetLock());
  if (!m_manager->IsPositional()) {
    position = VECTOR3{0.0f, 0.0f, -0.01f};
    velocity = VECTOR3{0.0f, 0.0f, 0.0f};
  }
  const ALfloat where[3] = {position.x, position.y, position.z};
  const ALfloat speed[3] = {velocity.x, velocity.y, velocity.z};
  alGetError();
  alSourcefv(m_alSource, AL_POSITION, where);
  LogVectorError("AL_POSITION", position);
  alSourcefv(m_alSource, AL_VELOCITY, speed);
  LogVectorError("AL_VELOCITY", velocity);
}

void cSoundSource::SetDistance(float maxDistance, float referenceDistance, float rolloff) {
  cXScopedLock guard(m_manager->GetLock());
  alSourcef(m_alSource, AL_MAX_DISTANCE, maxDistance > 0.0f ? maxDistance : 0.01f);
  alSourcef(m_alSource, AL_REFERENCE_DISTANCE, referenceDistance);
  alSourcef(m_alSource, AL_ROLLOFF_FACTOR, rolloff);
}

void cSoundSource::SetPlayState(int32_t state) {
  cXScopedLock guard(m_manager->GetLock());
  if (m_status != SOUND_SOURCE_ACTIVE) return;
  if (state == SOUND_PLAY) {
    if (m_playState != SOUND_PLAY) alSourcePlay(m_alSource);
  } else if (state == SOUND_PAUSE) {
    alSourcePause(m_alSource);
  } else if (state == SOUND_STOP) {
    if (m_playState != SOUND_STOP) alSourceStop(m_alSource);
  }
  m_playState = state;
}

int32_t cSoundSource::GetPlayState() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_playState;
}

int32_t cSoundSource::GetStatus() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_status;
}

int32_t cSoundSource::IsBusy() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_usage;
}

void cSoundSource::SetAccess(int32_t mode) {
  cXScopedLock guard(m_manager->GetLock());
  m_usage = mode;
  if (mode == SOUND_ACCESS_PRIVATE) {
    m_reserved = 1;
    m_usage = SOUND_SOURCE_ACTIVE;
  } else if (mode == SOUND_ACCESS_PUBLIC) {
    m_reserved = 0;
    m_usage = SOUND_SOURCE_IDLE;
  } else if (m_reserved == 1) {
    m_usage = SOUND_SOURCE_ACTIVE;
  }
}

void cSoundSource::EnableTracking() {
  cXScopedLock guard(m_manager->GetLock());
  m_tracking = 1;
}

void cSoundSource::DisableTracking() {
  cXScopedLock guard(m_manager->GetLock());
  m_tracking = 0;
}

int32_t cSoundSource::IsTracking() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_tracking;
}

float cSoundSource::Duration() const {
  const cSFX* sfx = m_effect.Get();
  return sfx != nullptr ? sfx->GetDuration() : 0.0f;
}

void cSoundSource::SetPlayPosition(float fraction) {
  cXScopedLock guard(m_manager->GetLock());
  if (!(fraction >= 0.0f) || fraction >= 1.0f) fraction = 0.0f;
  const bool bound = m_effect.Get() != nullptr;
  alSourcef(m_alSource, AL_SEC_OFFSET, bound ? fraction * Duration() : fraction);
}

float cSoundSource::GetPlayPosition() const {
  cXScopedLock guard(m_manager->GetLock());
  ALfloat seconds = 0.0f;
  alGetSourcef(m_alSource, AL_SEC_OFFSET, &seconds);
  const float duration = Duration();
  return m_effect.Get() != nullptr && duration > 0.0f ? seconds / duration : seconds;
}

cHandle<cSFX> cSoundSource::GetEffect() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_effect;
}

size_t cSoundSource::GetQueueLength() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_queue.size();
}

float cSoundSource::GetFadeLevel() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_fadeLevel;
}

int32_t cSoundSource::GetFadeMode() const {
  cXScopedLock guard(m_manager->GetLock());
  return m_fadeMode;
}

}  // namespace zqv
