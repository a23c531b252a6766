#include "sound/sound_effect.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/locks.h"

namespace zqv {

namespace {

// Mono or stereo; none for other channel counts (their frames would play as
// noise at the wrong speed) or for bit depths OpenAL cannot take.
ALenum BufferFormat(int32_t bits, int32_t channels) {
  if (channels != 1 && channels != 2) return 0;
  const bool mono = channels == 1;
  switch (bits) {
    case 8: return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    case 16: return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    case 32: return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    default: return 0;
  }
}

}  // namespace

cXCriticalSection& SoundBufferLock() {
  static cXCriticalSection lock;
  return lock;
}

cSFX::cSFX(cManSound* manager) : m_manager(manager) {}

cSFX::cSFX(const cSFX& other)
    : util::handleAbleLocked(other),
      distance(other.distance),
      rolloff(other.rolloff),
      hasPosition(other.hasPosition),
      position(other.position),
      priority(other.priority),
      channel(other.channel),
      overwrite(other.overwrite),
      padAudio(other.padAudio),
      m_manager(other.m_manager),
      m_samples(other.m_samples),
      m_size(other.m_size),
      m_frequency(other.m_frequency),
      m_bits(other.m_bits),
      m_channels(other.m_channels),
      m_volume(other.m_volume.load(std::memory_order_relaxed)) {
  // A failed upload leaves the copy without a usable buffer, unreported.
  if (!m_samples.empty()) MakeBuffer();
}

cSFX::~cSFX() {
  if (m_buffer != kNoBuffer) {
    cXScopedLock guard(SoundBufferLock());
    ALuint buffer = m_buffer;
    alDeleteBuffers(1, &buffer);
  }
}

bool cSFX::Load(const std::string& path) {
  if (FileExists(path + ".ogg")) {
    std::vector<int16_t> decoded;
    int32_t frequency = 0;
    int32_t channels = 0;
    if (!openOgg(path + ".ogg", decoded, frequency, channels)) return false;
    if (channels != 1 && channels != 2) {
      XLog(LOG_ERROR, "cSFX", "Unplayable channel count %d [%s.ogg]", static_cast<int>(channels), path.c_str());
      return false;
    }
    m_samples.resize(decoded.size() * sizeof(int16_t));
    std::memcpy(m_samples.data(), decoded.data(), m_samples.size());
    m_frequency = frequency;
    m_channels = channels;
    m_bits = 16;
  } else if (FileExists(path + ".wav")) {
    sWAVFormat format;
    m_samples = openWAV(path + ".wav", format);
    m_frequency = static_cast<int32_t>(format.sampleRate);
    m_channels = format.channels;
    m_bits = format.bitsPerSample;
  } else {
    return false;
  }
  if (m_samples.empty()) return false;
  m_size = static_cast<int32_t>(m_samples.size());
  return MakeBuffer();
}

bool cSFX::MakeBuffer() {
  cXScopedLock guard(SoundBufferLock());
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  m_buffer = buffer;
  const ALenum format = BufferFormat(m_bits, m_channels);
  if (format == 0) return false;
  alBufferData(buffer, format, m_samples.data(), m_size, m_frequency);
  return alGetError() == AL_NO_ERROR;
}

float cSFX::GetDuration() const {
  const float perSecond = static_cast<float>((m_bits / 8) * m_frequency * m_channels);
  return perSecond > 0.0f ? static_cast<float>(m_size) / perSecond : 0.0f;
}

void cSFX::SetVolume(float volume) {
  const float clamped = !(volume > 0.0f) ? 0.0f : (volume < 1.0f ? volume : 1.0f);
  m_volume.store(clamped, std::memory_order_relaxed);
}

}  // namespace zqv
