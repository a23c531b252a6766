#include "sound/sound_manager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "kernel/debug.h"
#include "kernel/number_util.h"
#include "kernel/random.h"
#include "kernel/thread_task.h"
#include "sound/sound_music.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

ALCdevice* Device(void* device) { return static_cast<ALCdevice*>(device); }

// With a repeated pick the number two further on, wrapping within 1..count;
// with two variants that is the pick itself, so there the other one.
int32_t PickVariant(int32_t count, int32_t last) {
  const int32_t r = NextRandom() % count;
  int32_t pick = r + 1;
  if (pick == last) pick = count == 2 ? (r + 1) % 2 + 1 : (r + 2) % count + 1;
  return pick;
}

}  // namespace

cXCriticalSection& cManSound::EffectTableLock() {
  static cXCriticalSection lock;
  return lock;
}

cManSound::cManSound(const sSoundDevice& device) {
  m_pitchFactors.fill(1.0f);
  m_volumeFactors.fill(1.0f);
  if (!OpenDevice(device)) {
    m_lastSourceIndex = -1;
    XLog(LOG_FATAL, "cManSound", "No sound device, sound is off");
    m_music = std::make_unique<cSoundMusic>(this);
    return;
  }
  ALCint mono = 0;
  alcGetIntegerv(Device(m_device), ALC_MONO_SOURCES, 1, &mono);
  alGetError();
  m_lastSourceIndex = mono > kMaxSources - 1 ? kMaxSources - 1 : (mono < 0 ? 0 : mono);
  CreateSources();
  SetListener(VECTOR3{0.0f, 0.0f, 0.0f}, VECTOR3{0.0f, 0.0f, 1.0f});
  XLog(LOG_FATAL, "cManSound", "Max Sound Source : %d", m_lastSourceIndex);
  m_music = std::make_unique<cSoundMusic>(this);
}

bool cManSound::OpenDevice(const sSoundDevice& device) {
  ALCdevice* opened = nullptr;
  const ALCint* attributes = nullptr;
  // OpenAL Soft refuses a loopback context without its rendering format.
  const ALCint loopbackFormat[] = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY,
                                   device.frequency,
                                   0};
  if (device.kind == sSoundDevice::LOOPBACK) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    m_renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || m_renderSamples == nullptr) return false;
    opened = open(nullptr);
    attributes = loopbackFormat;
  } else {
    opened = alcOpenDevice(device.kind == sSoundDevice::NAMED ? device.name.c_str() : nullptr);
  }
  if (opened == nullptr) return false;
  ALCcontext* context = alcCreateContext(opened, attributes);
  if (context == nullptr) {
    alcCloseDevice(opened);
    return false;
  }
  alcMakeContextCurrent(context);
  m_device = opened;
  m_context = context;
  return true;
}

void cManSound::CreateSources() {
  cXScopedLock guard(m_lock);
  const int32_t wanted = m_lastSourceIndex;
  for (int32_t i = 0; i <= wanted; ++i) {
    auto source = std::make_unique<cSoundSource>(this, i);
    if (source->IsBusy() == SOUND_SOURCE_UNUSABLE) {
      m_lastSourceIndex = i - 1;
      break;
    }
    m_volumeFactors[i] = 1.0f;
    m_pitchFactors[i] = 1.0f;
    source->SetVolume(source->GetVolume());
    source->SetPitch(source->GetPitch());
    m_sources[i] = std::move(source);
  }
}

cManSound::~cManSound() {
  {
    cXScopedLock guard(m_lock);
    // Queued tasks hold what they were queued for (a table's kernel): the
    // next manager must not run them.
    XThreadTask::RunList(XThreadTask::SoundQueue());
    for (auto& source : m_sources) source.reset();
  }
  m_music.reset();
  if (m_context != nullptr) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
  }
  if (m_device != nullptr) alcCloseDevice(Device(m_device));
  m_context = nullptr;
  m_device = nullptr;
  cXScopedLock table(EffectTableLock());
  m_variants.clear();
  m_effects.clear();
}

