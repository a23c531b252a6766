// The front end's car loading: the car's engine loops, which the sound
// system's layers play by name.
#include <cstdio>
#include <string>

#include "minigame/antmenu/ant_menu.h"
#include "minigame/kocsi3d/kocsi3d.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"

namespace zqv {

namespace {

constexpr const char* kEngineLayers[2] = {"_high", "_idle"};

}  // namespace

void antMenu::loadCar(const std::string& name, int32_t) {
  std::printf("+car:%s Loaded\n", name.c_str());
  if (owner == nullptr) return;
  for (const char* layer : kEngineLayers) owner->addSound(name + layer, "sound/minigame/" + name + layer);
}

void antMenu::unloadCar(const std::string& name) {
  std::printf("-car:%s UNLoaded\n", name.c_str());
  cManSound* sound = owner != nullptr ? owner->services.sound : nullptr;
  if (sound == nullptr) return;
  for (const char* layer : kEngineLayers) {
    cHandle<cSFX> effect = sound->GetSFX(name + layer);
    if (effect.Get() != nullptr) sound->UnloadSFX(effect);
  }
}

}  // namespace zqv
