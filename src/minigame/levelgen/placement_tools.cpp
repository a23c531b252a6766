// The editor's hand tools: bumps and flattening, and objects dropped by
// rules of their own. No key binds them; an editor front end calls them.
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>

#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/placement_support.h"
#include "minigame/levelgen/series_marker.h"
#include "minigame/render/height_map_tool.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

void addRandomBumps(HeightMap2d& map) {
  std::fill(map.deformation.begin(), map.deformation.end(), 0.0f);
  const auto n = static_cast<int32_t>(map.deformation.size());
  for (int32_t bump = 0; bump < n / 3; ++bump) {
    const int32_t w = NextRandom() % 15 + 15;
    const int32_t draw = NextRandom();
    const float a = static_cast<float>(NextRandom() % 10000) * 0.1f / 10000.0f + 0.1f;
    // A bump as wide as the ground has no first sample to draw.
    if (w >= n) continue;
    const int32_t s = draw % (n - w);
    for (int32_t j = 0; j < w; ++j) {
      const float v = raisedCosine(0.0f, a, static_cast<float>(j) / static_cast<float>(w));
      const auto k = static_cast<size_t>(s + j);
      if (k < map.heights.size()) map.heights[k] += v;
      map.deformation[k] += v;
    }
  }
}

namespace {

HeightMap2d* toolHeightMap(const EntityHandle& ground) {
  ecs::Entity* entity = ground.get();
  return entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
}

constexpr const char* kLogAndRubberNames[6] = {"faronkb01", "faronkb02", "faronkb03",
                                               "gumikb01",  "gumikb02",  "gumikb03"};

}  // namespace

bool EditorControlSystem::pickRandomPosition(int32_t trackEnd, float spacing, const std::function<bool(float)>& accept,
                                             float& out) {
  const auto span = static_cast<float>(trackEnd - 60);
  for (int32_t attempt = 0; attempt < 100; ++attempt) {
    float x = static_cast<float>(NextRandom()) * span / 32767.0f + 30.0f;
    if (!(x > 40.0f)) x = 40.0f;
    const bool crowded =
        std::any_of(usedPositions.begin(), usedPositions.end(), [&](float u) { return std::fabs(x - u) < spacing; });
    if (crowded || !accept(x)) continue;
    // The hundredth candidate is dropped even when it passes.
    if (attempt == 99) return false;
    usedPositions.push_back(x);
    out = x;
    return true;
  }
  return false;
}

void EditorControlSystem::flattenAllGrounds(ecs::World* entityWorld, float x) {
  if (!scene) return;
  EntityFactory factory(scene.get(), entityWorld);
  for (const EntityHandle& ground : scene->grounds) {
    HeightMap2d* map = toolHeightMap(ground);
    if (map == nullptr) continue;
    HeightMapTool(map->heights, map->spacing).flatten(x, 70.0f * map->spacing);
    factory.rebuildGroundChain(map->world, ground, scene->groundFilter(ground));
  }
}

void EditorControlSystem::roughenCurrentGround(ecs::World* entityWorld) {
  if (!scene) return;
  const EntityHandle ground = scene->playableGround(scene->groundsPart().currentPlayable);
  HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  addRandomBumps(*map);
  EntityFactory(scene.get(), entityWorld).rebuildGroundChain(map->world, ground, scene->groundFilter(ground));
}

void EditorControlSystem::placeFuelAtPointer(ecs::World* entityWorld, const EntityHandle& ground) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  const float px = input->pointerX();
  const float py = input->pointerY();
  const float x = scene->screenToWorld(px, py).x;
  EntityHandle can;
  EntityFactory(scene.get(), entityWorld)
      .createFuel(can, levelgen::physicalWorldOf(*scene, ground), ground, x, levelgen::heightAt(*map, x), 1.0f, 2.0f,
                  10.0f);
}

