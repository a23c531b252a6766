// The ground pieces of the scene and heights on them.
#include "minigame/state/internal/scene_grounds.h"

#include <box2d/b2_fixture.h>

#include <cstdint>

#include "minigame/components/spatial_components.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

const HeightMap2d* heightMapOf(const Scene::EntityHandle& ground) {
  const ecs::Entity* entity = ground.get();
  return entity != nullptr ? entity->getComponent<HeightMap2d>() : nullptr;
}

}  // namespace

cSceneGrounds::EntityHandle cSceneGrounds::getGround(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= scene_.grounds.size()) return {};
  return scene_.grounds[static_cast<size_t>(index)].get();
}

int32_t cSceneGrounds::groundCount() const { return static_cast<int32_t>(scene_.grounds.size()); }

int32_t cSceneGrounds::playableGroundCount() const { return static_cast<int32_t>(playableGroundIndices.size()); }

int32_t cSceneGrounds::playableGroundIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= playableGroundIndices.size()) return -1;
  return playableGroundIndices[static_cast<size_t>(index)];
}

cSceneGrounds::EntityHandle cSceneGrounds::playableGround(int32_t index) const {
  return getGround(playableGroundIndex(index));
}

int32_t cSceneGrounds::groundIndexOf(const EntityHandle& entity) const {
  const ecs::Entity* alive = entity.get();
  if (alive == nullptr) return -1;
  for (size_t i = 0; i < scene_.grounds.size(); ++i) {
    if (scene_.grounds[i].get() == alive) return static_cast<int32_t>(i);
  }
  return -1;
}

cSceneGrounds::EntityHandle cSceneGrounds::getGroundOf(const EntityHandle& entity) const {
  const ecs::Entity* alive = entity.get();
  const GroundInfo* info = alive != nullptr ? alive->getComponent<GroundInfo>() : nullptr;
  return info != nullptr ? info->ground : mainGround;
}

float cSceneGrounds::groundHeightAt(const EntityHandle& entity, float x) const {
  const HeightMap2d* map = heightMapOf(getGroundOf(entity));
  return map != nullptr ? map->getHeight(x) : 0.0f;
}

float cSceneGrounds::groundDepthAt(const EntityHandle& entity, float x) const {
  const HeightMap2d* map = heightMapOf(getGroundOf(entity));
  if (map == nullptr) return 0.0f;
  // The same interpolation over the differences of the two lists.
  HeightMap2d depth;
  depth.spacing = map->spacing;
  depth.heights = map->heights;
  for (size_t i = 0; i < depth.heights.size() && i < map->deformation.size(); ++i) {
    depth.heights[i] -= map->deformation[i];
  }
  return depth.getHeight(x);
}

float cSceneGrounds::groundHeightOfCurrent(float x) const {
  const HeightMap2d* map = heightMapOf(getGround(currentGround));
  return map != nullptr ? map->getHeight(x) : 0.0f;
}

float cSceneGrounds::heightAboveGround() const {
  const ecs::Entity* car = scene_.player.get();
  const Position* at = car != nullptr ? car->getComponent<Position>() : nullptr;
  const HeightMap2d* map = heightMapOf(playableGround(currentPlayable));
  if (at == nullptr || map == nullptr) return 0.0f;
  return at->y - map->getHeight(at->x);
}

}  // namespace zqv
