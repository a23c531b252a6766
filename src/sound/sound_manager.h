// The sound manager, a kernel component (CXKERNEL_FLAG_SOUND): the OpenAL
// device and context, the fixed table of sources, the table of loaded
// effects with their numbered variants, the music player, the listener, the
// sound definitions files and the 60 Hz sound step.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"
#include "sound/sound_effect.h"
#include "util/handle.h"

namespace tinyxml2 {
class XMLElement;
}

namespace zqv {

class cSoundMusic;
class cSoundSource;
class cThreadPool;

// The device the manager opens. The game opens the default one; tests name
// one (a name that does not exist gives the no-device manager) or render
// through a loopback device.
struct sSoundDevice {
  enum Kind : int32_t { DEFAULT, NAMED, LOOPBACK };
  Kind kind = DEFAULT;
  std::string name;           // NAMED
  int32_t frequency = 44100;  // LOOPBACK: stereo float32 at this rate
};

class cManSound {
 public:
  static constexpr int32_t kMaxSources = 32;  // indices 0 to 31

  explicit cManSound(const sSoundDevice& device = {});
  ~cManSound();
  cManSound(const cManSound&) = delete;
  cManSound& operator=(const cManSound&) = delete;

  // The sound step: the queued sound tasks under the manager lock, then
  // every source's step.
  void Update();

  // The loaded effect of that name, or the file loaded and stored under it.
  cHandle<cSFX> LoadSFX(const std::string& name, const std::string& path);
  // A base name with numbered variants picks one of them at random.
  cHandle<cSFX> GetSFX(const std::string& name);
  // The names of every stored effect, sorted, copied under the effect-table
  // lock (loaders insert meanwhile).
  std::vector<std::string> GetEffectNames() const;
  // Both stop every source holding the effect and remove it; false when it is
  // not stored.
  // Visits every stored effect under the effect-table lock (the in-game
  // volume options set their volumes this way).
  void ForEachEffect(const std::function<void(cSFX&)>& visit);
  bool UnloadSFX(cHandle<cSFX> effect);
  bool StopSFX(const std::string& name);
  void UnloadAll();

  cHandle<cSoundSource> GetSource(int32_t index);
  // Never a reserved source, never one that holds an effect.
  cHandle<cSoundSource> GetFreeSource();
  cHandle<cSoundSource> FindSourcePlaying(const cHandle<cSFX>& effect);
  cHandle<cSoundSource> FindSourcePlayingName(const std::string& name);
  void StopSource(int32_t index);
  void ResumeSource(int32_t index);
  void PauseSource(int32_t index);
  // Index -1 sets every source. The volume factor is clamped to 0..1.
  void SetSourceVolume(int32_t index, float volume);
  void SetSourcePitch(int32_t index, float pitch);
  float GetSourceVolumeFactor(int32_t index) const;
  float GetSourcePitchFactor(int32_t index) const;
  // The music source index less one: screens that stop "all effects" walk
  // the indices below it, which leaves the last effect source and the music
  // source alone.
  int32_t GetEffectSourceCount() const { return m_lastSourceIndex - 1; }
  int32_t GetMusicSourceIndex() const { return m_lastSourceIndex; }
  cSoundMusic* GetMusic() const { return m_music.get(); }

  // The listener at the camera; with positional sound off at the origin.
  void SetListener(VECTOR3 position, VECTOR3 target);
  // Positional (exponent distance) sound on, or flat sound off.
  void SetDistanceModel(bool on);
  bool IsPositional() const { return m_positional.load(); }
  VECTOR3 GetListenerPosition() const { return m_listenerPosition; }
  VECTOR3 GetListenerTarget() const { return m_listenerTarget; }

  // Reads folder + name + "_sound.xml" ("./" counts as no folder) and loads
  // its effects on two workers; returns when all are loaded.
  void LoadSoundXml(const std::string& folder, const std::string& name);
  // One element with the current settings; the load jobs of a "sound"
  // element go to the pool (run here when it is null). False only for a
  // "private" or "public" element without an integer "channel".
  bool ParseSoundXml(const tinyxml2::XMLElement* element, cThreadPool* pool);

  // False when no device opened: every operation then does nothing.
  bool HasDevice() const { return m_context != nullptr; }
  // Loopback devices only: mixes the next frames as interleaved stereo floats.
  bool RenderLoopback(float* interleaved, int32_t frames);

  // Guards the manager and every one of its sources.
  cXCriticalSection& GetLock() const { return m_lock; }
  // Guards the effect and variant tables (lookups, insertions, removals and
  // the settings the definitions write into stored effects). Taken after
  // the manager lock when both are held.
  static cXCriticalSection& EffectTableLock();

 private:
  struct sVariants {
    int32_t count = 0;
    int32_t last = -1;  // the previous pick
  };

  bool OpenDevice(const sSoundDevice& device);
  void CreateSources();
  // Under both locks: removes the entry and the variant rule its name ends.
  void EraseEffect(std::unordered_map<std::string, cSFX>::iterator entry);
  void ParseSound(const tinyxml2::XMLElement* element, cThreadPool* pool);

  mutable cXCriticalSection m_lock;
  std::unique_ptr<cSoundMusic> m_music;
  // Node-based: stored effects never move, handles point at them.
  std::unordered_map<std::string, cSFX> m_effects;
  std::unordered_map<std::string, sVariants> m_variants;
  std::array<std::unique_ptr<cSoundSource>, kMaxSources> m_sources;
  void* m_context = nullptr;        // ALCcontext
  void* m_device = nullptr;         // ALCdevice
  void* m_renderSamples = nullptr;  // alcRenderSamplesSOFT of a loopback device
  std::array<float, kMaxSources> m_pitchFactors;
  std::array<float, kMaxSources> m_volumeFactors;
  VECTOR3 m_listenerPosition{0.0f, 0.0f, 0.0f};
  VECTOR3 m_listenerTarget{0.0f, 0.0f, 0.0f};
  std::atomic<bool> m_positional{false};
  int32_t m_lastSourceIndex = -1;
};

}  // namespace zqv