void cManSound::Update() {
  {
    cXScopedLock guard(m_lock);
    // Tasks posted meanwhile, also by these tasks, wait for the next step.
    XThreadTask::RunQueue(XThreadTask::SoundQueue());
  }
  for (int32_t i = 0; i <= m_lastSourceIndex; ++i) m_sources[i]->Update();
}

cHandle<cSFX> cManSound::GetSFX(const std::string& name) {
  if (!HasDevice()) return {};
  cXScopedLock table(EffectTableLock());
  std::string key = name;
  auto rule = m_variants.find(name);
  if (rule != m_variants.end() && rule->second.count > 0) {
    const int32_t pick = PickVariant(rule->second.count, rule->second.last);
    rule->second.last = pick;
    key += FormatInt(pick, 2, '0');
  }
  auto entry = m_effects.find(key);
  return entry != m_effects.end() ? cHandle<cSFX>(&entry->second) : cHandle<cSFX>();
}

cHandle<cSFX> cManSound::LoadSFX(const std::string& name, const std::string& path) {
  if (!HasDevice()) return {};
  {
    cHandle<cSFX> loaded = GetSFX(name);
    if (loaded.Get() != nullptr) return loaded;
  }
  // Decoding runs without the lock; loader threads load side by side.
  cSFX loader(this);
  if (!loader.Load(path)) {
    XLog(LOG_ERROR, "cManSound", "Load failed [%s]", path.c_str());
    return {};
  }
  cXScopedLock table(EffectTableLock());
  auto entry = m_effects.find(name);
  if (entry == m_effects.end()) entry = m_effects.try_emplace(name, loader).first;
  return cHandle<cSFX>(&entry->second);
}

void cManSound::ForEachEffect(const std::function<void(cSFX&)>& visit) {
  cXScopedLock table(EffectTableLock());
  for (auto& entry : m_effects) visit(entry.second);
}

