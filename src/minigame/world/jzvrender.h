// The minigame's world renderer: one object the game object keeps for its
// whole life. It loads a level's models and atlases on a pool worker,
// prepares each world slot in stages on short workers (terrain shadows,
// cut and reduced meshes, scenery), and draws the world. Three world slots
// let the next track segment be built while the current one shows.
//
// Threads: every background job and the level reset hold buildLock. A job
// hands each GPU step to the main thread and waits for it, so the main
// thread never blocks on buildLock: it takes it in a loop of TryLock and
// XThreadTask::RunQueued (waitForBuild, resetLevel), or tries once per frame
// (the pipeline's locked steps). What the jobs share with the renderer is
// one WorldShared that each holds by a counted reference: a job that ends
// after its renderer writes where nobody reads, and two renderers never
// share anything but the job pool.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"
#include "minigame/world/fly_objects.h"
#include "minigame/world/vehicle_record.h"
#include "util/guarded_arrays.h"

class b2World;

namespace zqv {

class cXKernel;
class cManTexture;
class cManShader;
class cManObject;
class cDrawQueryList;
class cManCamera;
class cXControll;
class XPhysis;
class cRayShadow;
class antMenu;
class Kocsi3D;
class Scene;
struct MinigameState;
class cObjectOptimization;
class cParticleWorld;
class cMesh;
class cDrawBuffer;
class cThreadPool;
class cObjectEntry;
class cTexture;
class cLineBatch;
class cEffectChain;
class QuadLineBatch;
class WorldBackdrop;
class WorldEffects;
class WorldEvents;
class WorldFlyObjects;
class WorldFrameDraw;
class WorldLevelAssets;
class WorldLevelBuild;
class WorldModelFamilies;
class WorldSegments;
class WorldShadows;
class WorldCameraDirector;
class WorldObjectPass;
class WorldParticles;
class WorldVehicles;
class WorldTankTracks;
class WorldGroundDeform;
class WorldStageScenery;
class WorldTerrainMeshes;
struct HeightMap2d;
namespace ecs {
class Entity;
}
struct GFXVertexBuffer;
struct MATRIX4;
struct StageGroup;

// A meteor impact: the level object pass flies its five lava fragments out
// of it for a second.
struct ImpactRecord {
  float angle = 0;            // the meteor body's angle at impact
  VECTOR3 position{0, 0, 0};  // x, y and depth
  float age = 0;              // seconds since the impact
  int32_t variant = 0;        // the rock variant, 1 to 5
  int32_t meteorIndex = -1;   // its place in fallingMeteors
};

// A stretch of ground changed by a ground tool; the particle pass sparks it.
struct GroundChangeRecord {
  float x = 0;
  float height = 0;
  float depth = 0;        // the ground layer's depth
  int32_t halfWidth = 0;  // in samples
  int32_t layer = 0;
};

// A world-space text of one frame.
struct WorldLabel {
  std::string text;
  VECTOR3 position{0, 0, 0};
  float colour[4] = {1, 1, 1, 1};
};

// One track segment: a stretch of ground with its own world in a slot.
struct TrackSegment {
  TrackSegment() = default;
  TrackSegment(float triggerX, int32_t nextAdded, int32_t trackLength, int32_t trackValue, float worldStartX,
               float worldEndX, int32_t levelNumber, int32_t environment, int32_t slot, int32_t groundPosition,
               int32_t sampleCount);
  float triggerX = 0;  // world x where it begins (half its ground position)
  int32_t nextAdded = 0;
  int32_t trackLength = 0;
  int32_t trackValue = 0;
  float worldStartX = 0;  // its world build's range
  float worldEndX = 0;
  int32_t levelNumber = 0;
  int32_t environment = 0;
  int32_t slot = 0;
  int32_t hasWorld = 0;  // a slot holds (or builds) its world
  int32_t entered = 0;   // its entry bonus was given
  int32_t soldiersPlaced = 0;
  int32_t powerupsPlaced = 0;
  int32_t starsPlaced = 0;
  int32_t fuelPlaced = 0;
  int32_t hazardsPlaced = 0;
  int32_t fuelStreamState = 0;  // the streams' values after its placements
  int32_t powerupStreamState = 0;
  float entryX = 0;
  float exitX = 1.0f;
  int32_t groundPosition = 0;
  int32_t sampleCount = 0;
};

// An effect animation: its atlas and the printf format of its frame names.
struct EffectAtlasRecord {
  std::string atlasName;
  std::string frameFormat;
};

// A queued effect animation (an explosion, a muzzle flash).
struct EffectRecord {
  float x = 0;
  float y = 0;
  float z = 0;
  int32_t tag = 0;  // the facing: 0 or 1
  float age = 0;    // the animation frame; -1 once finished
  float scale = 1;
  float weight = 1;        // the opacity, 0..1
  int32_t kind = 0;        // 0 ground burst, 1 air burst, 3 muzzle flash; its effectAtlasTable list
  int32_t seed = 0;        // picks the record of the kind's list
  int32_t lifetime = 100;  // the atlas's frame count once drawn
};

// The world frame's calls into parts built elsewhere (the track segments,
// the vehicle posing and shadow light, the tank tracks, the enemies); an
// empty one is skipped.
struct WorldFrameSteps {
  std::function<void()> updateSegments;
  std::function<void(int32_t, const std::string&)> poseVehicle;
  std::function<void(int32_t, const std::string&)> updateShadowLight;
  std::function<void(int32_t)> placeTankChain;
  std::function<void(int32_t)> drawSoldiers;
  // The depth of the ground layer whose Box2D world is given; may replace
  // the layer index by that layer's (0, 1 or 2). 0 when empty.
  std::function<float(const void* box2dWorld, int32_t& layer)> worldLayerDepth;
  // The front end's power-up collect.
  std::function<void(ecs::Entity*)> collectPowerup;
  // Plays a world sound; empty: through the game object.
  std::function<void(const std::string&)> playSound;
};

using PendingMesh = std::pair<cMesh*, cDrawBuffer*>;

// The pipeline's states (buildStage).
enum WorldBuildStage : int32_t {
  BUILD_IDLE = 0,
  BUILD_SETUP_RUNNING = 1,
  BUILD_SETUP_DONE = 2,
  BUILD_SHADOWS = 3,
  BUILD_SHADOWS_DONE = 4,
  BUILD_CUT_RUNNING = 41,
  BUILD_CUT_DONE = 5,
  BUILD_CUT_APPLIED = 6,
  BUILD_REDUCE_RUNNING = 61,
  BUILD_REDUCE_DONE = 7,
  BUILD_REDUCE_APPLIED = 8,
  BUILD_SCENERY_RUNNING = 81,
  BUILD_SCENERY_DONE = 9,
};

// Every scalar of the world, with its start value; jzvrender::resetWorldValues
// puts a fresh one in place. Lists, tables and objects are not here: their
// owners empty or release them.
struct WorldValues {
  int32_t shownSlot = -1;      // the slot being drawn
  int32_t preparingSlot = -1;  // the slot under preparation
  int32_t currentSegment = -1;
  int32_t lastProcessedSegment = -1;
  int32_t slotSegments[3] = {-111, -111, -111};
  float buildRangeStart = 0;  // world x of the segment being built
  float buildRangeEnd = 0;
  float lastProgressX = 0;
  float bestProgress = 0;  // the player's best progress; a new player car starts it at 0
  float highestY = 0;
  int32_t shadowCursor = 0;  // the projector being generated; -1 when done
  int32_t shadowStep = 0;    // its next column (segment)
  int32_t preparationBusy = 0;
  int32_t worldKept = 0;      // a level start keeps the world already built
  int32_t particleSetup = 1;  // the level start sets up the particle worlds
  int32_t levelItemListPending = 1;
  int32_t terrainJitterSeed = 0;  // the road band's jitter seed
  int32_t currentLevelNumber = 1;
  const char* environmentName = nullptr;  // "env1" to "env6"
  int32_t cameraSide = 0;                 // 1 after a load with the trailer
  int32_t launchScreenState = 1;
  float terrainShadow = 1.0f;  // "terepShadow"
  int32_t framePhase = 0;      // the wheel digging's 0..3
  float lastPlayerVelocity[2] = {0, 0};
  int32_t burstFlag = 0;
  VECTOR3 lastExplosion{0, 0, 0};  // x, y, depth; the burst flag raises with it
  float groundRocketDepth = 0;
  int32_t wreckStage = 0;
  float wreckTimer = 10.0f;
  int32_t turretRestCapture = 1;
  VehicleValues vehicle;        // the vehicle posing's and the camera director's
  float carIgnitionTimer1 = 0;  // the player's car started its engine
  float carIgnitionTimer2 = 0;
  int32_t trackValue = 0;        // the front end's track value, copied by the track segments
  VECTOR3 shadowLight{0, 0, 0};  // kept for the projector; its bake's light is fixed
  float shadowFactors[3] = {0, 0, 0};
  // The track segments' build and population.
  int32_t pendingBuild = -1;
  float populationStartX = 0;
  // Scenery density decisions; a level start counts afresh.
  int32_t sceneryAttempts = 0;
  int32_t sceneryPlaced = 0;
};

// What a world build reads of the scene, taken on the main thread as the
// build starts. The build's worker touches no entity: an entity's handles
// count their copies without a lock, and the main thread copies the
// grounds' and the player's handles every frame.
struct WorldBuildInput {
  int32_t groundCount = 0;     // the scene's playable grounds
  std::vector<float> heights;  // playable ground 2's profile
  int32_t trackValue = 0;      // the front end's track value: the road band's jitter seed
  // The names of the entities with a position, in the pool's order.
  std::vector<std::string> itemNames;
  // The last exit's position, and whether it lies in the world of the
  // player's ground.
  VECTOR3 exitPosition{0, 0, 0};
  bool exitInPlayerWorld = false;
};

// What a renderer shares with its background jobs; the renderer and every
// job it posts hold it by a counted reference.
struct WorldShared {
  // Every background job and the level reset hold it.
  cXCriticalSection buildLock;
  // Raised under buildLock by a level start that resets the segments: a
  // build job made before it does no work and reports no stage.
  std::atomic<uint32_t> buildGeneration{0};
  // Called by a build job, with the stage it runs as, before it takes
  // buildLock (a test holds a job there).
  std::function<void(int32_t)> beforeBuildLock;
  std::atomic<int32_t> currentSlot{0};
  std::atomic<int32_t> buildStage{BUILD_IDLE};
  WorldValues values;
  // The lead-in before the first segment: a run value, back to 150 with the
  // world values.
  static constexpr int32_t kStartSegmentLead = 150;
  int32_t segmentLead = kStartSegmentLead;
  // Stage files per environment, "items_medium_ios1" to "...6".
  std::array<std::string, 6> stageItemNames;
  // Effect animations by effect kind; only the full reset empties them.
  std::array<qvector<EffectAtlasRecord>, 16> effectAtlasTable;
  std::vector<std::string> flyObjectModels;
  // The road shaders' offsets: kept until the next draw that finds a
  // deformation.
  std::array<float, 32> shadowmapRoadOffsets{};
  std::array<float, 82> roadDeformOffsets{};
  // The effect queue and its seed state (never reset).
  std::vector<EffectRecord> effectQueue;
  uint32_t effectSeedState = 198234915u;
  // The emitters' frame counter (never reset); their alpha is values.vehicle's.
  int32_t particleFrame = 0;
  // Made on first use on the main thread; the level reset and the
  // renderer's destruction delete them there.
  QuadLineBatch* miniLineBatch = nullptr;
  QuadLineBatch* gunLineBatch = nullptr;
  cEffectChain* blurChain = nullptr;
  // Per mesh of the backdrop model, its layer code.
  fixarray<int32_t, 64> layerCodes;
  // The layer-4 tile positions of the frame; x = -1 when empty.
  std::array<VECTOR3, 32> backgroundPlacements;
};

class jzvrender {
 public:
  static constexpr int32_t kSlots = 3;
  static constexpr float kNearWindowLow = -50.0f;  // behind the eye along x
  static constexpr float kNearWindowHigh = 150.0f;

