// The level object pass's effects: smoke behind projectiles and ground
// rockets, a burst of smoke at the last explosion, and the lava fragments
// flying out of each meteor impact in special levels.
#include <box2d/b2_body.h>

#include <cmath>
#include <cstdio>

#include "effects/particle_world.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/level_objects.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr float kBurstPi = 3.1415927f;

// burstRandom(n): a fresh draw of the engine's random numbers modulo n.
int32_t burstRandom(int32_t n) { return NextRandom() % n; }

// Type 5 spawns nothing, yet draws the same numbers.
void spawnPassParticle(const ObjectPass& pass, const sParticleDesc& particle) {
  cParticleWorld* particles = pass.renderer.sharedParticles;
  if (pass.minigameType == 5 || particles == nullptr) return;
  particles->Spawn(particle);
}

}  // namespace

uint32_t levelParticleAlpha(const jzvrender& renderer) {
  return static_cast<uint32_t>(renderer.values.vehicle.particleAlpha) & 0xFFu;
}

uint32_t greyColour(const jzvrender& renderer, uint32_t g) {
  return (levelParticleAlpha(renderer) << 24) | (g << 16) | (g << 8) | g;
}

sParticleDesc makeParticle(const VECTOR3& position, const VECTOR3& direction, float p1, float p2, float p3, float angle,
                           float spin, uint32_t colour) {
  sParticleDesc particle;
  particle.position = position;
  particle.velocity = direction;
  particle.life = p1;
  particle.size = p2;
  particle.growth = p3;
  particle.rotation = angle;
  particle.spin = spin;
  particle.colour = colour;
  return particle;
}

void emitSmokeTrail(ObjectPass& pass, const PassEntity& item) {
  LevelObjectState& state = pass.kept;
  ++state.smokeCounter;
  const bool projectile = item.kind == "projectile" && !pass.golf;
  const bool rocket = item.kind == "rocket";
  if (state.smokeCounter <= 12 || !(projectile || rocket) || item.body == nullptr) return;
  state.smokeCounter = 0;
  const b2Vec2 p = item.body->GetPosition();
  VECTOR3 position{p.x, p.y, pass.renderer.values.groundRocketDepth};
  if (rocket) position.x -= 0.8f;
  if (projectile) position.z = state.meteorDepth;
  if (const extraRocket* flight = item.entity->getComponent<extraRocket>(); flight != nullptr) {
    position.z = flight->value4;
  }
  position = position.Add(pass.renderer.worldOffset);
  const int32_t a = burstRandom(400) - 200;
  const int32_t b = burstRandom(400) - 200;
  VECTOR3 direction{static_cast<float>(b) / 200.0f, 1.0f, static_cast<float>(a) / 200.0f};
  if (rocket) {
    const int32_t c = burstRandom(400) - 200;
    const int32_t d = burstRandom(400) - 200;
    direction = VECTOR3{-3.0f, static_cast<float>(d) / 200.0f, static_cast<float>(c) / 200.0f};
  }
  const float angle = static_cast<float>(burstRandom(3140)) / 1000.0f;
  const float spin = static_cast<float>(burstRandom(10)) / 100000.0f;
  const auto g = static_cast<uint32_t>(burstRandom(155) + 100);
  spawnPassParticle(pass,
                    makeParticle(position, direction, 2.0f, 0.3f, 1.0f, angle, spin, greyColour(pass.renderer, g)));
}

void emitExplosionBurst(ObjectPass& pass) {
  WorldValues& values = pass.renderer.values;
  if (values.burstFlag == 0) return;
  values.burstFlag = 0;
  values.lastExplosion.y -= 1.0f;
  values.lastExplosion.z = 1.0f;
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t a = burstRandom(200) - 100;
    const int32_t b = burstRandom(100);
    const int32_t c = burstRandom(200) - 100;
    const VECTOR3 spread{static_cast<float>(c) * 2.0f / 100.0f, static_cast<float>(b) * 2.0f / 100.0f,
                         static_cast<float>(a) * 2.0f / 100.0f};
    const VECTOR3 position = values.lastExplosion.Add(pass.renderer.worldOffset).Add(spread);
    const int32_t d = burstRandom(400) - 200;
    const int32_t e = burstRandom(200) - 50;
    const int32_t f = burstRandom(400) - 200;
    const VECTOR3 direction{static_cast<float>(f) * 3.0f / 200.0f, static_cast<float>(e) * 3.0f / 200.0f,
                            static_cast<float>(d) * 3.0f / 200.0f};
    const float angle = static_cast<float>(burstRandom(3140)) / 1000.0f;
    const float spin = static_cast<float>(burstRandom(10)) / 10000.0f;
    const auto g = static_cast<uint32_t>(burstRandom(155) + 100);
    spawnPassParticle(pass,
                      makeParticle(position, direction, 2.0f, 2.5f, 1.5f, angle, spin, greyColour(pass.renderer, g)));
  }
}

void drawLavaBursts(ObjectPass& pass) {
  if (pass.scene.worldValues().levelName.find("special") == std::string::npos) return;
  cObjectEntry* model = findModel(pass, "lavako");
  if (model == nullptr) return;
  qvector<ImpactRecord>& records = pass.renderer.events().impactRecords;
  const float meteorDepth = pass.kept.meteorDepth;
  for (size_t i = 0; i < records.size(); ++i) {
    ImpactRecord& record = records[static_cast<int>(i)];
    const float kf = static_cast<float>(record.variant % 8) / 7.0f;
    for (int32_t j = 0; j < 5; ++j) {
      char name[92];
      std::snprintf(name, sizeof(name), "rock%02d_%02d", record.variant, j + 1);
      cMesh* mesh = model->GetMesh(name);
      if (mesh == nullptr) continue;
      // Five directions 72 degrees apart, rising and falling over a second.
      const float angle = static_cast<float>(j) * kBurstPi * 2.0f / 5.0f + kf * kBurstPi;
      const float lift = std::sin(record.age * kBurstPi) * (0.3f + 0.2f * static_cast<float>(j) / 5.0f);
      const VECTOR3 d{std::sin(angle), lift, std::cos(angle)};
      record.position.z = meteorDepth;
      const VECTOR3 at = record.position.Add(d.Scale(record.age * (kf * 0.5f + 1.0f)));
      drawMesh(mesh,
               rotateY(kf * kBurstPi) * rotateZ(record.angle) * scaleMatrix(0.01f) * translateMatrix(at.x, at.y, at.z));
    }
    record.age += pass.renderer.frameTime;
    // The last record takes its place and waits for the next call.
    if (record.age > 1.0f) {
      record = records.back();
      records.pop_back();
    }
  }
}

}  // namespace zqv
