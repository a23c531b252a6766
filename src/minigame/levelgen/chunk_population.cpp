// Each new track chunk, x0 to x1, filled on the current playable ground from
// reproducible streams: powerups and fuel from the two streams that outlive
// a chunk, the hazards from a stream of the level seed per kind.
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/car_ai/car_ai_game.h"
#include "minigame/components/object_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/factory/object_behaviours.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/placement_support.h"
#include "minigame/render/noise_hash.h"
#include "minigame/state/ant_menu.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

namespace {

constexpr int32_t kBuckets = 1000;
constexpr int32_t kHazardOrder[] = {4, 2, 8, 16, 0x80, 0x100, 0x200};
// Star counts of the pattern kinds (kind k has k + 1 rows), and the order
// the patterns are taken in.
constexpr int32_t kPatternStars[] = {1, 3, 6, 10, 15};
constexpr int32_t kPatternOrder[] = {0, 1, 3, 2, 1, 0, 2, 3, 1, 2};

// The current playable ground, its height map and its world.
struct ChunkGround {
  EntityHandle ground;
  const HeightMap2d* map = nullptr;
  EntityHandle physicalWorld;
  float h(float x) const { return levelgen::heightAt(*map, x); }
  float sample(int64_t q) const {
    const std::vector<float>& s = map->heights;
    return s.empty() ? 0.0f : s[static_cast<size_t>(std::clamp<int64_t>(q, 0, static_cast<int64_t>(s.size()) - 1))];
  }
};

bool currentChunkGround(const Scene& scene, ChunkGround& out) {
  out.ground = scene.playableGround(scene.groundsPart().currentPlayable);
  const ecs::Entity* entity = out.ground.get();
  out.map = entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
  if (out.map == nullptr) return false;
  out.physicalWorld = scene.worldOf(out.ground);
  if (!out.physicalWorld.isAlive()) out.physicalWorld = levelgen::physicalWorldOf(scene, out.ground);
  return true;
}

bool flagAt(const Scene& scene, float x, int32_t bit) { return (scene.trackFlagsAt(x) & bit) != 0; }

// A star at sample q into its bucket (bucket 0, with the guard's line,
// past the last one).
void placeStar(Scene& scene, EntityFactory& factory, const ChunkGround& g, int64_t q, float y) {
  EntityHandle star;
  const float x = static_cast<float>(q) * g.map->spacing;
  factory.createCollectable(star, g.physicalWorld, g.ground, VECTOR2{x, y}, 0.78f, 0.78f, 40, 0, 0.0);
  int64_t bucket = q / 30;
  if (bucket < 0 || bucket >= kBuckets) {
    std::printf("ERROR fixarray[index] \n");
    bucket = 0;
  }
  if (scene.levelGen().cellEntities.size() < static_cast<size_t>(kBuckets))
    scene.levelGen().cellEntities.resize(kBuckets);
  scene.levelGen().cellEntities[static_cast<size_t>(bucket)].push_back(star);
}

// One chunk's hazards: where they go and what makes them.
struct HazardChunk {
  Scene& sc;
  EntityFactory& factory;
  const ChunkGround& g;
  int32_t x0;
  int32_t x1;
};

void placeRockHazards(const HazardChunk& h, uint32_t c, int32_t& rockCounter) {
  Scene& sc = h.sc;
  const ChunkGround& g = h.g;
  int64_t w = 0;  // from the last rock's track value
  for (int64_t x = int64_t{h.x0} + c % 40 + 50; x < h.x1;) {
    const auto fx = static_cast<float>(x);
    const bool flagged = flagAt(sc, fx, 4);
    c = placementStep(c);
    if (flagged) {
      w = std::min<int64_t>(sc.trackValueAt(fx) - 1, 8);
      EntityHandle rock;
      h.factory.createRock(rock, g.physicalWorld, g.ground, VECTOR2{fx, g.h(fx)}, 1.5f, 5.5f, 0.0f);
      sc.levelGen().rockList.emplace_back(fx, rockCounter++);
    }
    x += static_cast<int64_t>(c % static_cast<uint32_t>(40 - 2 * w)) + 50 - 4 * w;
  }
}

// Forward off steep climbs and crests, at most 30 steps in all.
float pastClimbsAndCrests(const Scene& sc, float x) {
  for (int32_t steps = 0; steps < 30; ++steps) {
    float nx = 0.0f;
    float ny = 1.0f;
    ai3::groundNormalCentral(sc, x, nx, ny);
    if (!((ny < 0.985f && nx < 0.0f) || ai3::isCrest(sc, x))) break;
    x += 1.0f;
  }
  return x;
}

void placeMineHazards(const HazardChunk& h, uint32_t c) {
  Scene& sc = h.sc;
  const ChunkGround& g = h.g;
  int32_t groups = 0;
  for (float x = static_cast<float>(int64_t{h.x0} + c % 10 + 70); x < static_cast<float>(h.x1);) {
    c = placementStep(c);
    if (flagAt(sc, x, 2)) {
      const float y = g.h(x) + 0.05f;
      x = pastClimbsAndCrests(sc, x);
      ++groups;
      int32_t n = 1;
      if (groups >= 7 && (groups - 7) % 6 == 0) n = c % 10 > 7 ? 3 : 2;
      for (int32_t i = 0; i < n; ++i) {
        EntityHandle mine;
        h.factory.createMinePickup(mine, g.physicalWorld, g.ground, VECTOR2{x, y}, 0.75f, 0.75f, -1.1f);
        x += 1.5f;
      }
    }
    const uint32_t r = c % 10;
    x += static_cast<float>(r == 4 || r == 5 ? c % 5 + 15 : r == 6 ? 36 : r == 8 ? 40 : r + 20);
  }
}

void placeBalloonHazards(const HazardChunk& h, uint32_t c, int32_t tier) {
  const ChunkGround& g = h.g;
  const int64_t d = tier == 5 || tier == 6 ? 105 : 210;
  for (int64_t x = int64_t{h.x0} + d + c % 110; x < h.x1; x += d + c % 110) {
    c = placementStep(c);
    const auto fx = static_cast<float>(x);
    EntityHandle balloon;
    h.factory.createSpecial(balloon, g.physicalWorld, g.ground, VECTOR2{fx, g.h(fx) + 5.0f}, 0.75f, 0.75f, false,
                            false);
    attachBalloonBehaviour(h.sc, balloon, 2.5f);
  }
}

void placeBallHazards(const HazardChunk& h, uint32_t c) {
  Scene& sc = h.sc;
  const ChunkGround& g = h.g;
  int64_t x = int64_t{h.x0} + c % 30 + 50;
  const int32_t k = (sc.trackValueAt(static_cast<float>(x)) - 1) % 3;
  for (; x < h.x1; x += c % 30 + 50) {
    c = placementStep(c);
    const auto fx = static_cast<float>(x);
    if (!flagAt(sc, fx, 16)) continue;
    const float y = g.h(fx) + 0.1f;
    const uint32_t r = c % 100;
    EntityHandle ball;
    h.factory.createBall(ball, g.physicalWorld, g.ground, VECTOR2{fx, y + 1.0f}, 1.0f, 2, 0.0f);
    if (k > 0 && r > 30) {
      const float m = r < 51 ? 1.0f : 0.4f;
      h.factory.createBall(ball, g.physicalWorld, g.ground, VECTOR2{fx - 2.0f, y + m}, m, 2, 0.0f);
    }
  }
}

// One falling row of n meteors, logs or lit rocks from x up the slope.
void placeFallingRow(const HazardChunk& h, int32_t kind, float fx, int32_t n) {
  const ChunkGround& g = h.g;
  for (int32_t i = 0; i < n; ++i) {
    const VECTOR2 at{fx + 0.3f * static_cast<float>(i), g.h(fx) + 0.4f + 0.3f * static_cast<float>(i)};
    EntityHandle made;
    if (kind == 0x80) {
      h.factory.createProjectile(made, g.physicalWorld, g.ground, at, VECTOR2{0.0f, 0.0f}, 0.0f, 0.1f, 2, 1, 0);
    } else if (kind == 0x100) {
      h.factory.createFaronk(made, g.physicalWorld, g.ground, at, 0.2f, 2, false);
    } else {
      h.factory.createRocklit(made, g.physicalWorld, g.ground, at, 0.2f, 2, false);
    }
    if (ecs::Entity* alive = made.get()) alive->addComponent<extrameteor>();
  }
}

// Meteors, logs and lit rocks: short rows falling onto the track.
void placeFallingHazards(const HazardChunk& h, uint32_t c, int32_t kind) {
  Scene& sc = h.sc;
  const bool meteors = kind == 0x80;
  const uint32_t base = meteors ? 20u : 30u;
  const uint32_t lead = meteors ? 10u : 20u;
  bool switched = false;
  int64_t x = int64_t{h.x0} + c % base + lead;
  const int32_t e = sc.trackValueAt(static_cast<float>(x)) - 1;
  while (x < h.x1) {
    c = placementStep(c);
    const auto fx = static_cast<float>(x);
    if (flagAt(sc, fx, kind)) {
      int32_t n = static_cast<int32_t>(c & 3u) + 1;
      if (meteors) {
        const int32_t v = sc.trackValueAt(fx);
        if (v > 2) switched = true;
        if (v == 1) n *= 3;
      } else if (kind == 0x100 && e <= 1) {
        n = 2 * static_cast<int32_t>(c & 3u) + 2;
      }
      placeFallingRow(h, kind, fx, n);
    }
    x += meteors && switched ? c % 30 + 20 : c % base + lead;
  }
}

}  // namespace

