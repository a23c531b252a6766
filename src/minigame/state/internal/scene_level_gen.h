// The scene's level generation (levelgen/scene_level_gen.cpp): its doors
// into the editor system's generators, each passing the scene's world to
// the game object's editor slot (nothing without one), and the values the
// generators keep between passes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "util/handle.h"

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneLevelGen {
 public:
  explicit cSceneLevelGen(Scene& scene) : scene_(scene) {}
  cSceneLevelGen(const cSceneLevelGen&) = delete;
  cSceneLevelGen& operator=(const cSceneLevelGen&) = delete;

  // The editor's regeneration (the set-up passes 9, 0.3 and 0).
  void generateObjects(int32_t roughness, float slope, uint32_t seed);
  void regenerateLevel(uint32_t seed, int32_t roughness, float slope);
  void regenerateFromExit(uint32_t seed, int32_t roughness, float slope);
  void roughenGround();
  // The next stretch of every playable ground; firstNewSample receives the
  // current ground's first new sample.
  void extendTerrain(uint32_t seed, int32_t roughness, float slope, int32_t length, int32_t* firstNewSample);
  void placePowerups(int32_t seed, int32_t x0, int32_t x1);
  void placeStars(int32_t seed, int32_t x0, int32_t x1);
  void placeFuel(int32_t seed, int32_t x0, int32_t x1);
  void placeHazards(int32_t seed, int32_t x0, int32_t x1, int32_t kinds);
  void startGeneratedLevel();
  // Prints "loadLevel %d\n"; the level files come with the level loader.
  void loadLevel(int32_t level, int32_t flag);
  void saveLevel();

  float exitPosition[2] = {0, 0};                       // set by the regeneration
  bool terrainLock = false;                             // set: the regeneration keeps the terrain
  float climbValue = 0;                                 // per sample, of the climb profile
  float fuelAmount = 10.0f;                             // of a placed fuel can
  float rateValue = 10.0f;                              // 20 once a generated level starts
  std::vector<util::Handle<ecs::Entity>> chunkGrounds;  // per playable ground: the next chunk's profile
  std::vector<std::pair<float, int32_t>> rockList;      // x and number of each placed rock
  std::vector<VECTOR3> trackPoints;                     // the recorded track, for the terrain from the track
  // The entities placed in each of the 1000 cells; the run reset clears them.
  std::vector<std::vector<util::Handle<ecs::Entity>>> cellEntities =
      std::vector<std::vector<util::Handle<ecs::Entity>>>(1000);

 private:
  Scene& scene_;
};

}  // namespace zqv
