#include "script_services.h"

#include "kernel/kernel.h"
#include "script/script_links.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

// The kernel's sound manager, looked up on each call: it is made after the
// services are registered and may be absent.
class cScriptSound : public iScriptSound {
 public:
  int32_t GetMusicPlayState() override {
    cManSound* sound = GetKernel()->m_manSound;
    cSoundMusic* music = sound != nullptr ? sound->GetMusic() : nullptr;
    return music != nullptr ? music->GetPlayState() : SOUND_STOP;
  }

  bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) override {
    cManSound* sound = GetKernel()->m_manSound;
    if (sound == nullptr) return false;
    cHandle<cSoundSource> source = sound->GetFreeSource();
    if (!source.isAlive()) return false;
    cHandle<cSFX> sfx = sound->GetSFX(effect);
    if (!sfx.isAlive()) return false;
    source->Play(sfx, 0, position, true);
    source->SetVolume(volume);
    return true;
  }
};

}  // namespace

void RegisterScriptServices() {
  static cScriptSound sound;
  GetScriptServices().sound = &sound;
}

}  // namespace zqv
