// The world's particle emitters: gun smoke, trails, bursts at the marker
// points, puffs, the vehicles' wheel dust and exhaust, the burning entity,
// the ground-change sparks and the dust clouds of the ground tools. The particle words: position, direction, the
// three shape values (life, size, growth), start angle, spin and colour.
#include "minigame/world/internal/particles.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/particle_world.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/level_objects.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

float rnd() { return static_cast<float>(NextRandom() % 10000) / 10000.0f; }
float rnd1() { return static_cast<float>(NextRandom() % 1000) / 1000.0f; }

// The colour with the vehicles' particle alpha in its high byte.
uint32_t colourOf(const WorldValues& values, uint32_t r, uint32_t g, uint32_t b) {
  return (static_cast<uint32_t>(values.vehicle.particleAlpha & 0xFF) << 24) | ((b & 0xFF) << 16) | ((g & 0xFF) << 8) |
         (r & 0xFF);
}

uint32_t grey(const WorldValues& values) {
  const uint32_t g = static_cast<uint32_t>(NextRandom() % 155 + 100);
  return colourOf(values, g, g, g);
}

// Spin and start angle as every emitter draws them, then the colour.
void spawn(cParticleWorld* world, const VECTOR3& at, const VECTOR3& direction, float p1, float p2, float p3,
           uint32_t colour, float spin = -1.0f) {
  if (world == nullptr) return;
  const float angle = static_cast<float>(NextRandom() % 3140) / 1000.0f;
  const float turn = spin >= 0 ? spin : static_cast<float>(NextRandom() % 10) / 10000.0f;
  world->Spawn(makeParticle(at, direction, p1, p2, p3, angle, turn, colour));
}

float spread(int32_t range, int32_t offset, float scale) {
  return static_cast<float>(NextRandom() % range - offset) * scale;
}

}  // namespace