void EditorControlSystem::placeFuelAtMarks(ecs::World* entityWorld, const EntityHandle& ground) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  SeriesMarker marker;
  marker.mark(map->heights, 1.0f, 1, 50, -1, 1);
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  for (size_t i = 0; i < marker.labels.size(); ++i) {
    if (marker.labels[i] != 1) continue;
    const float x = static_cast<float>(i) * map->spacing;
    EntityHandle can;
    factory.createFuel(can, physicalWorld, ground, x, levelgen::heightAt(*map, x), 1.0f, 2.0f, 10.0f);
  }
}

void EditorControlSystem::placeObstaclesRandomly(ecs::World* entityWorld, const EntityHandle& ground, float value,
                                                 int32_t count) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  float length = static_cast<float>(map->heights.size()) * map->spacing;
  if (const EntityHandle exit = levelgen::firstEntityWith<Exit>(entityWorld); exit.isAlive()) {
    if (const Position* at = exit.get()->getComponent<Position>()) length = std::min(length, at->x);
  }
  length -= 60.0f;
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  for (int32_t i = 0; i < count; ++i) {
    const float x = std::max(static_cast<float>(NextRandom()) * length / 32767.0f + 30.0f, 0.0f);
    const float scale = static_cast<float>(NextRandom() % 100) / 100.0f * 0.05f + 0.095f;
    EntityHandle obstacle;
    factory.createObstacle(obstacle, physicalWorld, ground, VECTOR2{x, levelgen::heightAt(*map, x) + 0.5f}, scale,
                           value);
  }
}

void EditorControlSystem::placeObstacleGroups(ecs::World* entityWorld, const EntityHandle& ground, int32_t total,
                                              int32_t groups, uint32_t seed) {
  if (total < 1) return;
  const int32_t before = NextRandom() % total;
  distributeObstacleGroups(entityWorld, ground, 0, before, groups, seed);
  distributeObstacleGroups(entityWorld, ground, 1, total - before, groups, seed);
}

void EditorControlSystem::distributeObstacleGroups(ecs::World* entityWorld, const EntityHandle& ground, int32_t part,
                                                   int32_t count, int32_t groups, uint32_t seed) {
  if (groups < 1 || count < 1 || !scene) return;
  // One each first, so no more groups than obstacles.
  const int32_t used = std::min(groups, count);
  const int32_t cap = (count + used - 1) / used;
  std::vector<int32_t> sizes(static_cast<size_t>(used), 1);
  for (int32_t rest = count - used; rest > 0;) {
    const auto r = static_cast<size_t>(NextRandom() % used);
    if (sizes[r] < cap) {
      ++sizes[r];
      --rest;
    }
  }
  const int32_t end = trackLength() - 60;
  for (int32_t i = 0; i < used; ++i) {
    placeObstacleStack(entityWorld, ground, sizes[static_cast<size_t>(i)], part, seed, 30.0f, end, i == used - 1);
  }
}

bool EditorControlSystem::placeObstacleStack(ecs::World* entityWorld, const EntityHandle& ground, int32_t count,
                                             int32_t part, uint32_t, float spacing, int32_t end, bool) {
  if (!scene || count < 1 || !levelgen::isCurrentPlayable(*scene, ground)) return false;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return false;
  int32_t rows = 1;
  while (rows * (rows + 1) / 2 < count) ++rows;
  const float width = static_cast<float>(rows) * 0.22f;
  const float half = static_cast<float>(end) / 2.0f;
  auto level = [&](float x) {
    if ((part == 0) != (x < half)) return false;
    float lo = levelgen::heightAt(*map, x);
    float hi = lo;
    for (float u = x; u <= x + width; u += 0.11f) {
      lo = std::min(lo, levelgen::heightAt(*map, u));
      hi = std::max(hi, levelgen::heightAt(*map, u));
    }
    return hi - lo <= 0.1f;
  };
  float x = 0.0f;
  if (!pickRandomPosition(end, spacing, level, x)) return false;
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  const float base = levelgen::heightAt(*map, x);
  int32_t placed = 0;
  for (int32_t row = 0; row < rows && placed < count; ++row) {
    for (int32_t i = 0; i < rows - row && placed < count; ++i, ++placed) {
      const float scale = 0.1f - static_cast<float>(NextRandom() % 100) / 100.0f * 0.02f;
      const VECTOR2 at{x + 0.22f * static_cast<float>(i) + 0.11f * static_cast<float>(row),
                       base + 0.5f * static_cast<float>(row) + 0.5f};
      EntityHandle obstacle;
      factory.createObstacle(obstacle, physicalWorld, ground, at, scale, 0.0f);
    }
  }
  return true;
}

