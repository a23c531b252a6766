// The level editor's system: ground selection, keyboard brushes on the
// selected ground, regeneration, deletion under the pointer, the height
// export, save, load and the camera toggle. The same object carries the
// level generation the scene and the renderer use: the terrain of every
// playable ground (levelgen/terrain_generation.cpp), the regeneration of a
// level (levelgen/regeneration.cpp), the population of each new track chunk
// (levelgen/chunk_population.cpp) and the hand placement tools
// (levelgen/placement_tools.cpp). Nothing steps it in the game; a host
// calls runUpdate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "minigame/systems/editor_input.h"
#include "minigame/systems/system_stub.h"
#include "util/handle.h"

namespace zqv {

namespace ecs {
class Entity;
class World;
}  // namespace ecs
class antMenu;
class EntityFactory;
struct HeightMap2d;
class TerrainShaper;

// The first values of the two placement streams that outlive a chunk.
inline constexpr uint32_t kPowerupStreamStart = 873874546u;
inline constexpr uint32_t kFuelStreamStart = 713577511u;

// The placement step of the chunk population: 32-bit wrap-around with
// integer divisions, kept to 31 bits.
constexpr uint32_t placementStep(uint32_t c) {
  return (c * (c * c * 60493u + 348562u) + c / 834u + c / 8u - 771171059u) & 0x7FFFFFFFu;
}

// a + (b - a) x (0.5 - 0.5 cos(2 pi t)).
float raisedCosine(float a, float b, float t);

// Sets the extra samples to 0 and adds a third as many raised-cosine bumps
// (15 to 29 samples wide, 0.1 to 0.2 high) as there are extra samples to
// both sample lists.
void addRandomBumps(HeightMap2d& map);

// Makes one placed object of the kind at x, h being the ground's height
// there.
using PlacedObjectMaker = std::function<void(EntityFactory&, const util::Handle<ecs::Entity>& physicalWorld,
                                             const char* kind, float x, float h)>;

class EditorControlSystem : public SystemStub {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;

  EditorControlSystem();
  ~EditorControlSystem() override;

  // Keeps the scene, clears the latches and the all-grounds mode and
  // selects the scene's current ground.
  void setScene(ecs::World* world, const util::smartPtr<Scene>& scene);
  // The editor's frame, steps 1 to 11 (dt unused).
  void update(ecs::World* world, double dt) override;
  // Step 1: the press latches of mouse buttons 0 and 1.
  const uint8_t* updateMouseButtons();

  VECTOR2 cameraFocusPosition() const;
  VECTOR2 screenToWorld(float x, float y) const;
  int32_t trackLength() const;

  // The first entry of usedPositions closer than 15 (30) to x and false, or
  // the end and true (the position is free).
  std::pair<std::vector<float>::iterator, bool> findUsedPositionNear15(float x);
  std::pair<std::vector<float>::iterator, bool> findUsedPositionNear30(float x);