bool WorldParticles::emitVehicleParticles(int32_t index, int32_t mode) {
  WorldObjectDesc& record = r.vehicles[index];
  ecs::Entity* entity = record.entity.get();
  if (entity == nullptr) return false;
  r.applyPartMatrices(index);
  cObjectEntry* model = r.objects != nullptr ? r.objects->Search(record.modelName) : nullptr;
  if (model == nullptr) return true;
  const float s = std::clamp(record.speedFactor, 0.0f, 1.0f);
  const antMenu* front = r.game() != nullptr ? r.game()->frontEnd : nullptr;
  const auto running = [front](int32_t timer) {
    return front != nullptr && front->worldValues().effectTimers[timer] > 0;
  };
  const DualWheels* wheels = entity->getComponent<DualWheels>();
  if (mode == 2 && wheels != nullptr) {
    static constexpr const char* kPatterns[4] = {"kerek_jobbelso*", "kerek_jobbhatso*", "kerek_balelso*",
                                                 "kerek_balhatso*"};
    for (int32_t w = 0; w < 4; ++w) {
      const WheelSet& set = wheels->sets[w < 2 ? 1 : 0];
      const b2Body* body = set.bodies[w % 2];
      if (body == nullptr) continue;
      const float skid = emitterWheelSkid(body->GetAngularVelocity(), body->GetLinearVelocity().x);
      const cMesh* mesh = model->FindMesh(kPatterns[w], nullptr);
      if (mesh == nullptr) continue;
      MATRIX4 placed;
      mesh->GetMatrix(&placed);
      const VECTOR3 t{placed.m[12], placed.m[13], placed.m[14]};
      float y = t.y;
      if (!running(0) && set.contacts[w % 2] > 0 && s > 0.02f && std::fabs(skid) > 0.03f) {
        y = t.y - 0.5f;
        const VECTOR3 direction{(2.0f * s + 1.5f) * 0.5f, -0.5f, rnd1() - 0.5f};
        spawn(r.sharedParticles, VECTOR3{t.x, y, t.z - 0.2f}, direction, (0.2f * s + 0.05f) * 3.0f,
              (0.5f * s + 0.2f) * 0.3f * 2.0f, (static_cast<float>(NextRandom() % 500) / 1000.0f + 2.0f) * s,
              colourOf(r.values, 131, 131, 131));
      }
      if (running(1)) {
        const VECTOR3 direction{2.0f * s + 1.5f, -0.5f, rnd1() - 0.5f};
        const float load = std::clamp(2.0f * record.speedFactor, 0.0f, 1.0f);
        spawn(r.sharedParticles, VECTOR3{t.x, y, t.z - 0.2f}, direction, (0.2f * s + 0.05f) * 3.0f,
              (0.5f * load + 0.2f) * 0.3f * 2.0f, (static_cast<float>(NextRandom() % 500) / 1000.0f + 2.0f) * s,
              colourOf(r.values, 0, 0, 0));
      }
      if (running(2)) {
        const VECTOR3 direction{rnd1() * 0.2f - 0.1f, -5.5f, rnd1() * 0.2f - 0.1f};
        spawn(r.sharedParticles, VECTOR3{t.x, y, t.z + 0.8f}, direction, (0.2f * s + 0.05f) * 3.0f,
              (0.5f * s + 0.2f) * 2.0f, (static_cast<float>(NextRandom() % 500) / 1000.0f + 1.0f) * s,
              colourOf(r.values, 250, 0, 0));
      }
    }
  }
  if (!record.exhaustNames.empty()) {
    const int32_t pick = NextRandom() % static_cast<int32_t>(record.exhaustNames.size());
    const cMesh* pipe = model->GetMesh(record.exhaustNames[pick]);
    if (pipe != nullptr) {
      MATRIX4 local;
      MATRIX4 placed;
      pipe->GetLocalMatrix(&local);
      pipe->GetMatrix(&placed);
      const MATRIX4 m = local * placed;
      const VECTOR3 at{m.m[12] + r.worldOffset.x, m.m[13] + r.worldOffset.y, m.m[14] + r.worldOffset.z};
      for (int32_t k = 0; k < (record.wheelState != 0 ? 2 : 1); ++k) {
        const float a = rnd1() - 0.5f;
        const float b = rnd1() - 0.5f;
        const float p1 = (static_cast<float>(NextRandom() % 500) / 1000.0f + 0.05f) * ((1.0f - s) * 0.5f + 0.5f);
        const float p2 = static_cast<float>(NextRandom() % 150) / 1000.0f + 0.05f;
        const float p3 = static_cast<float>(NextRandom() % 500) / 1000.0f + 1.0f + 10.0f * s;
        const uint32_t g = static_cast<uint32_t>(NextRandom() % 155 + 100);
        // Blue smoke on nitro.
        const uint32_t colour = record.wheelState != 0
                                    ? colourOf(r.values, static_cast<uint32_t>(static_cast<float>(g) * 0.4f),
                                               static_cast<uint32_t>(static_cast<float>(g) * 0.4f), g)
                                    : colourOf(r.values, g, g, g);
        spawn(r.sharedParticles, at, VECTOR3{-0.5f, b, a}, p1, p2, p3, colour);
      }
    }
  }
  return true;
}

void WorldParticles::applyPartMatrices(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(r.vehicles.size())) return;
  WorldObjectDesc& record = r.vehicles[index];
  if (record.partMatrices.empty() || r.objects == nullptr) return;
  cObjectEntry* model = r.objects->Search(record.modelName);
  if (model == nullptr) return;
  int32_t i = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next)
    mesh->SetMatrix(record.partMatrices[i++]);
}

float emitterWheelSkid(float w, float vx) {
  const float ahead = 1.292f * vx;
  return ahead > 10.0f ? ahead - 10.0f : -w - ahead;
}