  jzvrender();
  ~jzvrender();
  jzvrender(const jzvrender&) = delete;
  jzvrender& operator=(const jzvrender&) = delete;

  // --- level life cycle (world_renderer.cpp) ---
  // Returns once no background step holds buildLock.
  void waitForBuild();
  // Releases the level's world: the current slot (all three when full), the
  // ray physics, the dust particles, the effect objects, the remembered
  // families, fly objects, road textures, backdrops and atlases.
  void resetLevel(int32_t full);
  // 0 to 5 pick "env1" to "env6"; then the backdrop layers are reassigned.
  void setEnvironment(int32_t index);

  // --- model families (object_families.cpp; the part internal/model_families.h) ---
  cObjectEntry* loadObjectFamily(const char* folder, const char* name, int32_t count, int32_t remember);
  void unloadObjectFamily(const char* name, int32_t count);
  // The families' part: the remembered families, the figure models' meshes.
  WorldModelFamilies& modelFamilies() { return *familiesPart; }

  // --- level assets (level_assets.cpp; the part internal/level_assets.h) ---
  // Posts the level asset loader to worldJobPool.
  void startLevelLoad();
  void loadLevelAssets();

  // --- the background's draw queries (backdrop_layers.cpp) ---
  void drawBackgroundWorld();

