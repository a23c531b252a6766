// The state of one minigame: the entities every part needs (physical worlds,
// grounds, the player's car, the camera), the level being played, the run
// record, the camera's touch pan, the pause and the run values the front
// end, the renderer and the systems share; and the collision filters of the
// entity kinds. Held by counted pointers; the game object publishes the
// current one in currentScene().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/files/collision_shape.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/signal.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/cards.h"
#include "minigame/state/internal/scene_filters.h"
#include "minigame/state/rule_front_end.h"
#include "util/handle.h"
#include "util/ref_count.h"

struct b2Filter;

namespace zqv {

namespace ai3 {
class GameCarContext;
}

namespace ecs {
class World;
}

class GameRule;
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

// What the screen shows of the world: the focus, the camera's vertical
// field of view in degrees, the eye and target depths and the screen's
// width over its height.
struct CameraView {
  VECTOR2 focus{0, 0};
  float fov = 0;
  float eyeZ = 0;
  float targetZ = 0;
  float aspect = 1;
};
// Screen fractions (y down) to the world at the target plane, and back; a
// view of no height maps everything to the focus and back to the centre.
VECTOR2 screenToWorldIn(const CameraView& view, float sx, float sy);
VECTOR2 worldToScreenIn(const CameraView& view, float x, float y);

// Where enemies of one group wait to be released along the track.
struct SoldierSpawnPoint {
  float x = 0;        // along the track
  float spread = 0;   // half width of the range an enemy is placed in
  int32_t count = 0;  // enemies still to release here
  int32_t group = 0;  // the spawnGroup of the records it releases
};

// A level object model's description; the level object pass scales by size.
struct ObjectDescription {
  std::string text;
  float size = 1.0f;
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
  // Deletes the rule; the entities belong to the entity world.
  ~Scene() override;

  // The Box2D worlds of removed "dynamics" entities; declared first, so they
  // are deleted last, after everything else the scene holds.
  RetiredWorlds retiredWorlds;

  // --- life cycle and level flow ---
  // The set-up: five physical worlds with a ground and a decor ground each,
  // the base terrain, the main ground, the editor's objects, the camera,
  // the run values; every world stands still and the scene is paused.
  void init(ecs::World* entityWorld);
  // Clears the run and starts the current rule again.
  void restartLevel();
  // Makes the group current; a record with a rule factory replaces the rule.
  void setLevelGroup(const std::string& name);
  // The current rule's name, "" without one.
  std::string ruleName(const std::string& group, int32_t index);
  // While the car waits at the start: the run starts at the player's x.
  void markStart();
  // Ends the run once: the rule's finish, the finish event, the progress
  // save, the ghosts freed and the countdown to the pause started.
  void finishGame();
  bool isWin() const;
  void update() {}
  // Empty: the end-of-level hook after the progress is saved.
  void onLevelEnd() {}
  // The run record's clock: race and bonus time, each car's furthest x,
  // the start line until the race runs, then the rule's update.
  void advanceLevelTimer(double dt);

  // --- pause ---
  bool isPaused() const { return paused; }
  // A change flips the played world's stepping and sends the pause event.
  void setPaused(bool value);
  // After a finish: pauses the scene once the countdown has run out.
  void updatePauseCountdown(float dt);

  // --- lookups ---
  EntityHandle getWorld(int32_t index) const;
  // The "dynamics" entity whose Box2D world holds the entity's main body.
  EntityHandle worldOf(const EntityHandle& entity) const;
  EntityHandle findVehicleByName(const std::string& name) const;
  EntityHandle findWheeledOnGround(const EntityHandle& ground) const;
  // Pickups and obstacles of the ground whose main body holds the point.
  void entitiesAtPoint(std::vector<EntityHandle>& out, const EntityHandle& ground, const VECTOR2& point) const;
  // Destroys the shootable, then the deletable entities.
  void clearTransientEntities();
  double fuelPickupAmount(const ecs::Entity* entity) const;
  VECTOR2 playerDirection() const;
  float fuelCanAmount();
  // True when a marker k near x has k + lo < x < k + hi.
  bool markerNear(float x, float lo, float hi) const;
  bool editAllowed() const { return true; }
  // The level editor's regeneration, with the scene's world (the set-up
  // passes 9, 0.3 and 0).
  void generateObjects(int32_t roughness, float slope, uint32_t seed);

  // --- camera ---
  // The position of the camera's target, or of the camera without one.
  VECTOR2 getCameraFocusPosition() const;
  // Screen fractions (y down) to world and back, at the focus plane.
  VECTOR2 screenToWorld(float sx, float sy) const;
  VECTOR2 worldToScreen(float x, float y) const;
  void panPress(float x, float y);
  void panMove(float x, float y);
  void panRelease(float x, float y);
  VECTOR2 panOffset() const;
  void setPan(float x, float y);
  // The wheel zoom, and with it the game object's camera zoom factor.
  void zoomBy(float value);
  // The free camera: the pan base (bx, by) and its drag offset (dx, dy)
  // put it at (-(bx + dx), by + dy); a new base clears the offset.
  VECTOR2 freeCameraPosition() const { return panOffset(); }
  void setFreeCameraBase(const VECTOR2& base) { setPan(base.x, base.y); }
  // The zoom the camera entity copies: the wheel zoom, 0..1.
  float cameraZoom() const { return pan.zoom; }

