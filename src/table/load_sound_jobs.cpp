// The table's sound jobs: the ball sounds on a loader worker, the spoken
// table name and the coin on the sound step.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "table/internal/sound_jobs.h"
#include "table/sound_tasks.h"
#include "table/table.h"

namespace zqv {

namespace {

struct sBallHit {
  const char* name;
  const char* file;
};
constexpr sBallHit kBallHits[] = {
    {"hitball_light", "sound/ball_hit01"},
    {"hitball_medium", "sound/ball_hit02"},
    {"hitball_hard", "sound/ball_hit03"},
};
constexpr int32_t kBallHitChannel = 5;
constexpr int32_t kVoiceSource = 15;
constexpr int32_t kRollingSource = 3;
constexpr int32_t kCoinSource = 5;
constexpr const char* kVoiceFolder = "sound/menu/male/";

cManSound* SoundOf(cXKernel* kernel) { return kernel != nullptr ? kernel->m_manSound : nullptr; }

// 0..1; not a number gives 0.
float Unit(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

void SpeakTableName(cXKernel* kernel, const std::string& baseName, const std::string& variant);

}  // namespace

void cTableSoundJobs::loadBallSounds(const std::string& scriptFolder) {
  cManSound* sound = SoundOf(table.kernel);
  if (sound == nullptr) return;
  // Silent through the load; the play screen turns them up again.
  for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) sound->SetSourceVolume(i, 0.0f);

  // Other loaders insert while this runs: the snapshots are taken under the
  // effect-table lock.
  const std::vector<std::string> before = sound->GetEffectNames();
  sound->LoadSoundXml(scriptFolder, table.filePrefix);
  for (const sBallHit& hit : kBallHits) {
    cHandle<cSFX> effect = sound->LoadSFX(hit.name, hit.file);
    if (cSFX* loaded = effect.Get()) {
      cXScopedLock effects(cManSound::EffectTableLock());
      loaded->SetTag("mechanical");
      loaded->channel = kBallHitChannel;
    }
  }
  const std::vector<std::string> after = sound->GetEffectNames();
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::inserter(table.content.tableSounds, table.content.tableSounds.end()));

  // The task keeps copies: a table that goes before the sound step leaves
  // nothing behind for it to touch.
  QueueSoundTask([sounds = table.kernel, base = table.getBaseTableName(), variant = table.getTableVariant()] {
    SpeakTableName(sounds, base, variant);
  });
}

void cTableSoundJobs::speakTableName() {
  SpeakTableName(table.kernel, table.getBaseTableName(), table.getTableVariant());
}

namespace {

// The voice of a loaded table, on the sound step: "sound/menu/male/" + base
// name on source 15, the variant word ("retro", "remake", "deluxe") queued
// after it, and the silent rolling loop reserved on source 3.
void SpeakTableName(cXKernel* kernel, const std::string& baseName, const std::string& variant) {
  cManSound* sound = SoundOf(kernel);
  if (sound == nullptr) return;
  // A licensed family would bring its own folder and word; the catalogue
  // names none yet.
  const std::string clip = kVoiceFolder + baseName;

  sound->LoadSFX(clip, clip);
  cHandle<cSFX> voice = sound->GetSFX(clip);
  if (cSFX* spoken = voice.Get()) {
    const float volume = kernel->m_variableTable != nullptr
                             ? kernel->m_variableTable->Get("options_volume_tablename")->GetFloat()
                             : 0.0f;
    spoken->SetVolume(Unit(volume));
    cHandle<cSoundSource> source = sound->GetSource(kVoiceSource);
    if (source.Get() != nullptr) {
      sound->SetSourceVolume(kVoiceSource, 1.0f);
      spoken->SetVolume(Unit(volume));
      source->SetVolume(volume);
      source->PlayDefault(voice);
      if (variant == "retro" || variant == "remake" || variant == "deluxe") {
        const std::string word = kVoiceFolder + variant;
        cHandle<cSFX> after = sound->LoadSFX(word, word);
        if (cSFX* spokenWord = after.Get()) {
          spokenWord->SetVolume(Unit(volume));
          source->Queue(after, 0);
        }
      }
    }
  }

  cHandle<cSoundSource> rolling = sound->GetSource(kRollingSource);
  if (rolling.Get() == nullptr) return;
  rolling->SetAccess(SOUND_ACCESS_PRIVATE);
  cHandle<cSFX> loop = sound->GetSFX("ballrolling");
  if (loop.Get() == nullptr) return;
  rolling->Play(loop, 1, VECTOR3{0, 0, 0}, true);
  rolling->SetVolume(0.0f);
}

}  // namespace

void cTableSoundJobs::playCoinSound() {
  cManSound* sound = SoundOf(GetKernel());
  if (sound == nullptr) return;
  cHandle<cSoundSource> source = sound->GetSource(kCoinSource);
  if (source.Get() == nullptr) return;
  cHandle<cSFX> coin = sound->GetSFX("coin");
  if (coin.Get() != nullptr) source->Play(coin, 0, VECTOR3{0, 0, 0}, true);
  source->SetVolume(1.0f);
}

}  // namespace zqv