  // --- backdrops (backdrop_layers.cpp) ---
  void assignBackdropLayers();
  void drawBackdropLayers(int32_t group);
  // The backdrop's part: layer codes, tile placements, the query list.
  WorldBackdrop& backdrop() { return *backdropPart; }

  // --- world preparation (world_pipeline.cpp) ---
  void startLevel();
  void prepareLevel();
  // Takes the build's input of the scene, then starts the build's first job.
  void startWorldBuild();
  void releaseAllSlots();
  void setupRayShadows();
  void stepPreparation();
  // The ray shadows' part: the ray physics world, the active projector.
  WorldShadows& shadows() { return *shadowsPart; }
  // True when every pending entry has been applied.
  bool applyPendingMeshes();
  void onCarIgnite(bool playerCar);

  // --- terrain meshes (terrain_meshes.cpp; the part internal/terrain_meshes.h) ---
  // The build jobs' cut and reduction of the current slot's terrain meshes.
  void splitTerrainMeshesTwice(int32_t deferred);
  void reduceTerrainMeshes(int32_t deferred);
  // The terrain's part: the height field, its size, the pending meshes.
  WorldTerrainMeshes& terrainMeshes() { return *terrainPart; }

  // --- ordering (triangle_order.cpp) ---
  void orderModelMeshes(const char* name);

