#include "effects/fire_effect.h"

#include <cmath>

#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/random.h"

namespace zqv {

namespace {

constexpr const char kTextureName[] = "fire_particle";
constexpr uint32_t kColours[5] = {0xff, 0x5aff, 0x9aff, 0xceff, 0x8e8ff};

// (r mod n) with a fresh random number.
int32_t RandomMod(int32_t n) { return NextRandom() % n; }

// The shared offset rule of sparks: size x ((r mod 10) - 5) / divisor.
float SparkOffset(float size, float divisor) { return size * static_cast<float>(RandomMod(10) - 5) / divisor; }

float EmberSpeed() { return static_cast<float>(RandomMod(100) - 50) * 0.125f; }

}  // namespace

cFireEffect::cFireEffect() {
  cXKernel* kernel = GetKernel();
  if (kernel->m_manTexture != nullptr) {
    m_texture = kernel->m_manTexture->Get("texture/", kTextureName, 0, MANAGER_STATIC, false);
    if (m_texture != nullptr) m_texture->RefAdd();
  }
  cShader* shader =
      kernel->m_manShader != nullptr ? kernel->m_manShader->GetShader("shader/", "pointsprite", 1) : nullptr;

  m_sparks = new cParticleWorld();
  m_trail = new cParticleWorld();
  m_sparks->Init(kSparkSlots);
  m_trail->Init(kTrailSlots);
  for (cParticleWorld* world : {m_sparks, m_trail}) {
    world->m_textures[0] = m_texture;
    world->m_shader = shader;
  }
  m_sparks->m_update = &cFireEffect::UpdateSpark;
  m_trail->m_update = &cFireEffect::UpdateTrail;
  MatrixIdentity(&m_matrix);
}

cFireEffect::~cFireEffect() {
  m_sparks->Destroy();
  delete m_sparks;
  m_sparks = nullptr;
  m_trail->Destroy();
  delete m_trail;
  m_trail = nullptr;
  cManTexture* textures = GetKernel()->m_manTexture;
  if (textures == nullptr || m_texture == nullptr) return;
  // Given back through the manager: the texture may have been replaced
  // under its name meanwhile, and then this one is no longer ours to find.
  if (cTexture* texture = textures->Search(kTextureName); texture == m_texture) {
    texture->RefSub();
    if (texture->GetRefCount() == 0) textures->ClearUp(texture);
  } else {
    m_texture->RefSub();
  }
  m_texture = nullptr;
}

uint32_t cFireEffect::ColourFor(int32_t random) { return kColours[random % 5]; }

void cFireEffect::Emit() {
  if (m_burstTimer > kBurstInterval) {
    for (int32_t i = 0; i < 3; ++i) {
      sParticleDesc spark;
      spark.position.x = SparkOffset(m_size, 40.0f);
      spark.position.y = SparkOffset(m_size, 40.0f);
      spark.position.z = SparkOffset(m_size, 40.0f);
      spark.velocity.x = SparkOffset(m_size, 100.0f);
      spark.velocity.y = SparkOffset(m_size, 100.0f);
      spark.velocity.z = SparkOffset(m_size, 100.0f);
      spark.life = 1.0f;
      spark.size = m_size;
      spark.colour = ColourFor(NextRandom());
      spark.rotation = static_cast<float>(RandomMod(3140)) / 1000.0f;
      spark.spin = static_cast<float>(RandomMod(10) - 5) / 100000.0f * 20.0f;
      m_sparks->Spawn(spark);
    }
    m_burstTimer = std::fmod(m_burstTimer, kBurstInterval);
  }

  const VECTOR3 back = m_previousPosition.Sub(m_position);
  const float distance = back.Length();
  const int32_t count = static_cast<int32_t>(distance * 4.0f + 2.0f);
  for (int32_t c = 0; c < count; ++c) {
    const float f = static_cast<float>(c) / static_cast<float>(count);
    sParticleDesc ember;
    // From the position back towards the previous one, which is left out.
    ember.position = back.Scale(f).Add(m_position);
    ember.velocity.x = EmberSpeed();
    ember.velocity.y = EmberSpeed() + 1.0f;
    ember.velocity.z = EmberSpeed();
    ember.life = 0.25f;
    ember.size = m_size * 1.2f;
    ember.colour = ColourFor(NextRandom());
    ember.rotation = static_cast<float>(RandomMod(3140)) / 1000.0f;
    ember.spin = static_cast<float>(RandomMod(10) - 5) / 10000.0f;
    m_trail->Spawn(ember);
  }
}

void cFireEffect::Step(float dt) {
  m_burstTimer += dt;
  m_sparks->Update(dt);
  m_trail->Update(dt);
  m_matrix.m[12] = m_position.x;
  m_matrix.m[13] = m_position.y;
  m_matrix.m[14] = m_position.z;
}

void cFireEffect::Render(int32_t zOrder) {
  // Embers lie in world space; sparks in the effect's own.
  m_trail->Render(true, zOrder - 1);
  cManCamera* camera = GetKernel()->m_manCamera;
  if (camera != nullptr) {
    camera->Push(cManCamera::PUSH_COPY, 1);
    camera->SetMatrix(cManCamera::MATRIX_WORLD, m_matrix.m);
  }
  m_sparks->Render(true, zOrder);
  if (camera != nullptr) camera->Pop();
}

void cFireEffect::UpdateSpark(const sParticleDesc& initial, sParticleDesc& current, float dt) {
  current.position = current.position.Add(current.velocity.Scale(dt));
  current.life -= dt;
  current.size = initial.size;
  // 0 at birth and death, 1 at half life: sparks fade in and out.
  current.lifeFraction = 1.0f - std::fabs(current.life / initial.life - 0.5f) * 2.0f;
  current.rotation += current.spin;
  current.colour = initial.colour;
}

void cFireEffect::UpdateTrail(const sParticleDesc& initial, sParticleDesc& current, float dt) {
  const float k = current.life / initial.life;
  current.position = current.position.Add(current.velocity.Scale(dt));
  current.life -= dt;
  current.lifeFraction = k;
  current.size = initial.size * k;
  current.rotation += current.spin;
}

}  // namespace zqv
