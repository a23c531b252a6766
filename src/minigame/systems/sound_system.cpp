#include "minigame/systems/sound_system.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

#include "kernel/kernel.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/components/view_components.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

cManSound* SoundSystem::soundManager() { return GetKernel()->m_manSound; }

void SoundSystem::update(ecs::World* world, double) {
  if (!scene || world == nullptr) return;

  // The listener: the camera's followed entity, else the camera itself.
  float listenerX = 0;
  float listenerY = 0;
  if (const ecs::Entity* cameraEntity = scene->camera.get()) {
    if (const Camera* camera = cameraEntity->getComponent<Camera>()) {
      const ecs::Entity* followed = camera->target.get();
      if (const Position* at = (followed != nullptr ? followed : cameraEntity)->getComponent<Position>()) {
        listenerX = at->x;
        listenerY = at->y;
      }
    }
  }
  const bool silent = scene->isPaused() || scene->run.finished;
  const ecs::Entity* player = scene->player.get();

  ecs::ComponentRange vehicles(world->entities, ecs::componentTypeId<EngineSound>());
  for (ecs::Entity* entity : vehicles) {
    EngineSound* sound = entity->getComponent<EngineSound>();
    const Fuel* fuel = entity->getComponent<Fuel>();
    if (silent || (fuel != nullptr && fuel->amount <= 0)) {
      stopEngineSound(*sound);
      continue;
    }
    const Position* position = entity->getComponent<Position>();
    const float x = position != nullptr ? position->x : 0.0f;
    const float y = position != nullptr ? position->y : 0.0f;
    const CarInfo* info = entity->getComponent<CarInfo>();
    const float reference = info != nullptr ? info->meanSpeed : 0.0f;
    const float value = info != nullptr ? info->wheelSpeed : 0.0f;

    const float ratio = std::min(1.0f, 1.33f * value / std::max(reference, 0.001f));
    const float distance = std::hypot(x - listenerX, y - listenerY);
    const float attenuation = std::max(0.0f, 1.0f - distance / kRange);
    const float high = std::min(1.0f, 3.0f * ratio);
    const float own = entity == player ? 1.0f : 0.4f;

    if (scene->driveValues().aircraftMode != 0) {
      // The plane: its speed along x, not its engine; heard everywhere.
      const RigidBody* body = entity->getComponent<RigidBody>();
      const b2Body* main = body != nullptr && !body->bodies.empty() ? body->bodies.front() : nullptr;
      const float v = main != nullptr ? std::min(1.0f, main->GetLinearVelocity().x / 10.0f) : 0.0f;
      const float flying = std::min(1.0f, 3.0f * v);
      setLayer(*sound, 0, 0.2f + 0.8f * v, 1, 0.8f * flying);
      setLayer(*sound, 1, 1.0f, 1, 0.8f * (1.0f - flying));
    } else if (attenuation > 0) {
      setLayer(*sound, 0, 0.2f + 0.8f * ratio, 1, 0.8f * high * attenuation * own);
      setLayer(*sound, 1, 1.0f, 1, 0.8f * (1.0f - high) * attenuation * own);
    }
  }
}

void SoundSystem::setLayer(EngineSound& sound, int32_t layer, float pitch, int32_t loop, float volume) {
  cManSound* manager = soundManager();
  if (manager == nullptr) return;
  layer = ((layer % 2) + 2) % 2;
  int32_t& voice = sound.voices[layer];
  cHandle<cSoundSource> source;
  if (voice == -1) {
    source = manager->GetSource(kFirstSource + layer);
    if (source.Get() == nullptr) return;
    cHandle<cSFX> effect = manager->GetSFX(sound.names[layer]);
    if (effect.Get() == nullptr) return;
    source->Play(effect, loop, VECTOR3{0.0f, 0.0f, 0.0f}, true);
    source->SetPlayState(SOUND_PLAY);
    voice = kFirstSource + layer;
    // Bound to a counted reference: a vehicle that outlives the system
    // still stops its layer when it goes.
    util::Functor<void(int32_t&)> release;
    util::bindFirst(&SoundSystem::releaseVoice, util::smartPtr<SoundSystem>(this), release);
    delete sound.releasers[layer];
    sound.releasers[layer] = release.impl;
    release.impl = nullptr;
  } else {
    source = manager->GetSource(voice);
  }
  if (cSoundSource* playing = source.Get()) {
    playing->SetVolume(volume);
    playing->SetPitch(pitch);
  }
}

void SoundSystem::stopEngineSound(EngineSound& sound) {
  for (int32_t& voice : sound.voices) {
    if (voice == -1) continue;
    if (cManSound* manager = soundManager()) manager->StopSource(voice);
    voice = -1;
  }
}

void SoundSystem::stopAll(ecs::World* world) {
  if (world == nullptr) return;
  ecs::ComponentRange vehicles(world->entities, ecs::componentTypeId<EngineSound>());
  for (ecs::Entity* entity : vehicles) stopEngineSound(*entity->getComponent<EngineSound>());
}

void SoundSystem::stopSource(int32_t index) {
  if (index == -1) return;
  if (cManSound* manager = soundManager()) manager->StopSource(index);
}

// Every source of the sound manager, and the engine sound system's.
void Kocsi3D::stopAllSounds() {
  if (soundSystem && world) soundSystem->stopWorldSounds(world.get());
  if (services.sound == nullptr) return;
  const int32_t count = services.sound->GetEffectSourceCount();
  for (int32_t i = 0; i < count; ++i) services.sound->StopSource(i);
}

}  // namespace zqv