  // --- level object pass (object_pass.cpp; its kinds in level_objects.cpp,
  // boxes.cpp, pickups.cpp and bursts.cpp) ---
  // The pass's part (internal/object_pass.h) documents them.
  void drawLevelObjects(int32_t pass);
  float layerDepth(int32_t n) const;
  b2World* groundLayerWorld(int32_t i) const;
  // The pass's part: what it keeps from one call to the next.
  WorldObjectPass& objectPass() { return *objectPassPart; }
  // --- vehicles (vehicle_models.cpp, vehicle_turret_plane.cpp) ---
  void buildVehicleRecords();
  void updateVehicleRecords();
  void updateVehicleModel(int32_t index, const std::string& name);
  float worldLayerDepth(b2World* world, int32_t* layer);
  void updateWreckSequence(float dt);
  void poseWheelMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, float spin, bool hasSpin,
                       float compression, const VECTOR3& chassis, int32_t side);
  void poseSpringMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                        const MATRIX4& chassis);
  void poseArmMeshes(cObjectEntry* model, const char* pattern, const VECTOR3& wheel, const VECTOR3& mount,
                     const MATRIX4& chassis, int32_t wheelIndex, float springFactor);
  void poseTankTurret(cObjectEntry* model, const MATRIX4& modelMatrix);
  void updatePlaneModel(int32_t index, const std::string& name);

  // --- camera director, particles, magnet arcs (camera_director.cpp) ---
  void prepareFrame();
  void updateCamera();
  void cameraShot(VECTOR3& eye, VECTOR3& target, const VECTOR3& e1, const VECTOR3& t1, const VECTOR3& e2,
                  const VECTOR3& t2, const VECTOR3& e3, const VECTOR3& t3, float blend);
  // Force 0 leaves a running sequence alone.
  void startWreckSequence(int32_t force);
  void drawMagnetArcs();

  // --- tank tracks (tank_tracks.cpp) ---
  // The path and the twenty link matrices of car index i into its block of
  // trackMatrices and the track shader; returns the track centre, (0, 0, 0)
  // without a live entity of four wheels.
  VECTOR3 updateTankChain(int32_t carIndex);
  // The track model drawn on both sides of the tank.
  void placeTankChain(int32_t carIndex);
  // --- stage scenery (stage_scenery.cpp; the part internal/stage_scenery.h) ---
  // Reads the environment's stage file and scatters its groups chunk by
  // chunk over the current slot's terrain; a slot without a projector gets
  // nothing.
  void buildStageObjects();
  // Up to count objects of one group over one chunk's area; collisions null
  // for none.
  void placeGroup(const StageGroup& group, const std::vector<std::string>& names, int32_t count, float x0, float y0,
                  float z0, float width, float depth, float sx, float sy, float sz, int32_t fit, float distance,
                  std::vector<VECTOR3>* collisions, float normaly);
  // 1 when the object was fitted to the ground and registered.
  int32_t placeSceneryObject(const char* name, float x, float y, float z, float ax, float ay, float az, float sx,
                             float sy, float sz, int32_t fit);
  // (x, ground height, z); the normal stays (1, 1, 1) where there is no ground.
  VECTOR3 groundHitAt(float x, float y, float z, VECTOR3* normal);
  // Merges the placed items into 30-unit batches of the slot's lists.
  void batchScenery();

  // --- track segments (track_segments.cpp) ---
  void resetSegments();
  void updateSegments();
  void segmentEntryExit(float* entryX, float* exitX) const;
  float segmentSpan() const;
  void placeSegmentPowerups(int32_t index);
  void placeSegmentFuel(int32_t index);
  // The segments' part: the newest and last entered, the ground extension.
  WorldSegments& trackSegments() { return *segmentsPart; }

  // --- road surfaces (road_surface.cpp) ---
  // The environment's road texture and shader on every projector mesh of
  // the current slot.
  void applyRoadSurface();
  // The shown ground's deformation from the sample under x, for the road
  // shaders ("shadowmap": 32 values, "roaddeform": 82 and "basex").
  void setShadowmapRoadValues(float x);
  void setRoadDeformValues(float x);

  // --- ground deformation of the shown ground (ground_deform.cpp) ---
  // Starts are world units (two samples a unit); a run ends at least 10
  // samples before the end of the profile (clampedGroundStart).
  void digCrater(int32_t start, int32_t count, float depth);
  // Mode 5's ten-sample crater of a rocket at x.
  void digSteepCrater(float x);
  void flattenGround(int32_t start, int32_t count, float strength);
  void smoothGround(int32_t start, int32_t count, float strength);
  // Takes every sample's deformation back out of its height.
  void resetGroundDeformation();

  // --- the world's values (the shared part's) ---
  void resetWorldValues();

  // --- steps of later parts of the world ---
  // The enemies of the current mode into the families' soldierMeshes.
  void loadSoldierModels();

  // --- the game object's and front end's calls ---
  bool isReady() const { return readiness.load() == 7; }
  void shutdown() { waitForBuild(); }
  void tearDown() { resetLevel(1); }
  void tearDownLevel(int32_t full) { resetLevel(full); }
  // The front end's run reset: watches, the break-up, fly objects, the
  // progress marks, the deformation, the music, the gun smoke, the points.
  void resetRun();
  void clearButterflyStates();
  // The run-end step (force 1: even when the run has ended) and the
  // explosion queue; they come with the world renderer's effects.
  // Queues an effect at (x, y - 1, z - 2); a marker adds (x, y, z - 1) to
  // markerPoints unless kind is 4.
  void spawnEffect(float x, float y, float z, int32_t kind = 0, int32_t tag = 0, float scale = 1.0f,
                   float weight = 1.0f, int32_t marker = 0);

  // --- the world frame (world_frame.cpp; the part internal/frame_draw.h) ---
  // One frame of the world: the launch screen, the segments, and at
  // readiness 7 everything drawn; the preparation step whenever a level is set.
  void drawWorld();
  // The frame's part: the launch screen, terrain shade, near scenery, wheels.
  WorldFrameDraw& frameDraw() { return *framePart; }

  // --- event handlers (event_handlers.cpp) ---
  // Empties the impacts and meteors, then connects the handlers to the
  // scene's events (kept in subscriptionList).
  void connectEventHandlers();
  // Calls onProjectileDestroyed when the entity goes (kept in watchList).
  void watchProjectile(ecs::Entity* entity);
  void onLavaCreated(ecs::Entity* entity);
  void onRocketCreated(ecs::Entity* entity, int32_t groundFlag);
  void onProjectileDestroyed(ecs::Entity* entity);
  void onMineDetonated(ecs::Entity* entity);
  void onGroundChanged(ecs::Entity* ground, float a, float b);
  void onStartMagnet(ecs::Entity* entity);
  void onStopMagnet(ecs::Entity* entity);
  void onExtraCollectable(ecs::Entity* entity);
  // The event handlers' part and what they record.
  WorldEvents& events() { return *eventsPart; }

  // --- particle emitters (particles.cpp) ---
  // Advances both particle worlds and feeds them: gun smoke, trails,
  // bursts, puffs, wheel dust and exhaust, the burning entity and the
  // ground-change sparks.
  void emitParticles();
  // Two clouds of 75 particles over a stretch of the shown ground.
  void spawnGroundDust(float x, float spare, float y, float width);
  // The vehicle's part matrices onto its model's meshes, in mesh order.
  void applyPartMatrices(int32_t index);

  // --- fly objects (fly_objects.cpp) ---
  // Spawns, moves and draws the sky's objects, leads the "repcsi" bodies to
  // the drawn planes and draws the two circling planes; advances gameTime.
  void updateFlyObjects();
  // The sky's part: its objects and their timers.
  WorldFlyObjects& flyObjectPart() { return *flyObjectsPart; }

  // --- small world effects (world_effects.cpp) ---
  // The soldier code's lines, colour 0xAARRGGBB.
  void addMiniLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour, float thickness);
  void addGunLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour);
  void flushLineBatches();
  // Advances the effect queue at 20 frames a second and draws it; removes
  // at most one finished record a call.
  void drawEffects(float dt);
  void addLabel(float x, float y, float z, const std::string& text, float r, float g, float b, float a);
  // Shows the labels in view on "soldierScore0" to "soldierScore30".
  void drawLabels();
  // The effects part: the queue, the line batches, labels, blur and points.
  WorldEffects& effects() { return *effectsPart; }

  // --- members, in their order ---
  cXKernel* kernel = nullptr;
  cManTexture* textures = nullptr;
  cManShader* shaders = nullptr;
  cManObject* objects = nullptr;
  cManCamera* camera = nullptr;
  cXControll* input = nullptr;
  int32_t levelActive = 0;
  fixarray<qvector<cRayShadow*>, kSlots> rayShadows;
  fixarray<std::list<cObjectOptimization*>, kSlots> nearBatches;
  fixarray<fixarray<std::list<cObjectOptimization*>, 4>, kSlots> layerBatches;
  fixarray<std::list<cObjectOptimization*>, kSlots> extraBatches;
  cParticleWorld* sharedParticles = nullptr;  // the front end's
  cParticleWorld* dustParticles = nullptr;    // owned; the level reset or the destructor deletes it
  VECTOR3 worldOffset{0, 0, 0};
  float frameTime = 0;
  qvector<WorldObjectDesc> vehicles;
  fixarray<qvector<cMesh*>, kSlots> meshLists;
  // 1 level objects built, 2 shadows and meshes ready, 4 preparation started.
  std::atomic<int32_t> readiness{0};
  float playerPosition[4] = {0, 0, 0, 1};
  float gameTime = 0;
  float soldierState[7] = {};
  std::vector<uint8_t> trackMatrices = std::vector<uint8_t>(65536, 0);
  std::unique_ptr<cLineBatch> magnetLines;  // the magnet arcs', made on first use
  qvector<TrackSegment> segments;

  // What the front end and its HUD read.
  int32_t launchScreenShown = 0;  // 1 while "minigame_launchscreen" shows
  float gunAngle = 0;             // degrees
  // Counted by startLevel: the soldier step puts the gun and the tank's
  // angles back to 0 when it changes.
  int32_t levelStarts = 0;
  WorldFrameSteps frameSteps;

  // --- what the background jobs share, by the names the renderer uses ---
  std::shared_ptr<WorldShared> shared = std::make_shared<WorldShared>();
  cXCriticalSection& buildLock = shared->buildLock;
  std::atomic<int32_t>& currentSlot = shared->currentSlot;
  std::atomic<int32_t>& buildStage = shared->buildStage;
  WorldValues& values = shared->values;
  int32_t& segmentLead = shared->segmentLead;
  std::array<std::string, 6>& stageItemNames = shared->stageItemNames;
  std::array<qvector<EffectAtlasRecord>, 16>& effectAtlasTable = shared->effectAtlasTable;
  std::vector<std::string>& flyObjectModels = shared->flyObjectModels;
  std::array<float, 32>& shadowmapRoadOffsets = shared->shadowmapRoadOffsets;
  std::array<float, 82>& roadDeformOffsets = shared->roadDeformOffsets;
  int32_t& particleFrame = shared->particleFrame;

  // The minigame this renderer draws: the current one when it was made. Its
  // scene, game object and front end; null when it has none.
  MinigameState* minigame = nullptr;
  Scene* scene() const;
  Kocsi3D* game() const;
  antMenu* frontEnd() const;

  // Two workers for every renderer's jobs, made on first use.
  static cThreadPool& worldJobPool();
  // The simplifier's quality percentage; the mode selection sets it.
  static int32_t worldQuality();
  static int32_t minigameMode();

 private:
  friend class WorldCameraDirector;
  friend class WorldFrameDraw;
  friend class WorldGroundDeform;
  friend class WorldLevelAssets;
  friend class WorldLevelBuild;
  friend class WorldParticles;
  friend class WorldShadows;
  friend class WorldStageScenery;
  friend class WorldTankTracks;
  friend class WorldTerrainMeshes;
  friend class WorldVehicles;
  // Steps only the renderer's own files and parts call, by area.
  // The background's draw queries.
  void openBackgroundQueries();
  void closeBackgroundQueries();
  // World preparation.
  void releaseSlot();
  void generateRayShadows();
  // The level start's vehicles: the layer worlds looked up again, the
  // records built.
  void setupVehicleModels();
  // The level start's particle worlds.
  void initParticles();
  // Stage scenery: the entities' names, the ramp names and the exit of the
  // build input.
  void captureStageItems(WorldBuildInput& input);
  // Track segments.
  void placeSegmentSoldiers(int32_t index);
  void placeSegmentStars(int32_t index);
  void placeSegmentHazards(int32_t index);
  // Road surfaces.
  void setupRoadVariants() { applyRoadSurface(); }
  // The world frame and the effects.
  void blurBackground();
  void drawEffectSprite(int32_t index, int32_t kind, float x, float y, float z, int32_t frame, int32_t tag, float scale,
                        float weight, const std::string& atlasName, const std::string& frameFormat);
  // The planes' posing, the dust puffs, the figures, the vehicles' particles.
  void updatePlaneRecord(WorldObjectDesc& record);
  void posePlaneWheels(int32_t index, const char* first, const char* second, const float point[3], float angle,
                       float extension, float gearOffset);
  void spawnDustPuff();
  // Every figure model in the families' soldierMeshes released, the table emptied.
  void unloadSoldierModels();
  // One vehicle's part of the eighth-frame pass: its part matrices, wheel
  // dust (mode 2) and exhaust; false when its entity is gone.
  bool emitVehicleParticles(int32_t index, int32_t mode);

  // The pipeline's parts; made with the renderer, after shared.
  std::unique_ptr<WorldEffects> effectsPart;
  std::unique_ptr<WorldEvents> eventsPart;
  std::unique_ptr<WorldFlyObjects> flyObjectsPart;
  std::unique_ptr<WorldBackdrop> backdropPart;
  std::unique_ptr<WorldSegments> segmentsPart;
  std::unique_ptr<WorldLevelBuild> buildPart;
  std::unique_ptr<WorldShadows> shadowsPart;
  std::unique_ptr<WorldCameraDirector> cameraPart;
  std::unique_ptr<WorldParticles> particlesPart;
  std::unique_ptr<WorldVehicles> vehiclesPart;
  std::unique_ptr<WorldTankTracks> tankTracksPart;
  std::unique_ptr<WorldGroundDeform> groundDeformPart;
  std::unique_ptr<WorldStageScenery> stageSceneryPart;
  std::unique_ptr<WorldTerrainMeshes> terrainPart;
  std::unique_ptr<WorldFrameDraw> framePart;
  std::unique_ptr<WorldModelFamilies> familiesPart;
  std::unique_ptr<WorldLevelAssets> assetsPart;
  std::unique_ptr<WorldObjectPass> objectPassPart;
};

// What the road band generator takes of its renderer: the jitter seed, the
// minigame mode and the x where the build range starts.
struct TerrainBand {
  int32_t jitterSeed = 0;
  int32_t mode = 0;
  float startX = 0;
};
// The road band generator the terrain projector's set-up calls per vertex:
// column count A, row count B, the profile point (column position, height),
// the row value and the scale.
void terrainVertexCallback(GFXVertexBuffer* vertex, float columns, float rows, const VECTOR3& point,
                           const VECTOR3& scale, const TerrainBand& band);

// Takes a build lock on the main thread without blocking it: while a worker
// holds the lock (and may wait on a main-thread task), the queued tasks run.
void lockBuildFromMainThread(cXCriticalSection& buildLock);

}  // namespace zqv
