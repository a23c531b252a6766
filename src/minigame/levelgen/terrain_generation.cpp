// The terrain of the playable grounds: a whole level's profiles, one more
// chunk while the player drives, the two further forms, and the shapes
// stamped into the ground in the mode that asks for them.
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cstdio>

#include "kernel/random.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/shape_library.h"
#include "minigame/render/noise_hash.h"
#include "minigame/render/terrain_shaper.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

using levelgen::FrontEndValues;

namespace {

// The windows of the shape stamping, in half sample indices.
constexpr int32_t kShapeWindows[9][2] = {{80, 130},  {160, 210}, {240, 310}, {340, 420},  {440, 550},
                                         {640, 720}, {740, 860}, {880, 960}, {1000, 1300}};
constexpr int32_t kShapeSets = 5;
constexpr int32_t kShapesPerSet = 24;

int32_t groundLength(const FrontEndValues& values) {
  return modeSettings().mode == 3 ? 2 * values.trackLength : 2 * values.trackLength + 20;
}

HeightMap2d* groundHeightMap(const EntityHandle& ground) {
  ecs::Entity* entity = ground.get();
  return entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
}

}  // namespace

TerrainShaper EditorControlSystem::makeShaper() const {
  TerrainShaper shaper;
  shaper.boundaryEasing = modeSettings().smoothTerrainJoins != 0 && chunkFlag;
  return shaper;
}

namespace levelgen {

FrontEndValues frontEndValues(const antMenu* menu) {
  FrontEndValues values;
  if (menu == nullptr) return values;
  values.trackLength = menu->trackLength;
  values.startValue = menu->trackStart;
  values.level = menu->sellevel2;
  values.tier = menu->currentTier();
  values.selection = menu->selectedCar;
  values.levelSeed = menu->levelSeed;
  return values;
}

EntityHandle physicalWorldOf(const Scene& scene, const EntityHandle& ground) {
  if (const HeightMap2d* map = groundHeightMap(ground); map != nullptr && map->world.isAlive()) return map->world;
  EntityHandle owner = scene.worldOf(ground);
  if (owner.isAlive()) return owner;
  const int32_t index = scene.groundIndexOf(ground);
  return scene.getWorld(index);
}

void prepareGround(EntityFactory& factory, const TerrainShaper& shaper, const EntityHandle& physicalWorld,
                   const EntityHandle& ground, const b2Filter& filter, uint32_t seed, int32_t roughness, bool build) {
  if (!ground.isAlive()) return;
  // The factory's reset: bodies and samples go, a fresh profile with the
  // world handle comes; then the seeded recombination of the base terrain.
  factory.generateGround(physicalWorld, ground, filter, 0.0f, 0.0f, 0.0f, false);
  HeightMap2d* map = groundHeightMap(ground);
  if (map == nullptr || factory.scene == nullptr) return;
  TerrainShaper profile = shaper;
  profile.source = &factory.scene->terrain().baseHeights;
  profile.seed = seed;
  profile.segmentCount = std::max(roughness, 1);
  profile.begin();
  profile.generate(map->heights);
  map->deformation.assign(map->heights.size(), 0.0f);
  if (build) factory.rebuildGroundChain(physicalWorld, ground, filter);
}

void prepareGroundFromTables(EntityFactory& factory, const EntityHandle& physicalWorld, const EntityHandle& ground,
                             const b2Filter& filter, int32_t startValue, int32_t trackLength) {
  if (!ground.isAlive()) return;
  factory.generateGround(physicalWorld, ground, filter, 0.0f, 0.0f, 0.0f, false);
  HeightMap2d* map = groundHeightMap(ground);
  if (map == nullptr || factory.scene == nullptr) return;
  // The fixed terrain's stretch from the start value on.
  const std::vector<float>& base = factory.scene->terrain().baseHeights;
  const auto size = static_cast<int64_t>(base.size());
  const int64_t begin = std::clamp<int64_t>(2 * int64_t{startValue}, 0, size);
  const int64_t end = std::clamp<int64_t>(begin + 2 * int64_t{std::max(trackLength, 0)}, begin, size);
  map->heights.assign(base.begin() + begin, base.begin() + end);
  map->deformation.assign(map->heights.size(), 0.0f);
}

void shapeGroundEnd(EntityFactory&, const EntityHandle&, const EntityHandle&, const b2Filter&, uint32_t, bool, float,
                    int32_t) {}

}  // namespace levelgen