std::vector<std::string> cManSound::GetEffectNames() const {
  std::vector<std::string> names;
  {
    cXScopedLock table(EffectTableLock());
    names.reserve(m_effects.size());
    for (const auto& entry : m_effects) names.push_back(entry.first);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void cManSound::EraseEffect(std::unordered_map<std::string, cSFX>::iterator entry) {
  const std::string& name = entry->first;
  if (name.size() > 2) m_variants.erase(name.substr(0, name.size() - 2));
  m_effects.erase(entry);
}

bool cManSound::UnloadSFX(cHandle<cSFX> effect) {
  if (!HasDevice()) return false;
  cXScopedLock guard(m_lock);
  // A stop may start the source's next queued effect: stopped in a later pass.
  for (cHandle<cSoundSource> source = FindSourcePlaying(effect); source.Get() != nullptr;
       source = FindSourcePlaying(effect)) {
    source->Stop();
  }
  cXScopedLock table(EffectTableLock());
  const cSFX* target = effect.Get();
  if (target == nullptr) return false;
  for (auto entry = m_effects.begin(); entry != m_effects.end(); ++entry) {
    if (&entry->second == target) {
      EraseEffect(entry);
      return true;
    }
  }
  return false;
}

bool cManSound::StopSFX(const std::string& name) {
  if (!HasDevice()) return false;
  cXScopedLock guard(m_lock);
  for (cHandle<cSoundSource> source = FindSourcePlayingName(name); source.Get() != nullptr;
       source = FindSourcePlayingName(name)) {
    source->Stop();
  }
  cXScopedLock table(EffectTableLock());
  auto entry = m_effects.find(name);
  if (entry == m_effects.end()) return false;
  EraseEffect(entry);
  return true;
}

void cManSound::UnloadAll() {
  if (!HasDevice()) return;
  cXScopedLock guard(m_lock);
  for (int32_t i = 0; i <= m_lastSourceIndex; ++i) m_sources[i]->Stop();
  for (bool stopped = true; stopped;) {
    stopped = false;
    for (int32_t i = 0; i <= m_lastSourceIndex; ++i) {
      if (m_sources[i]->GetStatus() == SOUND_SOURCE_ACTIVE) {
        m_sources[i]->Stop();
        stopped = true;
      }
    }
  }
  cXScopedLock table(EffectTableLock());
  m_effects.clear();
  m_variants.clear();
}

cHandle<cSoundSource> cManSound::GetSource(int32_t index) {
  if (!HasDevice()) return {};
  if (index < 0 || index > m_lastSourceIndex) {
    XLog(LOG_FATAL, "cManSound", "Unknow source(%d)", index);
    return {};
  }
  return cHandle<cSoundSource>(m_sources[index].get());
}

cHandle<cSoundSource> cManSound::GetFreeSource() {
  if (!HasDevice()) return {};
  cXScopedLock guard(m_lock);
  for (int32_t i = 0; i <= m_lastSourceIndex; ++i) {
    if (m_sources[i]->IsBusy() == SOUND_SOURCE_IDLE) return cHandle<cSoundSource>(m_sources[i].get());
  }
  XLog(LOG_ERROR, "cManSound", "No more free source");
  return {};
}

cHandle<cSoundSource> cManSound::FindSourcePlaying(const cHandle<cSFX>& effect) {
  const cSFX* target = effect.Get();
  if (target == nullptr) return {};
  cXScopedLock guard(m_lock);
  for (int32_t i = 0; i <= m_lastSourceIndex; ++i) {
    if (m_sources[i]->GetEffect().Get() == target) return cHandle<cSoundSource>(m_sources[i].get());
  }
  return {};
}

cHandle<cSoundSource> cManSound::FindSourcePlayingName(const std::string& name) {
  return FindSourcePlaying(GetSFX(name));
}

void cManSound::StopSource(int32_t index) {
  if (index < 0 || index > m_lastSourceIndex) return;
  m_sources[index]->Stop();
}

void cManSound::ResumeSource(int32_t index) {
  if (index < 0 || index > m_lastSourceIndex) return;
  m_sources[index]->SetPlayState(SOUND_PLAY);
}

void cManSound::PauseSource(int32_t index) {
  if (index < 0 || index > m_lastSourceIndex) return;
  m_sources[index]->SetPlayState(SOUND_PAUSE);
}

void cManSound::SetSourceVolume(int32_t index, float volume) {
  if (index < -1 || index > m_lastSourceIndex) return;
  float factor = 0.0f;
  if (volume > 0.0f) factor = volume < 1.0f ? volume : 1.0f;
  cXScopedLock guard(m_lock);
  const int32_t first = index == -1 ? 0 : index;
  const int32_t last = index == -1 ? m_lastSourceIndex : index;
  for (int32_t i = first; i <= last; ++i) {
    m_volumeFactors[i] = factor;
    m_sources[i]->SetVolume(m_sources[i]->GetVolume());
  }
}

void cManSound::SetSourcePitch(int32_t index, float pitch) {
  if (index < -1 || index > m_lastSourceIndex) return;
  cXScopedLock guard(m_lock);
  const int32_t first = index == -1 ? 0 : index;
  const int32_t last = index == -1 ? m_lastSourceIndex : index;
  for (int32_t i = first; i <= last; ++i) {
    m_pitchFactors[i] = pitch;
    m_sources[i]->SetPitch(m_sources[i]->GetPitch());
  }
}

float cManSound::GetSourceVolumeFactor(int32_t index) const {
  cXScopedLock guard(m_lock);
  return index >= 0 && index < kMaxSources ? m_volumeFactors[index] : 1.0f;
}

float cManSound::GetSourcePitchFactor(int32_t index) const {
  cXScopedLock guard(m_lock);
  return index >= 0 && index < kMaxSources ? m_pitchFactors[index] : 1.0f;
}

bool cManSound::RenderLoopback(float* interleaved, int32_t frames) {
  if (m_renderSamples == nullptr || m_device == nullptr || interleaved == nullptr || frames <= 0) return false;
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_renderSamples);
  render(Device(m_device), interleaved, frames);
  return true;
}

}  // namespace zqv