void WorldParticles::emitParticles() {
  if (r.sharedParticles == nullptr || (r.scene() != nullptr && r.scene()->isPaused())) return;
  cXClock* clock = r.kernel != nullptr ? r.kernel->m_clock : nullptr;
  const float dt = clock != nullptr ? clock->GetElapsedTime() : 0.0f;
  r.sharedParticles->Update(dt);
  if (r.dustParticles != nullptr) r.dustParticles->Update(dt);
  const int32_t n = ++r.particleFrame;
  const int32_t mode = r.minigameMode();

  if (n % 4 == 0 && r.scene() != nullptr && r.scene()->worldValues().gunSmokeTime > 0) {
    const float a = rnd() - 0.5f;
    const float b = rnd() - 0.5f;
    const VECTOR3 direction{(rnd() + 0.2f) * 3.0f, b, a * 0.1f};
    spawn(r.sharedParticles, r.scene()->worldValues().gunMuzzle, direction, 2.0f, 0.1f, 0.5f, grey(r.values));
  }
  if (n % 2 == 0) {
    for (const VECTOR3& point : r.effectsPart->trailPoints) {
      const float a = rnd() - 0.5f;
      const float b = rnd() - 0.5f;
      const VECTOR3 direction{rnd() - 0.2f, b * 7.0f, a * 1.1f};
      spawn(r.sharedParticles, point, direction, 3.0f, 0.5f, 0.5f, grey(r.values));
    }
  }
  if (!r.effectsPart->markerPoints.empty()) {
    // One burst a frame, the newest point first.
    const VECTOR3 point = r.effectsPart->markerPoints.back();
    const int32_t count = mode == 5 ? 5 : 10;
    for (int32_t i = 0; i < count; ++i) {
      const float a = rnd() - 0.5f;
      const float b = rnd() - 0.5f;
      const VECTOR3 direction{(rnd() - 0.5f) * 12.0f, b * 12.0f, a * 12.0f};
      spawn(r.sharedParticles, point, direction, 3.0f, mode == 5 ? 0.8f : 1.1f, 0.3f, grey(r.values));
    }
    r.effectsPart->markerPoints.pop_back();
  }
  if (n % 3 == 0 && !r.effectsPart->puffPoints.empty()) {
    const VECTOR3 point = r.effectsPart->puffPoints.back();
    for (int32_t i = 0; i < 5; ++i) {
      const float a = rnd() - 0.5f;
      const float b = -0.4f - rnd();
      const VECTOR3 direction{(rnd() - 0.5f) * 2.0f, b * 7.0f, a * 2.0f};
      const uint32_t g = static_cast<uint32_t>(NextRandom() % 155 + 100);
      spawn(r.sharedParticles, point, direction, 2.0f, 0.5f, 0.3f, colourOf(r.values, g / 2, g / 2, g));
    }
    r.effectsPart->puffPoints.clear();
  }
  if (n % 8 != 0) return;

  for (int32_t i = 0; i < static_cast<int32_t>(r.vehicles.size()); ++i) {
    // A vehicle whose entity is gone ends the pass for the ones after it.
    if (!r.emitVehicleParticles(i, mode)) break;
  }
  const RigidBody* burning =
      r.eventsPart->smokingEntity != nullptr ? r.eventsPart->smokingEntity->getComponent<RigidBody>() : nullptr;
  if (burning != nullptr && !burning->bodies.empty() && burning->bodies.front() != nullptr) {
    const b2Body* body = burning->bodies.front();
    int32_t layer = r.scene() != nullptr ? r.scene()->groundsPart().currentGround : 0;
    const float bz = r.frameSteps.worldLayerDepth ? r.frameSteps.worldLayerDepth(body->GetWorld(), layer) : 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
      const VECTOR3 at{body->GetPosition().x + spread(200, 100, 0.02f), body->GetPosition().y + spread(100, 0, 0.02f),
                       bz + spread(200, 100, 0.02f)};
      const VECTOR3 direction{spread(400, 200, 3.0f / 200), spread(200, 50, 3.0f / 200), spread(400, 200, 3.0f / 200)};
      spawn(r.sharedParticles, at, direction, 3.0f, 2.5f, 1.0f, grey(r.values));
    }
  }
  for (const GroundChangeRecord& change : r.eventsPart->groundChanges) {
    for (int32_t k = 0; k < 15; ++k) {
      const VECTOR3 at{
          change.x + spread(200, 100, 0.02f) + static_cast<float>(change.halfWidth) * static_cast<float>(k) / 20.0f,
          change.height + spread(100, 0, 0.02f), change.depth + spread(200, 100, 0.02f)};
      const VECTOR3 direction{spread(40, 20, 3.0f / 20), spread(20, 5, 3.0f / 20), spread(40, 20, 3.0f / 20)};
      const float spin = static_cast<float>(NextRandom() % 100) / 10000.0f;
      const uint32_t colour = change.layer != 0 ? colourOf(r.values, 0, 120, 250) : colourOf(r.values, 250, 60, 0);
      spawn(r.dustParticles, at, direction, 1.5f, 2.5f, 4.0f, colour, spin);
    }
  }
  r.eventsPart->groundChanges.clear();
}

