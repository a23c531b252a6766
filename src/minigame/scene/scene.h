// The state of one minigame: the entities every part needs (physical worlds,
// grounds, the player's car, the camera), the level being played, the run
// record, the camera's touch pan, the pause and the run values the front
// end, the renderer and the systems share; and the collision filters of the
// entity kinds. Held by counted pointers; the game object publishes the
// current one in g_scene.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/signal.h"
#include "util/handle.h"
#include "util/ref_count.h"

struct b2Filter;

namespace zqv {

namespace ecs {
class World;
}

class Scene;

// The terrain generators' profile.
struct TerrainProfile {
  float factor = 0;
  int32_t length = 0;
  int32_t knots = 0;
  std::vector<VECTOR2> gainPoints;
  std::vector<VECTOR2> mixPoints;
};

// The state of the current run; its per-frame step belongs to the rules.
struct RunRecord {
  Scene* owner = nullptr;
  bool finished = false;
  bool exitReached = false;
  bool hitFinish = false;
  bool flag = false;  // cleared by a restart
  bool landed = false;
  float startX = 0;
  float furthestX = 0;
  int32_t finishReason = 0;
  std::vector<int32_t> list;  // emptied by a restart
  bool running = false;
  double raceTime = 0;
  bool bonusActive = false;
  double bonusTime = 0;
};

// Touch panning and wheel zoom of the camera.
struct PanRecord {
  int32_t dragState = 0;  // 0 idle, 1 pressed, 2 dragging
  float pressX = 0;
  float pressY = 0;
  float dragScaleX = 0;  // world units per screen fraction
  float dragScaleY = 0;
  float dragX = 0;
  float dragY = 0;
  float panX = 0;
  float panY = 0;
  float zoom = 0;  // 0..1
};

struct SoldierSlot {
  int32_t values[3] = {0, 0, 0};
};

class Scene : public util::EventSet, public util::refCounted<1> {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;
  static constexpr int32_t kTrackCells = 10000;

  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene() override = default;

  // The filter of a collision kind (1, 2, 4, 8, 16, 32 shifted, 41, 81;
  // any other collides with nothing). The wheels' kind 4 meets kind 8 only
  // in mode 7.
  b2Filter collisionFilter(int32_t kind, int32_t shift) const;
  // Kind 1 for a ground of `grounds` other than the first and the last;
  // anything else collides with nothing.
  b2Filter groundFilter(const EntityHandle& ground) const;
  b2Filter groundFilterAt(int32_t index) const;
  // The creators' fixed kinds.
  b2Filter noCollisionFilter() const;
  b2Filter filterKind1() const;
  b2Filter filterKind2() const;
  b2Filter filterKind4() const;
  b2Filter filterKind8() const;
  b2Filter filterKind41() const;
  b2Filter filterKind81() const;
  // Kind 16 for the soldier variant 1, else kind 32 shifted by the slot.
  b2Filter soldierFilter(int32_t variant, int32_t shift) const;

  bool autoOrientation = false;
  ecs::World* world = nullptr;
  std::vector<EntityHandle> worlds;  // the "dynamics" entities
  EntityHandle player;
  EntityHandle trailer;
  EntityHandle mainGround;
  std::vector<EntityHandle> grounds;  // one per physical world
  std::vector<int32_t> playableGroundIndices;
  std::vector<EntityHandle> decorGrounds;
  EntityHandle camera;
  float playerStartX = 0;
  float startLineX = 0;
  TerrainProfile terrainProfile;
  int32_t currentCar = 0;
  std::string levelGroup;  // key of the game object's level groups
  int32_t levelIndex = 0;
  int32_t points = 0;
  RunRecord run;
  bool paused = false;
  PanRecord pan;
  double timeLimit = 0;
  float scoreScale = 0;
  double fuelPickup = 0;
  double controlValue = 0;
  std::vector<float> roadHeights;
  std::vector<float> baseHeights;  // the base terrain, two samples a unit
  int32_t reward = 0;
  int32_t nitroCount = 0;
  float minRollSpeed = 0;
  float driveValue = 0;
  bool hasAiDeck = false;
  int32_t aircraftMode = 0;
  int32_t trackFlags[kTrackCells] = {};
  int32_t trackValues[kTrackCells] = {};
  float trailerScale = 1.2f;
  double meteorTimer = 0;
  std::vector<EntityHandle> meteors;
  int32_t bigMeteors = 0;
  float meteorClock = 0;
  int32_t cargoLeft = 3;
  int32_t carBuilt = 0;
  float distanceCount = 0;
  int32_t nitroCancel = 0;
  int32_t startRequest = 0;
  float pauseCountdown = 0;
  SoldierSlot soldierSlots[32];
  std::map<float, int32_t> markers;  // by x
  int32_t currentPlayable = 2;
  int32_t currentGround = 3;
};

// The current scene, process-wide: every minigame part reaches it here.
extern Scene* g_scene;

}  // namespace zqv