void EditorControlSystem::placePowerups(ecs::World* entityWorld, int32_t, int32_t x0, int32_t x1) {
  if (!scene || modeSettings().pickupBoxes == 0) return;
  ChunkGround g;
  if (!currentChunkGround(*scene, g)) return;
  EntityFactory factory(scene.get(), entityWorld);
  const int64_t before = powerupsPlaced;
  powerupsPlaced = 0;
  const int64_t b = 15 * before + 60;
  const float size = modeSettings().mode == 3 ? 1.0f : 0.6f;
  int64_t x = int64_t{x0} + powerupStream % 50 + 2 * b;
  while (x < x1) {
    powerupStream = placementStep(powerupStream);
    const auto fx = static_cast<float>(x);
    EntityHandle powerup;
    factory.createPowerapp(powerup, g.physicalWorld, g.ground, fx, g.h(fx), size, size,
                           static_cast<int32_t>(powerupStream));
    ++powerupsPlaced;
    x += powerupStream % 50 + 2 * b;
  }
}

void EditorControlSystem::placeFuel(ecs::World* entityWorld, int32_t, int32_t x0, int32_t x1) {
  if (!scene) return;
  ChunkGround g;
  if (!currentChunkGround(*scene, g)) return;
  EntityFactory factory(scene.get(), entityWorld);
  const int32_t mode = modeSettings().mode;
  const int64_t before = fuelCansPlaced;
  fuelCansPlaced = 0;
  const int64_t e = mode == 7 ? 102 : 20 * before + 100;
  const uint32_t d = mode == 7 ? 1u : 80u;
  const float f = scene->levelGen().fuelAmount;
  int64_t x = int64_t{x0} + e + fuelStream % d;
  int64_t growth = 0;
  while (x < x1) {
    fuelStream = placementStep(fuelStream);
    const auto fx = static_cast<float>(x);
    EntityHandle can;
    factory.createFuel(can, g.physicalWorld, g.ground, fx, g.h(fx), f, 2.0f * f, 17.5f);
    ++fuelCansPlaced;
    if (mode == 6) scene->setTrackCells(static_cast<int32_t>(fx - 11.0f), static_cast<int32_t>(fx + 11.0f), 0, 0);
    x += growth + fuelStream % d + e;
    if (mode != 7) growth += 10;
  }
}

