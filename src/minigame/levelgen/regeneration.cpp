// A level regenerated in place: its exit, obstacles and named level objects
// go, the terrain is rebuilt and the exit set from the track length; the
// second form keeps the exit; and the mine placement.
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/factory/entity_factory.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/placement_support.h"
#include "minigame/render/noise_hash.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

namespace {

// The level objects a regeneration removes, by kind name.
constexpr const char* kRegeneratedNames[] = {"log", "faronk", "kidoltfa", "repcsi", "hinta", "kapu"};

template <class T>
void destroyAllWith(ecs::World* world) {
  for (levelgen::EntityHandle& entity : levelgen::entitiesWith<T>(world)) {
    if (ecs::Entity* alive = entity.get()) alive->destroy();
  }
}

}  // namespace

void destroyEntitiesNamed(ecs::World* world, const std::string& name) {
  // Collected first: the walk must not meet its own destructions.
  std::vector<levelgen::EntityHandle> named;
  for (levelgen::EntityHandle& entity : levelgen::entitiesWith<EntityInfo>(world)) {
    const EntityInfo* info = entity.get()->getComponent<EntityInfo>();
    if (info != nullptr && info->name == name) named.push_back(entity);
  }
  for (levelgen::EntityHandle& entity : named) {
    if (ecs::Entity* alive = entity.get()) alive->destroy();
  }
}

void EditorControlSystem::generateObjects(ecs::World* entityWorld, int32_t roughness, float slope, uint32_t seed) {
  if (!scene) return;
  Scene& sc = *scene;
  sc.editAllowed();
  const levelgen::FrontEndValues values = levelgen::frontEndValues(frontEndOf());
  if (values.selection == 0) std::printf("OBJECTEK FELEZVE\n");
  std::printf("EXALL:  %d/%d \n", 0, 0);
  destroyAllWith<Exit>(entityWorld);
  destroyAllWith<Obstackle>(entityWorld);
  for (const char* name : kRegeneratedNames) destroyEntitiesNamed(entityWorld, name);
  std::printf("slope: %e  \n", static_cast<double>(slope));
  usedPositions.clear();
  if (!sc.levelGen().terrainLock) generateTerrain(entityWorld, roughness, slope, seed);
  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    ecs::Entity* ground = sc.playableGround(i).get();
    HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
    if (map != nullptr) map->deformation.resize(map->heights.size(), 0.0f);
  }
  const auto exitX = static_cast<float>(values.trackLength - 40);
  for (int32_t i = 0; i < sc.playableGroundCount(); ++i) {
    std::printf("EXITPOS %e  \n", static_cast<double>(exitX));
    sc.levelGen().exitPosition[0] = sc.levelGen().exitPosition[1] = exitX;
    if (i == sc.groundsPart().currentPlayable) sc.startGeneratedLevel();
  }
}

void EditorControlSystem::generateObjectsFromExit(ecs::World* entityWorld, int32_t roughness, float slope,
                                                  uint32_t seed) {
  if (!scene) return;
  for (const char* name : kRegeneratedNames) destroyEntitiesNamed(entityWorld, name);
  usedPositions.clear();
  if (!scene->levelGen().terrainLock) generateTerrainFromExit(entityWorld, roughness, slope, seed);
}

void EditorControlSystem::placeMines(ecs::World* entityWorld, const EntityHandle& ground, int32_t count, uint32_t seed,
                                     int32_t trackEnd) {
  if (!scene || !levelgen::isCurrentPlayable(*scene, ground)) return;
  const HeightMap2d* map = ground.get()->getComponent<HeightMap2d>();
  if (map == nullptr) return;
  EntityFactory factory(scene.get(), entityWorld);
  const EntityHandle physicalWorld = levelgen::physicalWorldOf(*scene, ground);
  const auto span = static_cast<float>(trackEnd - 60);
  for (int32_t mine = 0; mine < count; ++mine) {
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
      seed = noiseHash(seed);
      const float fraction = std::clamp(static_cast<float>(static_cast<double>(seed) / 4294967296.0), 0.0f, 1.0f);
      float x = fraction * span + 30.0f;
      if (!(x > 40.0f)) x = 40.0f;
      if (!findUsedPositionNear30(x).second) continue;
      const float ahead = levelgen::heightAt(*map, x + 2.0f) - levelgen::heightAt(*map, x);
      const float behind = levelgen::heightAt(*map, x) - levelgen::heightAt(*map, x - 2.0f);
      const bool gentlyFalling = ahead <= 0.0f && behind <= 0.0f && ahead >= -0.7f && behind >= -0.7f;
      if (!gentlyFalling) continue;
      // The hundredth try's find is dropped.
      if (attempt == 99) break;
      usedPositions.push_back(x);
      EntityHandle placed;
      factory.createMinePickup(placed, physicalWorld, ground, VECTOR2{x, levelgen::heightAt(*map, x)}, 0.75f, 0.75f,
                               -1.1f);
      break;
    }
  }
}

}  // namespace zqv
