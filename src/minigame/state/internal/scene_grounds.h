// The scene's grounds (scene_grounds.cpp beside this header; the strips
// built again in factory/ground_factory.cpp): the ground lists by index,
// the ground of an entity, heights and depths on them and the chunks of a
// ground built again. The part keeps the main ground, the playable and
// decor grounds and the current ones; the ground and world lists are the
// scene's.
#pragma once

#include <cstdint>
#include <vector>

#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneGrounds {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  explicit cSceneGrounds(Scene& scene) : scene_(scene) {}
  cSceneGrounds(const cSceneGrounds&) = delete;
  cSceneGrounds& operator=(const cSceneGrounds&) = delete;

  int32_t groundCount() const;
  EntityHandle getGround(int32_t index) const;
  int32_t playableGroundCount() const;
  EntityHandle playableGround(int32_t index) const;
  int32_t playableGroundIndex(int32_t index) const;
  int32_t groundIndexOf(const EntityHandle& entity) const;
  // Its GroundInfo ground, else the main ground.
  EntityHandle getGroundOf(const EntityHandle& entity) const;
  float groundHeightAt(const EntityHandle& entity, float x) const;
  // The height sample minus the second sample.
  float groundDepthAt(const EntityHandle& entity, float x) const;
  float groundHeightOfCurrent(float x) const;
  float heightAboveGround() const;
  // The chunks of ground `index` over x from `from` to from + length.
  void rebuildGroundStrips(int32_t from, int32_t length, int32_t index);

  EntityHandle mainGround;                     // the first playable ground
  std::vector<int32_t> playableGroundIndices;  // into the scene's grounds
  std::vector<EntityHandle> decorGrounds;      // one per physical world
  int32_t currentPlayable = 2;                 // the played ground's playable index
  int32_t currentGround = 3;                   // a ground index

 private:
  Scene& scene_;
};

}  // namespace zqv