namespace {

// Steps 2 and 4 of a terrain: the base profile B.
std::vector<float> baseProfile(const EditorControlSystem& editor, const Scene& scene, float slope) {
  TerrainShaper shaper = editor.makeShaper();
  shaper.source = &scene.terrain().baseHeights;
  shaper.begin();
  std::vector<float> base;
  shaper.generate(base);
  smoothProfile(base, 2);
  if (modeSettings().smoothTerrainJoins != 0) {
    shaper.setSlopeWithClimb(base, slope, scene.levelGen().climbValue);
  } else {
    shaper.setSlope(base, slope);
  }
  return base;
}

b2Filter zeroFilter() {
  b2Filter filter;
  filter.categoryBits = 0;
  filter.maskBits = 0;
  filter.groupIndex = 0;
  return filter;
}

// Step 6: the outer grounds' ends.
void finishOuterGrounds(EntityFactory& factory, const Scene& scene, uint32_t a) {
  if (scene.grounds.empty()) return;
  const EntityHandle& first = scene.grounds.front();
  levelgen::shapeGroundEnd(factory, levelgen::physicalWorldOf(scene, first), first, zeroFilter(), a, false, 1.5f, 30);
  a = noiseHash(a);
  const EntityHandle& last = scene.grounds.back();
  levelgen::shapeGroundEnd(factory, levelgen::physicalWorldOf(scene, last), last, zeroFilter(), a, true, -3.0f, 30);
}

}  // namespace

void EditorControlSystem::generateTerrain(ecs::World* entityWorld, int32_t roughness, float slope, uint32_t seed) {
  usedPositions.clear();
  chunkFlag = false;
  if (!scene) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  const std::vector<float> base = baseProfile(*this, sc, slope);
  uint32_t a = noiseHash(seed);
  const FrontEndValues values = levelgen::frontEndValues(frontEndOf());
  const MinigameModeSettings& mode = modeSettings();
  const int32_t length = groundLength(values);

  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    const EntityHandle ground = sc.playableGround(i);
    if (!ground.isAlive()) continue;
    const bool current = i == sc.groundsPart().currentPlayable;
    const EntityHandle physicalWorld = levelgen::physicalWorldOf(sc, ground);
    const b2Filter filter = sc.groundFilter(ground);
    const TerrainShaper shaper = makeShaper();
    if (mode.mode == 3) {
      levelgen::prepareGroundFromTables(factory, physicalWorld, ground, filter, values.startValue, values.trackLength);
    } else {
      levelgen::prepareGround(factory, shaper, physicalWorld, ground, filter, a, roughness, current);
    }
    HeightMap2d* map = groundHeightMap(ground);
    if (map == nullptr) continue;
    smoothProfile(map->heights, 1);
    a = noiseHash(a);
    if (mode.mode != 3) shaper.normaliseOnto(map->heights, base, 8.0f);
    if (mode.smoothTerrainJoins != 0) {
      shaper.fillFlat(map->heights, 0, 50, 0.0f);
      shaper.fadeIn(map->heights, 50, 70);
    }
    map->heights.resize(static_cast<size_t>(std::max(length, 0)), 0.0f);
    map->deformation.assign(map->heights.size(), 0.0f);
    if (mode.terrainToolVariant != 0 && current) stampShapes(*map);
    if (current) factory.rebuildGroundChain(physicalWorld, ground, sc.groundFilter(ground));
  }
  finishOuterGrounds(factory, sc, a);
}