void WorldParticles::spawnGroundDust(float x, float, float y, float width) {
  const ecs::Entity* ground =
      r.scene() != nullptr ? r.scene()->getGround(r.scene()->groundsPart().currentGround).get() : nullptr;
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  if (map == nullptr || map->heights.size() < 2 || map->spacing <= 0) return;
  const auto heightAt = [map](float p) { return clampedHeightAt(*map, p); };
  const auto draw = [](int32_t m) { return static_cast<float>(NextRandom() % m); };
  // Words in order: position, then 0.5 in the first direction word, and
  // each value drawn in the order the words come.
  for (int32_t i = 0; i < 75; ++i) {
    const float px = x + draw(50) * width / 50.0f;
    sParticleDesc d;
    d.position = VECTOR3{px, heightAt(px), y + 1.0f};
    d.velocity.x = 0.5f;
    d.velocity.y = draw(300) / 1000.0f + 0.2f;
    d.velocity.z = draw(1000) / 1000.0f + 0.5f;
    d.life = draw(1000) * 1.8f / 1000.0f + 0.8f;
    d.size = draw(1000) * 0.6f / 1000.0f + 0.1f;
    d.growth = draw(500) / 1000.0f + 0.2f;
    d.lifeFraction = 1.0f;
    d.rotation = draw(3140) / 1000.0f;
    d.spin = draw(10) / 10000.0f;
    d.colour = (static_cast<uint32_t>(r.values.vehicle.particleAlpha & 0xFF) << 24) | 0xa2846u;
    if (r.sharedParticles != nullptr) r.sharedParticles->Spawn(d);
  }
  for (int32_t i = 0; i < 75; ++i) {
    const float px = x + draw(50) * width / 50.0f;
    sParticleDesc d;
    d.position = VECTOR3{px, heightAt(px), y};
    d.velocity.x = 0.5f;
    d.velocity.y = draw(1000) / 1000.0f + 0.7f;
    d.velocity.z = draw(1000) / 1000.0f - 0.5f;
    d.life = draw(1000) * 1.5f / 1000.0f + 0.2f;
    d.size = draw(1000) * 0.5f / 1000.0f + 2.5f;
    d.growth = (draw(500) / 1000.0f + 1.5f) * 0.5f;
    d.lifeFraction = 1.0f;
    d.rotation = draw(3140) / 1000.0f;
    d.spin = draw(10) / 10000.0f;
    d.colour = (static_cast<uint32_t>(r.values.vehicle.particleAlpha & 0xFF) << 24) | 0x838383u;
    if (r.dustParticles != nullptr) r.dustParticles->Spawn(d);
  }
}

// --- the renderer's entries ---

void jzvrender::emitParticles() { particlesPart->emitParticles(); }
void jzvrender::spawnGroundDust(float x, float spare, float y, float width) {
  particlesPart->spawnGroundDust(x, spare, y, width);
}
bool jzvrender::emitVehicleParticles(int32_t index, int32_t mode) {
  return particlesPart->emitVehicleParticles(index, mode);
}
void jzvrender::applyPartMatrices(int32_t index) { particlesPart->applyPartMatrices(index); }

}  // namespace zqv