void EditorControlSystem::placeStars(ecs::World* entityWorld, int32_t, int32_t x0, int32_t x1) {
  if (!scene || modeSettings().segmentPlacementB == 0) return;
  ChunkGround g;
  if (!currentChunkGround(*scene, g)) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);

  if (modeSettings().mode == 4) {
    // A line of stars 7 above the ground 70 samples further on.
    const auto n = static_cast<int64_t>(g.map->heights.size());
    for (int64_t e = int64_t{x0} + NextRandom() % 20 + 20; e < int64_t{x1} - 10; e += 5) {
      const int64_t q = 2 * e;
      const float ahead = n > 0 ? g.map->heights[static_cast<size_t>((q + 70) % n)] : 0.0f;
      placeStar(sc, factory, g, q, ahead + 7.0f);
    }
    return;
  }

  const int64_t tier = levelgen::frontEndValues(frontEndOf()).tier;
  const int64_t a = int64_t{x0} + NextRandom() % 20 + 20;
  const int64_t b = int64_t{x1} - 10;
  int64_t budget = (25 - tier) * (b - a) * 2 / 200;
  std::vector<int32_t> patterns;
  for (size_t k = 0; budget > 0; ++k) {
    const int32_t kind = kPatternOrder[k % std::size(kPatternOrder)];
    patterns.push_back(kind);
    budget -= kPatternStars[kind];
  }
  // A budget that is not positive (tier 25 on) places no stars.
  if (patterns.empty()) return;
  const int64_t d = (b - a) / static_cast<int64_t>(patterns.size() + 1);
  int64_t e = a;
  for (int32_t kind : patterns) {
    if (e >= b) break;
    const int64_t r = NextRandom() % 4;
    for (int64_t j = 0; j <= kind; ++j) {
      for (int64_t i = 0; i < kind + 1 - j; ++i) {
        const int64_t q = 2 * e + j + 3 * i;
        placeStar(sc, factory, g, q, g.sample(q) + 1.2f + static_cast<float>(j + r + 1) * 1.5f);
      }
    }
    // A spacing under two samples would take a remainder by 0.
    const int64_t spread = 6 * d / 10;
    e += (spread > 0 ? NextRandom() % spread : 0) + 7 * d / 10;
  }
}

void EditorControlSystem::placeHazards(ecs::World* entityWorld, int32_t seed, int32_t x0, int32_t x1, int32_t kinds) {
  if (!scene) return;
  ChunkGround g;
  if (!currentChunkGround(*scene, g)) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  const int32_t tier = levelgen::frontEndValues(frontEndOf()).tier;
  const HazardChunk chunk{sc, factory, g, x0, x1};

  for (int32_t kind : kHazardOrder) {
    if ((kinds & kind) == 0) continue;
    const uint32_t c = noiseHash(static_cast<uint32_t>(seed));
    if (kind == 4) {
      placeRockHazards(chunk, c, rockCounter);
    } else if (kind == 2) {
      placeMineHazards(chunk, c);
    } else if (kind == 8) {
      placeBalloonHazards(chunk, c, tier);
    } else if (kind == 16) {
      placeBallHazards(chunk, c);
    } else {
      placeFallingHazards(chunk, c, kind);
    }
  }
}

}  // namespace zqv
