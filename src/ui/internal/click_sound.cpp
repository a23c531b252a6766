#include "ui/internal/click_sound.h"

#include "kernel/kernel.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "ui/dialog_base.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

void cDialogClickSound::SetSound(cDialogBase& owner, const char* text) {
  sound.Set(text);
  if (text == nullptr) return;
  const std::vector<cDialogBase*>& children = owner.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) children[i]->SetSound(text);
}

int32_t cDialogClickSound::GetSoundWhen(const cDialogBase& owner) {
  for (const cDialogBase* control = &owner; control != nullptr; control = control->GetParent()) {
    if (control->clickSound.soundWhen != 1) return control->clickSound.soundWhen;
  }
  return 1;
}

void cDialogClickSound::SetSoundEnable(cDialogBase& owner, bool value) {
  owner.clickSound.soundEnable = value;
  const std::vector<cDialogBase*>& children = owner.GetChildren();
  for (size_t i = 0; i < children.size(); ++i) children[i]->SetSoundEnable(value);
}

// soundEnable is not consulted: a control switched silent still plays.
void cDialogClickSound::PlayClickSound() const {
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
