#include "sound/sound_music.h"

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

float ClampVolume(float volume) {
  if (volume > 1.0f) volume = 1.0f;
  return volume >= 0.01f ? volume : 0.0f;
}

}  // namespace

cSoundMusic::cSoundMusic(cManSound* manager) : m_manager(manager) {
  cHandle<cSoundSource> source = m_manager->GetSource(m_manager->GetMusicSourceIndex());
  if (cSoundSource* music = source.Get()) music->SetAccess(SOUND_ACCESS_PRIVATE);
}

// The handle is dropped at once: the sources live as long as the manager.
cSoundSource* cSoundMusic::Source() const {
  if (!m_manager->HasDevice()) return nullptr;
  return m_manager->GetSource(m_manager->GetMusicSourceIndex()).Get();
}

std::string cSoundMusic::Key() const {
  const size_t slash = m_trackName.find_last_of("/\\");
  return slash == std::string::npos ? m_trackName : m_trackName.substr(slash + 1);
}

void cSoundMusic::Play(const std::string& track, uint8_t loop) {
  if (m_state == 1) {
    if (m_trackName == track) {
      Resume();
      return;
    }
    Stop();
  }
  if (Open(track, loop) != 0) Resume();
}

int32_t cSoundMusic::Open(const std::string& track, uint8_t loop) {
  if (track.empty() || m_state == 1) return 0;
  if (track.size() > kMaxTrackName) {
    XLog(LOG_ERROR, "cSoundMusic", "Track name too long (%zu characters)", track.size());
    return 0;
  }
  m_trackName = track;
  const std::string key = Key();
  if (m_manager->GetSFX(key).Get() != nullptr) {
    m_ownsTrack = 0;
  } else if (m_manager->LoadSFX(key, track).Get() != nullptr) {
    m_ownsTrack = 1;
  } else {
    return 0;  // the manager has logged "Load failed"
  }
  m_state = 1;
  Start(loop);
  return 1;
}

void cSoundMusic::Start(uint8_t loop) {
  const int32_t index = m_manager->GetMusicSourceIndex();
  if (cSoundSource* music = Source()) {
    cHandle<cSFX> effect = m_manager->GetSFX(Key());
    const cSFX* sfx = effect.Get();
    const VECTOR3 where = sfx != nullptr && sfx->hasPosition ? sfx->position : VECTOR3{0.0f, 0.0f, 0.0f};
    music->Play(effect, loop, where, false);
  }
  m_state = 1;
  // The level is applied last, so it is the factor that stays.
  m_volume = ClampVolume(m_volume);
  m_manager->SetSourceVolume(index, m_volume);
  m_level = m_level > 0.0f ? (m_level < 1.0f ? m_level : 1.0f) : 0.0f;
  m_manager->SetSourceVolume(index, m_level);
}

void cSoundMusic::Resume() {
  if (m_state != 1) return;
  if (cSoundSource* music = Source()) music->SetPlayState(SOUND_PLAY);
}

void cSoundMusic::Pause() {
  if (m_state != 1) return;
  if (cSoundSource* music = Source()) music->SetPlayState(SOUND_PAUSE);
}

void cSoundMusic::Stop() {
  if (m_state != 1) return;
  {
    cXScopedLock guard(m_manager->GetLock());
    if (cSoundSource* music = Source()) music->Stop();
    if (m_ownsTrack == 1) m_manager->UnloadSFX(m_manager->GetSFX(Key()));
  }
  m_state = 0;
}

void cSoundMusic::SetVolume(float volume) {
  m_volume = ClampVolume(volume);
  if (m_state == 1) m_manager->SetSourceVolume(m_manager->GetMusicSourceIndex(), m_volume);
}

void cSoundMusic::SetLevel(float level) {
  m_level = level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
  if (m_state == 1) m_manager->SetSourceVolume(m_manager->GetMusicSourceIndex(), m_level);
}

void cSoundMusic::SetPlayPosition(float fraction) {
  if (m_state != 1) return;
  if (cSoundSource* music = Source()) music->SetPlayPosition(fraction);
}

float cSoundMusic::GetPlayPosition() {
  if (m_state != 1) return 0.0f;
  cSoundSource* music = Source();
  return music != nullptr ? music->GetPlayPosition() : 0.0f;
}

int32_t cSoundMusic::GetPlayState() {
  if (m_state != 1) return SOUND_STOP;
  cSoundSource* music = Source();
  return music != nullptr ? music->GetPlayState() : SOUND_STOP;
}

}  // namespace zqv
