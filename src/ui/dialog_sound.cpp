#include "kernel/kernel.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "ui/dialog_base.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

// soundEnable is not consulted: a control switched silent still plays.
void cDialogBase::PlayClickSound() {
  if (sound.IsNull()) return;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_manSound == nullptr) return;
  cManSound* manager = kernel->m_manSound;
  cHandle<cSFX> effect = manager->GetSFX(sound.Str());
  if (soundChannel == -1) {
    if (effect.Get() == nullptr) return;
    // The source already playing this effect restarts it; else a free one.
    cHandle<cSoundSource> source = manager->FindSourcePlaying(effect);
    if (source.Get() == nullptr) source = manager->GetFreeSource();
    if (source.Get() == nullptr) return;
    source->PlayDefault(effect);
    source->SetVolume(1.0f);
    source->SetPlayState(SOUND_PLAY);
    return;
  }
  cHandle<cSoundSource> source = manager->GetSource(soundChannel);
  if (source.Get() != nullptr) source->PlayDefault(effect);
}

}  // namespace zqv