void EditorControlSystem::generateTerrainChunk(ecs::World* entityWorld, int32_t roughness, float slope, uint32_t seed,
                                               int32_t length, int32_t* firstNewSample) {
  chunkFlag = true;
  if (!scene) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  uint32_t a = noiseHash(seed);
  const std::vector<float> base = baseProfile(*this, sc, slope);
  const FrontEndValues values = levelgen::frontEndValues(frontEndOf());
  const MinigameModeSettings& mode = modeSettings();
  const size_t chunkSize = static_cast<size_t>(2 * std::max(length, 0));

  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    const EntityHandle ground = sc.playableGround(i);
    HeightMap2d* map = groundHeightMap(ground);
    if (map == nullptr) continue;
    const bool current = i == sc.groundsPart().currentPlayable;
    const EntityHandle physicalWorld = levelgen::physicalWorldOf(sc, ground);

    // The scene keeps one chunk ground per playable ground: a bare entity
    // whose profile is prepared, never built.
    if (sc.levelGen().chunkGrounds.size() <= static_cast<size_t>(i))
      sc.levelGen().chunkGrounds.resize(static_cast<size_t>(i) + 1);
    EntityHandle& chunkGround = sc.levelGen().chunkGrounds[static_cast<size_t>(i)];
    if (!chunkGround.isAlive() && entityWorld != nullptr) {
      chunkGround = entityWorld->entities->createEntity();
      factory.setEntityName(chunkGround, "chunk");
    }
    const b2Filter filter = sc.groundFilter(chunkGround);
    const TerrainShaper shaper = makeShaper();
    if (mode.mode == 3) {
      levelgen::prepareGroundFromTables(factory, physicalWorld, chunkGround, filter, values.startValue,
                                        values.trackLength);
    } else {
      levelgen::prepareGround(factory, shaper, physicalWorld, chunkGround, filter, a, roughness, false);
    }
    HeightMap2d* chunkMap = groundHeightMap(chunkGround);
    std::vector<float> chunk = chunkMap != nullptr ? chunkMap->heights : std::vector<float>();
    smoothProfile(chunk, 1);
    a = noiseHash(a);
    if (mode.mode != 3) shaper.normaliseOnto(chunk, base, 8.0f);
    chunk.resize(chunkSize, 0.0f);
    shaper.fadeEnds(chunk, 20.0f);
    if (chunkMap != nullptr) {
      chunkMap->heights = chunk;
      chunkMap->deformation.assign(chunk.size(), 0.0f);
      if (mode.terrainToolVariant != 0 && current) {
        stampShapes(*chunkMap);
        chunk = chunkMap->heights;
      }
    }

    // The chunk continues from the ground's last height.
    const size_t n = map->heights.size();
    const float offset = n > 0 && !chunk.empty() ? map->heights[n - 1] - chunk[0] : 0.0f;
    for (float c : chunk) map->heights.push_back(c + offset);
    map->deformation.resize(map->heights.size(), 0.0f);

    if (current) {
      if (firstNewSample != nullptr) *firstNewSample = static_cast<int32_t>(n);
      const b2Filter groundFilter = sc.groundFilter(ground);
      const auto last = static_cast<int32_t>((n + chunk.size()) / 20);
      for (auto segment = static_cast<int32_t>(n / 20); segment <= last; ++segment) {
        factory.buildGroundBody(physicalWorld, ground, groundFilter, segment);
      }
    }
  }
}

void EditorControlSystem::generateTerrainFromTables(ecs::World* entityWorld, int32_t, float, uint32_t seed) {
  usedPositions.clear();
  if (!scene) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  const uint32_t a = noiseHash(seed);
  const FrontEndValues values = levelgen::frontEndValues(frontEndOf());
  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    const EntityHandle ground = sc.playableGround(i);
    if (!ground.isAlive()) continue;
    const EntityHandle physicalWorld = levelgen::physicalWorldOf(sc, ground);
    levelgen::prepareGroundFromTables(factory, physicalWorld, ground, sc.groundFilter(ground), values.startValue,
                                      values.trackLength);
    if (i == sc.groundsPart().currentPlayable)
      factory.rebuildGroundChain(physicalWorld, ground, sc.groundFilter(ground));
  }
  finishOuterGrounds(factory, sc, a);
}

void EditorControlSystem::generateTerrainFromTrack(ecs::World* entityWorld, int32_t, float, uint32_t seed) {
  if (!scene) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  const size_t points = sc.levelGen().trackPoints.size();
  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    const EntityHandle ground = sc.playableGround(i);
    HeightMap2d* map = groundHeightMap(ground);
    if (map == nullptr) continue;
    map->heights.resize(points);
    for (size_t k = 0; k < points; ++k) map->heights[k] = 0.01f * sc.levelGen().trackPoints[k].y;
    map->deformation.resize(points, 0.0f);
    if (i == sc.groundsPart().currentPlayable) {
      factory.rebuildGroundChain(levelgen::physicalWorldOf(sc, ground), ground, sc.groundFilter(ground));
    }
  }
  antMenu* menu = frontEndOf();
  const auto length = static_cast<int32_t>((points * 12) / 24);
  if (menu != nullptr) menu->trackLength = length;
  sc.levelGen().exitPosition[0] = sc.levelGen().exitPosition[1] = static_cast<float>(length - 10);
  finishOuterGrounds(factory, sc, noiseHash(seed));
}