  // --- grounds and heights ---
  int32_t groundCount() const { return static_cast<int32_t>(grounds.size()); }
  EntityHandle getGround(int32_t index) const;
  int32_t playableGroundCount() const { return static_cast<int32_t>(playableGroundIndices.size()); }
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

  // --- track tables (10-unit cells up to x 100000) ---
  void setTrackRange(int32_t from, int32_t to, int32_t flags, int32_t value);
  int32_t trackFlagsAt(float x) const;
  int32_t trackValueAt(float x) const;
  void generateTrack();
  void generateTrackMode6();
  void generateTrackMode7();

  // --- terrain profiles ---
  // The front end's variant picks "terrain_base<N>.txt" and "@road<N>.txt".
  void loadBaseTerrain();

  // --- collision filters (scene/scene_filters.cpp) ---
  // The filter kinds and the creators' fixed kinds over this scene.
  cSceneFilters filters() const;
  b2Filter collisionFilter(int32_t kind, int32_t shift) const;
  b2Filter groundFilter(const EntityHandle& ground) const;
  b2Filter groundFilterAt(int32_t index) const;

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
  // The progress file's: the stage folder and its track being raced, and
  // the coin and star counters its load adds to.
  std::string stagedir = "hill300";
  int32_t trackIndex = 0;
  int32_t coins = 0;
  int32_t stars = 0;
  std::string levelGroup;  // key of the game object's level groups
  int32_t levelIndex = 0;
  int32_t points = 0;
  RunRecord run;
  LauncherShared launcherShared;       // the launchers' explosions, aim and shot points
  RuleFrontEndValues ownRuleFrontEnd;  // only without a game object
  GameRule* gameRule = nullptr;        // owned
  // --- cards, meteors and the clean-ups (gameplay/) ---
  // The player's deck and, with hasAiDeck, the opponent's, in card modes.
  void initDeck();
  // Every deck's frame (state/cards.cpp); no frame step calls it.
  void updateDecks(float dt);
  // Once a frame: meteors retired, and one spawned ahead of the player on
  // flag-32 cells at the difficulty's interval.
  void updateMeteors(float dt);
  void clearMeteors();
  // Destroys every car named "rocket".
  void removeRockets();
  // Bodies that are collectables or obstacles, then the zombies.
  void removeLevelEntities();
  // A gun bullet in the player's world and on its ground.
  void spawnGunBullet(EntityHandle& out, const VECTOR2& start, const VECTOR2& target, const VECTOR2& velocity,
                      int32_t track, int32_t collectKind);
  std::vector<CardRecord> cardDefinitions;
  std::vector<CardDeck> decks;             // 0 the player's, 1 the opponent's
  std::vector<SoldierEntry> soldierShots;  // the actors' hand-gun shots in flight

  // The car AI's game context, made by the rules' start for every AI car.
  struct CarContextDeleter {
    void operator()(ai3::GameCarContext* context) const;
  };
  std::unique_ptr<ai3::GameCarContext, CarContextDeleter> carContext;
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
  std::set<std::string> rampNames;   // the ramp models the stage pass met
  // What the track segments write.
  float segmentEndX = 0;
  int32_t segmentEndFlag = 0;
  int32_t stageValue = 0;  // mode 6: the segment reached, 1 to 3
  float bonusFactor = 1;   // mode 6's entry bonus
  int32_t levelValue = 0;
  int32_t currentPlayable = 2;
  int32_t currentGround = 3;

  // Values only the front end, the renderer and the control system use.
  float controlMultipliers[2] = {1.0f, 1.0f};
  double soldierTimer = 0;
  float frontEndScalar = 4.5f;
  float rendererScalar = 10.0f;
  EntityHandle secondActor;  // empty: the actors pass it with the player

  // --- cars (scene_cars.cpp) ---
  // The car table from the front end's car list and each car's body file.
  void loadCarDefinitions();
  // The front end's part levels into the row, then the player's parameters.
  void applyCarDefinition(int32_t slot);
  void reloadPlayerParameters();
  // Rebuilds the car in place; dropCarAt puts it 0.1 above the highest
  // ground point within 1.0 of x.
  void placeCar(const EntityHandle& car, float x, float y);
  void dropCarAt(const EntityHandle& car, float x);
  // A new trailer hitched behind the player's car with three boxes; the
  // old one and its boxes go first.
  void attachCargoTrailer();
  void removeTrailerAndBoxes();
  // The outline "start", stored (empty when unreadable).
  void loadStartObject();
  // folder + name + "_coll.xml"; false for a missing, empty or broken file.
  bool loadCollisionShape(const std::string& folder, const std::string& name, CollisionShape& out);

