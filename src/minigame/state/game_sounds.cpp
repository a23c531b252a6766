// The game object's sound effects: loading by mode, playing by name on any
// free or a fixed source, and stopping (all of them at once, with the
// engine sound system's, in game_object/kocsi3d.cpp).
#include <initializer_list>

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

constexpr const char* kSoundFolder = "sound/minigame/";
constexpr const char* kSoundFolder4 = "sound/minigame4/";
// The music folder of the table whose theme the minigame plays.
constexpr const char* kThemeFolder = "music/demo/";

std::string numbered(const char* stem, int32_t number) {
  return stem + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

void Kocsi3D::addSound(const std::string& name, const std::string& path) {
  if (services.sound != nullptr) services.sound->LoadSFX(name, path);
  loadedSounds.push_back(name);
}

void Kocsi3D::loadResourceSounds() {
  for (const char* name : {"medal", "magic", "ratchet", "bobcat", "brake", "jump", "nitro", "wheel", "wing"}) {
    addSound(name, kSoundFolder + std::string(name));
  }
}

void Kocsi3D::loadModeSounds() {
  const std::string folder = kSoundFolder;
  const int32_t mode = modeSettings().mode;
  auto plain = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) addSound(name, folder + name);
  };

  plain({"click", "start_red", "start_green"});
  addSound("tyre", folder + "tyre_sfx");
  plain({"start", "fuel", "bulldozer", "upgrade", "pedal_in", "pedal_out", "nitro", "ready_set", "go", "fuel_empty",
         "star", "coin", "bulldozer", "gift_box"});
  addSound("meteor_falling", folder + "meteor_falling_loop");
  addSound("meteor_impact", folder + "meteor_impact");
  addSound("meteor_impact_metal", folder + "metal_hit");
  plain({"landmine", "ballon", "bounce", "rocket", "bomber_flying", "bomb_detonation", "bomb_dropping", "box_pickup",
         "card_up"});

  if (mode == 1 || mode == 4 || mode == 5) plain({"tank_cannon", "tank_gun", "tank_rocket"});
  if (mode == 1) {
    for (int32_t i = 1; i <= 14; ++i) addSound(numbered("zombie", i), folder + numbered("zombie", i));
    addSound("zombie_alarm", folder + "zombie_alarm");
    for (int32_t i = 1; i <= 6; ++i) addSound(numbered("zombie_death", i), folder + numbered("zombie_death", i));
  }
  if (mode == 4) {
    const std::string folder4 = kSoundFolder4;
    for (int32_t i = 1; i <= 6; ++i) addSound(numbered("soldier_attack", i), folder4 + numbered("soldier_attack", i));
    for (int32_t i = 1; i <= 6; ++i) addSound(numbered("soldier_death", i), folder4 + numbered("soldier_death", i));
    for (const char* name :
         {"metal_hit", "knife", "handgun", "machine_gun", "grenade_launcher_shoot", "grenade_launcher_hit"}) {
      addSound(name, folder4 + name);
    }
  }

  plain({"snowy", "coin", "nitro", "star", "time", "upgrade", "lost", "won", "pedal", "magnet", "magic", "beep",
         "rocket"});
  addSound("meteor_falling", folder + "meteor_falling_loop");
  addSound("meteor_impact", folder + "meteor_impact");
  addSound("meteor_impact_metal", folder + "metal_hit");
  addSound("landmine", folder + "landmine");
  addSound("theme", kThemeFolder + std::string("theme"));

  if (services.sound == nullptr) return;
  cHandle<cSFX> theme = services.sound->GetSFX("theme");
  if (cSFX* effect = theme.Get()) {
    cXScopedLock table(cManSound::EffectTableLock());
    effect->SetTag("music");
  }
}

int32_t Kocsi3D::playSound(const std::string& name, int32_t source, int32_t loop, int32_t onlyIfIdle, float volume) {
  cManSound* sound = services.sound;
  if (sound == nullptr) return source == -1 ? 0 : source;
  if (source == -1) {
    if (loop != 0) {
      auto remembered = lastSource.find(name);
      if (remembered != lastSource.end() && remembered->second >= 0) {
        cHandle<cSoundSource> previous = sound->GetSource(remembered->second);
        if (cSoundSource* playing = previous.Get()) {
          playing->SetPlayState(SOUND_STOP);
          playing->Stop();
        }
        remembered->second = -1;
      }
    }
    cHandle<cSoundSource> free = sound->GetFreeSource();
    if (free.Get() == nullptr) {
      XLog(LOG_FATAL, "Sound", "%s \n", name.c_str());
      return 0;
    }
    source = free->GetIndex();
  }
  cHandle<cSoundSource> handle = sound->GetSource(source);
  cSoundSource* target = handle.Get();
  if (target == nullptr) return source;
  XLog(LOG_FATAL, "Sound", "%s :%d \n", name.c_str(), source);
  if (target->IsBusy() != 0 && onlyIfIdle != 0) return source;
  cHandle<cSFX> effect = sound->GetSFX(name);
  if (effect.Get() == nullptr) return source;
  target->Play(effect, loop, VECTOR3{0.0f, 0.0f, 0.0f}, true);
  target->SetPlayState(SOUND_PLAY);
  target->SetVolume(volume);
  XLog(LOG_FATAL, "Sound", "%s :%e \n", name.c_str(), static_cast<double>(volume));
  lastSource[name] = source;
  return source;
}

void Kocsi3D::stopSound(const std::string& name) {
  if (services.sound == nullptr) return;
  auto remembered = lastSource.find(name);
  if (remembered == lastSource.end() || remembered->second < 0) return;
  cHandle<cSoundSource> handle = services.sound->GetSource(remembered->second);
  cSoundSource* source = handle.Get();
  if (source == nullptr) return;
  source->SetPlayState(SOUND_STOP);
  source->Stop();
  remembered->second = -1;
}

void Kocsi3D::stopSourceAt(const std::string&, int32_t source) {
  if (services.sound == nullptr || source < 0) return;
  cHandle<cSoundSource> handle = services.sound->GetSource(source);
  if (cSoundSource* target = handle.Get()) {
    target->SetPlayState(SOUND_STOP);
    target->Stop();
  }
}

void Kocsi3D::setSourceVolumePitch(int32_t source, float volume, float pitch) {
  if (services.sound == nullptr || source < 0) return;
  cHandle<cSoundSource> handle = services.sound->GetSource(source);
  if (cSoundSource* target = handle.Get()) {
    target->SetVolume(volume);
    target->SetPitch(pitch);
  }
}

void Kocsi3D::unloadSounds() {
  cManSound* sound = services.sound;
  if (sound != nullptr) {
    cXScopedLock guard(sound->GetLock());
    for (const std::string& name : loadedSounds) {
      // The sound manager's own stop by name would unload the effect too.
      cHandle<cSFX> effect = sound->GetSFX(name);
      if (effect.Get() == nullptr) continue;
      for (int32_t i = 0; i <= sound->GetMusicSourceIndex(); ++i) {
        cHandle<cSoundSource> handle = sound->GetSource(i);
        cSoundSource* source = handle.Get();
        if (source != nullptr && source->GetEffect().Get() == effect.Get()) source->Stop();
      }
    }
  }
  loadedSounds.clear();
}

}  // namespace zqv