  // --- terrain (levelgen/terrain_generation.cpp) ---
  void generateTerrain(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  void generateTerrainChunk(ecs::World* world, int32_t roughness, float slope, uint32_t seed, int32_t length,
                            int32_t* firstNewSample);
  void generateTerrainFromTables(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  void generateTerrainFromTrack(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  void generateTerrainFromExit(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  // Loads the shape library when it is still empty and stamps shapes.
  void stampShapes(HeightMap2d& map);
  // Reads one shape file into the library's last entry; true with content.
  bool loadShape(int32_t set, int32_t index);
  // A shaper whose fades ease toward the span's value while the mode asks
  // for smooth joins and a chunk is being generated.
  TerrainShaper makeShaper() const;

  // --- regeneration (levelgen/regeneration.cpp) ---
  void generateObjects(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  void generateObjectsFromExit(ecs::World* world, int32_t roughness, float slope, uint32_t seed);
  void placeMines(ecs::World* world, const EntityHandle& ground, int32_t count, uint32_t seed, int32_t trackEnd);

  // --- chunk population (levelgen/chunk_population.cpp) ---
  void placePowerups(ecs::World* world, int32_t seed, int32_t x0, int32_t x1);
  void placeStars(ecs::World* world, int32_t seed, int32_t x0, int32_t x1);
  void placeFuel(ecs::World* world, int32_t seed, int32_t x0, int32_t x1);
  void placeHazards(ecs::World* world, int32_t seed, int32_t x0, int32_t x1, int32_t kinds);

  // --- hand tools (levelgen/placement_tools.cpp) ---
  void flattenAllGrounds(ecs::World* world, float x);
  void roughenCurrentGround(ecs::World* world);
  void placeFuelAtPointer(ecs::World* world, const EntityHandle& ground);
  void placeFuelAtMarks(ecs::World* world, const EntityHandle& ground);
  void placeFallenTrees(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count, int32_t trackEnd);
  void placeSwings(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count, int32_t trackEnd);
  void placeGates(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count, int32_t trackEnd);
  void placeLogsInValley(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count, int32_t trackEnd);
  void placeLargeRocks(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count, int32_t trackEnd);
  void placeLogsAndRubber(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count,
                          int32_t trackEnd);
  void placeObstaclesRandomly(ecs::World* world, const EntityHandle& ground, float value, int32_t count);
  // `total` obstacles split at random before and after the middle.
  void placeObstacleGroups(ecs::World* world, const EntityHandle& ground, int32_t total, int32_t groups, uint32_t seed);
  void distributeObstacleGroups(ecs::World* world, const EntityHandle& ground, int32_t part, int32_t count,
                                int32_t groups, uint32_t seed);
  // A triangular stack on a level stretch of the part's half; false when
  // no such stretch was found.
  bool placeObstacleStack(ecs::World* world, const EntityHandle& ground, int32_t count, int32_t part, uint32_t seed,
                          float spacing, int32_t end, bool last);
  void placeObstaclesAtMiddle(ecs::World* world, const EntityHandle& ground, uint32_t seed, int32_t count,
                              int32_t trackEnd);
  // The random-position rule: candidates over trackEnd - 60 from 30 (at
  // least 40), none within `spacing` of a used position, at most 100 and
  // the hundredth dropped; an accepted x is recorded as used.
  bool pickRandomPosition(int32_t trackEnd, float spacing, const std::function<bool(float)>& accept, float& out);

  // The front end the generators read (the current minigame's when null).
  antMenu* frontEndOf() const;

  int32_t mouseHeld[2] = {0, 0};     // 1 while held and its press was seen
  uint8_t mousePressed[2] = {0, 0};  // 1 only in the update of the press
  int32_t selectedGround = 0;
  bool allGrounds = false;
  std::vector<float> usedPositions;  // x of the objects placed since the last regeneration

  // Set while a chunk is generated, cleared by a whole terrain: with the
  // mode's smooth joins it makes the shapers' fades ease.
  bool chunkFlag = false;
  // The prepared terrain shapes: 120 entries once loaded (empty entries for
  // missing files); loaded once per system.
  std::vector<std::vector<float>> shapeLibrary;

  // The chunk population's streams and counters that outlive a call.
  uint32_t powerupStream = kPowerupStreamStart;  // set back by the run reset
  uint32_t fuelStream = kFuelStreamStart;        // never set back
  int32_t powerupsPlaced = 0;                    // before a call: the count of earlier chunks
  int32_t fuelCansPlaced = 0;
  int32_t rockCounter = 1;

  // Where the keys come from (the kernel's input unless replaced).
  std::unique_ptr<EditorInput> input;
  antMenu* frontEnd = nullptr;  // not owned; null: currentFrontEnd()

 private:
  // Step 10: the brush keys on one ground.
  void applyBrushKeys(const EntityHandle& ground, float x);
  void toggleCamera();
  bool pressed(int32_t key) const;
  // count objects by the random-position rule: each names itself, must
  // pass `accept` and is made by `place`.
  void placeRuledObjects(ecs::World* world, const EntityHandle& ground, int32_t count, int32_t trackEnd,
                         const std::function<const char*()>& name,
                         const std::function<bool(const HeightMap2d&, float)>& accept, const PlacedObjectMaker& place);
};

}  // namespace zqv
