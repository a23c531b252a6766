// What the level generators share: the front end's values they read, the
// ground preparations and small lookups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "util/handle.h"

struct b2Filter;

namespace zqv {

class antMenu;
class EntityFactory;
class Scene;
class TerrainShaper;

namespace levelgen {

using EntityHandle = util::Handle<ecs::Entity>;

// The front end's level values (all 0 without a front end).
struct FrontEndValues {
  int32_t trackLength = 0;  // L
  int32_t startValue = 0;   // the mode-3 track start V
  int32_t level = 0;
  int32_t tier = 0;
  int32_t selection = 0;
  int32_t levelSeed = 0;
};
FrontEndValues frontEndValues(const antMenu* menu);

// The physical world of a ground: its height map's, its body's, or the
// world of its layer.
EntityHandle physicalWorldOf(const Scene& scene, const EntityHandle& ground);

// The ground's bodies and samples replaced by the seeded recombination of
// the scene's base terrain (roughness segments of the shaper's length);
// with `build` its chain is made.
void prepareGround(EntityFactory& factory, const TerrainShaper& shaper, const EntityHandle& physicalWorld,
                   const EntityHandle& ground, const b2Filter& filter, uint32_t seed, int32_t roughness, bool build);
// The mode-3 form: the base terrain's stretch of 2 x trackLength samples
// from sample 2 x startValue.
void prepareGroundFromTables(EntityFactory& factory, const EntityHandle& physicalWorld, const EntityHandle& ground,
                             const b2Filter& filter, int32_t startValue, int32_t trackLength);
// The finish of the outer grounds' ends: nothing yet (see the README).
void shapeGroundEnd(EntityFactory& factory, const EntityHandle& physicalWorld, const EntityHandle& ground,
                    const b2Filter& filter, uint32_t seed, bool isEnd, float a, int32_t b);

// The first live entity with the component, in query order.
template <class T>
EntityHandle firstEntityWith(ecs::World* world) {
  if (world == nullptr || world->entities == nullptr) return {};
  ecs::ComponentRange range(world->entities, ecs::componentTypeId<T>());
  for (ecs::Entity* entity : range) return EntityHandle(entity);
  return {};
}

// Every live entity with the component, in query order.
template <class T>
std::vector<EntityHandle> entitiesWith(ecs::World* world) {
  std::vector<EntityHandle> found;
  if (world == nullptr || world->entities == nullptr) return found;
  ecs::ComponentRange range(world->entities, ecs::componentTypeId<T>());
  for (ecs::Entity* entity : range) found.emplace_back(entity);
  return found;
}

}  // namespace levelgen

// Destroys every entity whose EntityInfo name equals `name` exactly,
// collected first and destroyed after.
void destroyEntitiesNamed(ecs::World* world, const std::string& name);

}  // namespace zqv