void EditorControlSystem::generateTerrainFromExit(ecs::World* entityWorld, int32_t roughness, float, uint32_t seed) {
  usedPositions.clear();
  if (!scene) return;
  Scene& sc = *scene;
  EntityFactory factory(&sc, entityWorld);
  if (const EntityHandle exit = levelgen::firstEntityWith<Exit>(entityWorld); exit.isAlive()) {
    if (const Position* at = exit.get()->getComponent<Position>()) sc.levelGen().exitPosition[0] = at->x;
  }
  const uint32_t a = noiseHash(seed);
  const TerrainShaper shaper = makeShaper();
  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    const EntityHandle ground = sc.playableGround(i);
    levelgen::prepareGround(factory, shaper, levelgen::physicalWorldOf(sc, ground), ground, sc.groundFilter(ground), a,
                            roughness, i == sc.groundsPart().currentPlayable);
  }
  const EntityHandle current = sc.playableGround(sc.groundsPart().currentPlayable);
  const HeightMap2d* currentMap = groundHeightMap(current);
  if (currentMap != nullptr) {
    for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
      if (i == sc.groundsPart().currentPlayable) continue;
      HeightMap2d* map = groundHeightMap(sc.playableGround(i));
      if (map == nullptr) continue;
      map->heights = currentMap->heights;
      TerrainNoiseGenerator noise;
      noise.placeKnots();
      noise.addProfile(map->heights, 0.1f);
      map->deformation.assign(map->heights.size(), 0.0f);
    }
    factory.rebuildGroundChain(levelgen::physicalWorldOf(sc, current), current, sc.groundFilter(current));
  }
  finishOuterGrounds(factory, sc, a);
}

bool EditorControlSystem::loadShape(int32_t set, int32_t index) {
  if (shapeLibrary.empty()) return false;
  const std::string text = readShapeFile(shapeFileName(set, index));
  if (text.empty()) return false;
  shapeLibrary.back() = parseShape(text);
  return true;
}

void EditorControlSystem::stampShapes(HeightMap2d& map) {
  if (shapeLibrary.empty()) {
    for (int32_t set = 1; set <= kShapeSets; ++set) {
      for (int32_t index = 1; index <= kShapesPerSet; ++index) {
        shapeLibrary.emplace_back();
        loadShape(set, index);
      }
    }
  }
  const FrontEndValues values = levelgen::frontEndValues(frontEndOf());
  std::vector<float>& samples = map.heights;
  const auto m = static_cast<int64_t>(samples.size());
  const int32_t target = values.tier + 1;
  int32_t placed = 0;
  bool taken[9] = {};
  for (int32_t attempt = 0; attempt < 100 && placed < target; ++attempt) {
    const auto r = static_cast<size_t>(NextRandom()) % shapeLibrary.size();
    float f = static_cast<float>(NextRandom() % 1000) * 0.4f / 1000.0f + 0.4f;
    const int32_t w = NextRandom() % 9;
    if (values.level >= 1 && values.level <= 5) {
      f *= 0.6f;
    } else if (values.level == 6) {
      f *= 0.4f;
    }
    const int64_t first = kShapeWindows[w][0];
    const int64_t last = kShapeWindows[w][1];
    if (taken[w] || 2 * first >= m || 2 * last >= m) continue;
    ++placed;
    const int64_t u = 2 * first + NextRandom() % (2 * (last - first));
    const std::vector<float>& entry = shapeLibrary[r];
    // An empty entry counts -1 and stamps nothing, yet takes its window.
    const int64_t count = static_cast<int64_t>(entry.size()) - 1;
    if (u + count >= m) continue;
    if (entry.size() >= 2) {
      const float from = samples[static_cast<size_t>(u)];
      const float to = samples[static_cast<size_t>(u + count - 1)];
      for (int64_t k = 0; k < count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        float& s = samples[static_cast<size_t>(u + k)];
        s = raisedCosine(s, from + (to - from) * t, t);
      }
    }
    for (int64_t k = 0; k < count; ++k) samples[static_cast<size_t>(u + k)] += entry[static_cast<size_t>(k)] * f;
    taken[w] = true;
  }
}

}  // namespace zqv