void EditorControlSystem::placeObstaclesAtMiddle(ecs::World* entityWorld, const EntityHandle& ground, uint32_t,
                                                 int32_t count, int32_t trackEnd) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr || trackEnd <= 0) return;
  int32_t lowest = 0;
  int32_t highest = 0;
  for (int32_t x = 0; x < trackEnd; ++x) {
    const float h = levelgen::heightAt(*map, static_cast<float>(x)) + 0.5f;
    if (h < levelgen::heightAt(*map, static_cast<float>(lowest)) + 0.5f) lowest = x;
    if (h > levelgen::heightAt(*map, static_cast<float>(highest)) + 0.5f) highest = x;
  }
  const float middle = static_cast<float>(lowest + highest) / 2.0f;
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  for (int32_t group = 0; group < count; ++group) {
    for (const float offset : {0.0f, 0.22f, 1.5f, 1.72f}) {
      const float x = middle + offset;
      const float scale = static_cast<float>(NextRandom() % 100) / 100.0f * 0.05f + 0.095f;
      EntityHandle obstacle;
      factory.createObstacle(obstacle, physicalWorld, ground, VECTOR2{x, levelgen::heightAt(*map, x) + 0.5f}, scale,
                             0.0f);
    }
  }
}

void EditorControlSystem::placeLogsInValley(ecs::World* entityWorld, const EntityHandle& ground, uint32_t seed,
                                            int32_t count, int32_t trackEnd) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  int32_t lowest = 0;
  for (int32_t x = 1; x < trackEnd; ++x) {
    if (levelgen::heightAt(*map, static_cast<float>(x)) < levelgen::heightAt(*map, static_cast<float>(lowest))) {
      lowest = x;
    }
  }
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  for (int32_t i = 0; i < count; ++i) {
    const auto x = static_cast<float>(lowest + (i - 1) * 3);
    EntityHandle log;
    factory.createFaronk(log, physicalWorld, ground, VECTOR2{x, levelgen::heightAt(*map, x) + 0.5f}, 0.25f,
                         static_cast<int32_t>(seed), false);
  }
}

void EditorControlSystem::placeRuledObjects(ecs::World* entityWorld, const EntityHandle& ground, int32_t count,
                                            int32_t trackEnd, const std::function<const char*()>& name,
                                            const std::function<bool(const HeightMap2d&, float)>& accept,
                                            const PlacedObjectMaker& place) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = toolHeightMap(ground);
  if (map == nullptr) return;
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  for (int32_t i = 0; i < count; ++i) {
    const char* kind = name();
    float x = 0.0f;
    if (!pickRandomPosition(
            trackEnd, 15.0f, [&](float at) { return accept(*map, at); }, x))
      continue;
    place(factory, physicalWorld, kind, x, levelgen::heightAt(*map, x));
  }
}

