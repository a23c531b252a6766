// The play screen's dust and effect particles.
#include "play/internal/room_particles.h"

#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {

namespace {

constexpr int32_t kDustMotesAliveLimit = 140;

cParticleWorld* MakeRoomParticleWorld(int32_t slots, cManTexture* textures, cManShader* shaders) {
  auto* world = new cParticleWorld();
  world->Init(slots);
  if (textures != nullptr) world->m_textures[0] = textures->Get("texture/", "dust", 0, 1, false);
  if (shaders != nullptr) world->m_shader = shaders->GetShader("shader/", "pointsprite", 1);
  return world;
}

void DeleteRoomParticleWorld(cParticleWorld*& world) {
  if (world == nullptr) return;
  world->Destroy();
  delete world;
  world = nullptr;
}

float MoteSpread(int32_t range, float scale) {
  return (static_cast<float>(NextRandom() % range) / 1000.0f - 1.0f) * scale;
}

}  // namespace

cRoomParticles::cRoomParticles(cManTexture* textures, cManShader* shaders) {
  dustParticles = MakeRoomParticleWorld(400, textures, shaders);
  effectParticles = MakeRoomParticleWorld(1000, textures, shaders);
  effectParticles->m_update = &cRoomParticles::MoveEffectParticle;
}

cRoomParticles::~cRoomParticles() { Free(); }

void cRoomParticles::Free() {
  DeleteRoomParticleWorld(dustParticles);
  DeleteRoomParticleWorld(effectParticles);
}

void cRoomParticles::MoveEffectParticle(const sParticleDesc& initial, sParticleDesc& current, float dt) {
  current.position = current.position.Add(current.velocity.Scale(dt));
  current.life -= dt;
  current.rotation += current.spin * dt;
  const float left = initial.life > 0.0f ? current.life / initial.life : 0.0f;
  current.size = initial.size * left;
  // Red and alpha full, green from the life left, blue none.
  const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(50.0f * left)) & 0xFFu;
  current.colour = 0xFF0000FFu | (green << 8);
}

void cRoomParticles::UpdateDustParticles(cXClock* clock, cVariableTable* variables, cManCamera* camera) {
  const float frameTime = clock != nullptr ? clock->GetElapsedTime() : 0.0f;
  const bool dust = variables != nullptr && variables->Get("options_particle")->GetFloat() != 0.0f;
  if (dust && dustParticles != nullptr) {
    int32_t alive = 0;
    for (int32_t slot = 0; slot < dustParticles->GetSlotCount(); ++slot) {
      if (!dustParticles->IsFree(slot)) ++alive;
    }
    if (alive < kDustMotesAliveLimit) {
      const VECTOR3 eye = camera != nullptr ? camera->GetEye() : VECTOR3{0, 0, 0};
      sParticleDesc mote;
      // Each component draws its own random number, in this order.
      mote.position.x = eye.x + MoteSpread(2000, 150.0f);
      mote.position.y = eye.y + MoteSpread(2000, 150.0f);
      mote.position.z = eye.z + MoteSpread(2000, 150.0f);
      mote.velocity.x = MoteSpread(2000, 15.0f);
      mote.velocity.y = MoteSpread(2000, 15.0f);
      mote.velocity.z = MoteSpread(2000, 15.0f);
      mote.life = (static_cast<float>(NextRandom() % 1000) / 1000.0f + 1.5f) * 2.0f;
      mote.size = 0.0f;
      mote.growth = (static_cast<float>(NextRandom() % 1000) / 2000.0f + 0.5f) * 0.5f * 0.25f;
      mote.rotation = static_cast<float>(NextRandom() % 3140) / 1000.0f;
      mote.spin = static_cast<float>(NextRandom() % 10 - 5) / 10000.0f;
      mote.colour = 0xFFFFFFFFu;
      dustParticles->Spawn(mote);
    }
    dustParticles->Update(frameTime);
  }
  if (effectParticles != nullptr) effectParticles->Update(frameTime);
}

}  // namespace zqv
