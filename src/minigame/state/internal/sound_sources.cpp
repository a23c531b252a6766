// The front end's sound sources: the play state of a source and the
// reservation that keeps the sound manager's free-source search off it.
#include "minigame/state/internal/sound_sources.h"

#include "kernel/kernel.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

bool cMenuSoundSources::isSoundPlaying(int32_t source) const {
  cManSound* sound = GetKernel()->m_manSound;
  if (sound == nullptr) return false;
  cHandle<cSoundSource> handle = sound->GetSource(source);
  return handle.Get() != nullptr && handle.Get()->GetPlayState() == SOUND_PLAY;
}

void cMenuSoundSources::reserveSoundSource(int32_t source) {
  cManSound* sound = GetKernel()->m_manSound;
  if (sound == nullptr) return;
  cHandle<cSoundSource> handle = sound->GetSource(source);
  if (handle.Get() != nullptr) handle.Get()->SetAccess(SOUND_ACCESS_PRIVATE);
}

void cMenuSoundSources::releaseSoundSource(int32_t source) {
  cManSound* sound = GetKernel()->m_manSound;
  if (sound == nullptr) return;
  cHandle<cSoundSource> handle = sound->GetSource(source);
  if (handle.Get() != nullptr) handle.Get()->SetAccess(SOUND_ACCESS_PUBLIC);
}

}  // namespace zqv