namespace {

// The named level object of the scene's table, standing on the ground.
PlacedObjectMaker levelObjectMaker(const EntityHandle& ground) {
  return [ground](EntityFactory& factory, const EntityHandle& physicalWorld, const char* kind, float x, float h) {
    EntityHandle object;
    factory.createLevelObject(object, physicalWorld, ground, kind, x, h);
  };
}

// h(x + 2) - h(x) within lo .. hi.
bool riseAheadWithin(const HeightMap2d& map, float x, float lo, float hi) {
  const float rise = levelgen::heightAt(map, x + 2.0f) - levelgen::heightAt(map, x);
  return rise >= lo && rise <= hi;
}

}  // namespace

void EditorControlSystem::placeFallenTrees(ecs::World* entityWorld, const EntityHandle& ground, uint32_t seed,
                                           int32_t count, int32_t trackEnd) {
  placeRuledObjects(
      entityWorld, ground, count, trackEnd, [] { return "kidoltfa"; },
      [](const HeightMap2d& map, float x) { return riseAheadWithin(map, x, -1.0f, 1.0f); },
      [&](EntityFactory& factory, const EntityHandle& physicalWorld, const char*, float x, float h) {
        EntityHandle tree;
        factory.createKidoltfa(tree, physicalWorld, ground, VECTOR2{x, h + 4.5f}, 1.0f, static_cast<int32_t>(seed));
      });
}

void EditorControlSystem::placeSwings(ecs::World* entityWorld, const EntityHandle& ground, uint32_t seed, int32_t count,
                                      int32_t trackEnd) {
  placeRuledObjects(
      entityWorld, ground, count, trackEnd, [] { return "hinta"; },
      [](const HeightMap2d& map, float x) { return riseAheadWithin(map, x, -1.0f, 1.0f); },
      [&](EntityFactory& factory, const EntityHandle& physicalWorld, const char*, float x, float h) {
        EntityHandle swing;
        factory.createHinta(swing, physicalWorld, ground, VECTOR2{x, h + 1.5f}, 0.35f, static_cast<int32_t>(seed));
      });
}

void EditorControlSystem::placeGates(ecs::World* entityWorld, const EntityHandle& ground, uint32_t seed, int32_t count,
                                     int32_t trackEnd) {
  placeRuledObjects(
      entityWorld, ground, count, trackEnd, [] { return "kapu"; },
      [](const HeightMap2d& map, float x) { return riseAheadWithin(map, x, 0.0f, 1.0f); },
      [&](EntityFactory& factory, const EntityHandle& physicalWorld, const char*, float x, float h) {
        EntityHandle gate;
        factory.createKapu(gate, physicalWorld, ground, VECTOR2{x, h + 1.5f}, 0.35f, static_cast<int32_t>(seed));
      });
}

void EditorControlSystem::placeLargeRocks(ecs::World* entityWorld, const EntityHandle& ground, uint32_t, int32_t count,
                                          int32_t trackEnd) {
  placeRuledObjects(
      entityWorld, ground, count, trackEnd, [] { return NextRandom() % 2 == 0 ? "nagyrock01" : "nagyrock02"; },
      [](const HeightMap2d& map, float x) {
        return levelgen::heightAt(map, x) - levelgen::heightAt(map, x - 2.0f) <= 0.0f &&
               levelgen::heightAt(map, x + 2.0f) - levelgen::heightAt(map, x) <= 0.0f;
      },
      levelObjectMaker(ground));
}

void EditorControlSystem::placeLogsAndRubber(ecs::World* entityWorld, const EntityHandle& ground, uint32_t,
                                             int32_t count, int32_t trackEnd) {
  placeRuledObjects(
      entityWorld, ground, count, trackEnd, [] { return kLogAndRubberNames[NextRandom() % 6]; },
      [](const HeightMap2d& map, float x) {
        return std::fabs(levelgen::heightAt(map, x) - levelgen::heightAt(map, x - 2.0f)) <= 0.2f &&
               std::fabs(levelgen::heightAt(map, x + 2.0f) - levelgen::heightAt(map, x)) <= 0.2f;
      },
      levelObjectMaker(ground));
}

}  // namespace zqv