  // The car table: one row per car body of the front end's car list.
  std::vector<CarDefinition> carDefinitions;
  std::map<std::string, CollisionShape> collisionShapes;
  // What the front end's level start and run reset write.
  int32_t levelNumber = 0;  // the front end's sellevel2
  int32_t quickStart = 0;   // 1: the go step follows the start dialog at once
  float mode7Factor = 0;
  int32_t levelCounter = 0;  // copied into the front end's sceneCounter
  int32_t levelFlag = 0;     // cleared by the level start
  int32_t runStartArg = 0;
  float objectSpeedFactor = 1;
  float speedFactor = 1;
  float boostValue = 1;
  float secondBoostValue = 1;  // mode 7's relaunch sets it back to 1
  int32_t cardZeroEnded = 0;   // raised when a nitro card's time ran out
  int32_t holdFlag = 0;
  std::vector<std::vector<EntityHandle>> cellEntities = std::vector<std::vector<EntityHandle>>(1000);
  int32_t shootReady[8] = {};  // shoot slots 1 to 6 ready
  float shootCooldown[8] = {};
  int32_t doubleScore = 0;
  int32_t turboCharges = 0;
  int32_t runFlag = 0;
  float runValue = 0;  // 180 at a run start
  int32_t runCounter = 0;
  float endValue = 0;
  std::vector<int32_t> runList;
  std::map<int32_t, int32_t> runTable;
  int32_t mode6Value = 0;  // 3 at a mode-6 run start
  // What the front end's frame step writes.
  double levelClockB = 0;
  int32_t oneFrameFlag = 0;  // raised for one frame by others, cleared by the step
  float garageView[4] = {0, 0, 0, 0};
  int32_t startFlag = 0;
  int32_t secondRunning = 0;
  // The zombie alarm: armed by the level, fired once the player is within
  // 100 of its trigger x.
  int32_t zombieAlarmArmed = 0;
  float zombieAlarmX = 0;
  // The terrain extension's fuel zones, five floats each: x, y, width,
  // height, maxValue (copied by the front end once).
  std::vector<float> terrainExtension;
  // The mode resets and set-ups of the scene's later parts.
  void resetMode5() {}
  void setUpTrailer() {}
  void setUpMode6() {}
  void startLevel() {}

  // --- level generation: the editor system's generators through the game
  // object's editor slot (levelgen/scene_level_gen.cpp) ---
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
  // Cells from / 10 up to below to / 10 (none at or past the table's end).
  void setTrackCells(int32_t from, int32_t to, int32_t flags, int32_t value);
  void startGeneratedLevel() { rateValue = 20.0f; }
  // Prints "loadLevel %d\n"; the level files come with the level loader.
  void loadLevel(int32_t level, int32_t flag);
  void saveLevel();
  float exitPosition[2] = {0, 0};                   // set by the regeneration
  bool terrainLock = false;                         // set: the regeneration keeps the terrain
  float climbValue = 0;                             // per sample, of the climb profile
  float fuelAmount = 10.0f;                         // of a placed fuel can
  float rateValue = 10.0f;                          // 20 once a generated level starts
  std::vector<EntityHandle> chunkGrounds;           // per playable ground: the next chunk's profile
  std::vector<std::pair<float, int32_t>> rockList;  // x and number of each placed rock
  std::vector<VECTOR3> trackPoints;                 // the recorded track, for the terrain from the track
  // The enemies' and the world upkeep's values.
  std::vector<SoldierSpawnPoint> spawnPoints;
  float gunFireTimer = 0;  // the flying game's gun cooldown
  VECTOR3 gunPivot{0, 0, 0};
  uint8_t extraRider = 0;  // asks for the extra rider record
  uint8_t levelOver = 0;
  uint8_t levelWon = 0;
  // The level objects' placement: the current level's name (lava bursts fly
  // in "special" levels) and the placed models' descriptions by name.
  std::string levelName;
  std::map<std::string, ObjectDescription> objectDescriptions;
  // A name not yet described gets a description of size 1.
  ObjectDescription& objectDescription(const std::string& name) { return objectDescriptions[name]; }
  // The vehicle posing's: where the player's gun, shots and plane are
  // (read by the emitters, actors, soldier drawing and front end), the gun
  // smoke time and the game state (4 once the last life is gone).
  VECTOR3 effectPoints[32] = {};
  float gunSmokeTime = 0;
  int32_t gameState = 0;
  // The renderer's ground tools and effects read these.
  uint8_t smoothingLock = 0;   // set: the ground is not smoothed
  VECTOR3 gunMuzzle{0, 0, 0};  // where the gun smoke comes out
  // Mode 6's per-frame scene work (its meteors come with the combat rules).
  void stepMode6(float) {}

 private:
  int32_t trackCell(float x) const;
  CameraView cameraView() const;
};

}  // namespace zqv
