// The one object that holds a loaded pinball table: its models, physics
// world, script, display, camera, lamp lightmaps, effect chains and the
// lists its start-up description fills, plus the per-game state that the
// actions, the per-physics-step hook, the frame and the drawing share.
//
// Threads: actions and the flipper-key pass run on the main thread; the
// per-step hook runs on whichever thread steps the world. The action slots
// and the input event log carry their own locks; the other settings are
// plain fields, read by the frame only after the physics step has ended.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/shader.h"
#include "kernel/locks.h"
#include "kernel/thread_task.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "table/internal/action_slots.h"
#include "table/internal/content.h"
#include "table/internal/debug_views.h"
#include "table/internal/hooks.h"
#include "table/internal/measures.h"
#include "table/internal/physics_handover.h"
#include "table/internal/player_sums.h"
#include "table/internal/settings.h"
#include "table/internal/sound_jobs.h"
#include "table/locked_value.h"
#include "table/table_codes.h"
#include "table/table_parts.h"
#include "tablephy/physics_registry.h"
#include "tablephy/physics_rewind.h"

namespace zqv {

class cXKernel;
class cAtlasMap;
class cTexture;
class cRenderTarget;
class cObjectEntry;
class cObjectOptimization;
class cMesh;
class XPhysis;
class XPhysis_Ball;
class BPhysis_Object;
class XMLEventBase;
struct sContactPair;
class iTableDisplay;
class iTableCamera;
class iTableEffectChain;
class iTableLampLightmap;
class iTableParticleWorld;
class iTableFireEffect;
class iTableFigures;
struct sTableLoadJobs;
struct cSyncLoop;
struct sLocalTime;
class cTableBallRules;
class cTableCameraStep;
class cVelocityPass;
class cTableReplay;
class cTableMotion;
class cTableRoom;
class cTableMaterialPass;
class cTableGlass;
class cTableWalls;
class cTableMirrorScenes;
class cTableSetupPasses;
class cTableModelHelpers;
class cTableResourceJobs;
class cTableLampLightmapJobs;
class cTableBallSkinJobs;
class cTableBallDrawing;
class cTableStepRules;
struct sTableRotation;

// Input event codes of the replay's input log.
enum TABLE_INPUT_EVENT : uint8_t {
  TABLE_INPUT_NUDGE = 1,
  TABLE_INPUT_LEFT_UP = 2,
  TABLE_INPUT_RIGHT_UP = 3,
  TABLE_INPUT_BOTH_HELD = 4,
  TABLE_INPUT_LEFT_DOWN = 5,
  TABLE_INPUT_RIGHT_DOWN = 6,
  TABLE_INPUT_PLUNGER = 7,
};

// What replayState holds.
enum TABLE_REPLAY_STATE : int32_t {
  TABLE_REPLAY_RECORD = 0,
  TABLE_REPLAY_PLAY = 1,
  TABLE_REPLAY_NONE = 2,
};

// A group of lit items brought to one level: the group's own and each
// item's of its two lists (the lamps and the meshes they light).
struct sTableLevelGroup {
  float level = 1.0f;
  std::vector<float> lampLevels;
  std::vector<float> meshLevels;
};
// Stores the level in the group and in every item of both lists.
void SetGroupLevel(sTableLevelGroup& group, float level);

class cRivovidTable : public iXShaderCallback {
  friend class cTableMaterialPass;
  friend class cTableGlass;
  friend class cTableWalls;
  friend class cTableMirrorScenes;
  friend class cTableSetupPasses;
  friend class cTableModelHelpers;
  friend class cTableResourceJobs;
  friend class cTableSoundJobs;
  friend class cTableStepRules;

  static constexpr int32_t kEffectChains = 11;
  static constexpr int32_t kParticleWorlds = 3;
  static constexpr int32_t kCountdownSlot = 4;  // the clock slot the table prepares

 public:
  static constexpr int32_t kActionCount = TABLE_ACTION_COUNT;
  static constexpr int32_t kBatchers = cTableContent::kBatchers;
  static constexpr int32_t kLampLightmaps = 3;  // "table", "env", "blackGlass"
  static constexpr int32_t kPlayers = cTablePlayerSums::kPlayers;
  static constexpr int32_t kStepPhases = 12;  // the rules run once per twelve substeps

  // One ball slot's record: the loader sizes the list; nothing reads it.
  struct sBallRecord {
    uint8_t bytes[64] = {};
  };

  explicit cRivovidTable(cXKernel* kernel);
  ~cRivovidTable() override;
  cRivovidTable(const cRivovidTable&) = delete;
  cRivovidTable& operator=(const cRivovidTable&) = delete;

  // The shader-uniform callback.
  void setShaderUniforms(cShader* shader) override;

  // Loads the table of that id from "script/" + id + "_startup.xml"; the
  // same id again only resets the balls. Runs on the loading worker, never
  // on the main thread. Returns 1.
  int32_t load(const std::string& id);
  // Tears the loaded table down; the object stays usable for the next load.
  void unload();
  // Balls, ball variables, sounds and display as for a fresh game.
  void resetBalls();
  std::string getTableId() const { return tableId; }
  // The table id without its variant word ("retro", "20", "deluxe").
  std::string getBaseTableName() const;
  // Forward to cTableBallDrawing (internal/ball_drawing.h).
  void placeBallModels(const MATRIX4& ball);
  // Skin number n's texture name and material class; forwards to
  // cTableBallSkinJobs (internal/ball_skin_jobs.h).
  static bool getBallSkinName(int32_t n, std::string* name, int32_t* materialClass);

  // --- actions ---
  // Codes 0 to 83; any other code does nothing.
  void onAction(int32_t code, int32_t value);
  // A setting's current value; -1 for an id without one.
  int32_t getInfo(int32_t id);
  // Once per frame: turns the key slots into flipper and plunger events.
  void onFlipperKey();
  // Pushes the table (unit directions from the nudge actions).
  void nudge(const VECTOR3& direction);

  // --- load jobs (the loader picks the thread; see table_load.h) ---
  // Forward to cTableSoundJobs (internal/sound_jobs.h); the coin is the part's own.
  void loadBallSounds(const std::string& scriptFolder) { m_soundJobs->loadBallSounds(scriptFolder); }
  void speakTableName() { m_soundJobs->speakTableName(); }
  // Forwards to cTableResourceJobs (internal/resource_jobs.h).
  void createDisplay(const std::string& scriptFolder);
  // Forwards to cTableLampLightmapJobs (internal/lamp_lightmap_jobs.h).
  void createLampLightmaps(const std::string& lightmapFolder);
  void createBallRenderTarget();
  void drawPositionMap();
  // Forwards to cTableBallSkinJobs (internal/ball_skin_jobs.h).
  void preloadBallSkins();
  void setupBallMaterials();
  void loadSharedAtlas();
  void loadAtlasElement(const std::string& path, const std::string& file);
  void loadTextureElement(const std::string& path, const std::string& file);
  void loadNamedTexture(const std::string& path, const std::string& file, const std::string& name);
  void preloadRoomTextures();
  void recreatePhysicsObjects(const std::vector<std::string>& ids);
  void loadShader(const std::string& name);
  void attachShader(const std::string& name);
  static void updateTexture(cTexture* texture);
  static void prepareShader(cShader* shader);
  static void uploadBuffers();

  // --- physics step ---
  // The world's post-step function, once per substep; forwards to
  // cTableStepRules (internal/step_rules.h), as updateRules does.
  void updatePerPhysics(double dt);
  // The world's contact function: the pair goes into the replay while recording.
  void recordContact(BPhysis_Object* a, BPhysis_Object* b, const sContactPair& contact);
  // Fires the script event of that name; nothing without a script.
  void fireEvent(const char* name);
  // Moves a rollover wire (shape code 6), spot target (33) or drop target (28).
  // storedState: the balls' speed as the last step stored it (the frame, on
  // the main thread while the next step runs), else the bodies' own.
  void animateSwitch(cMesh* mesh, float dt, bool storedState = false);
  // The fixed-step rules, every twelfth substep.
  void updateRules(float dt);

  // --- dressing: meshes by name, glass, weather, walls and floor (the
  // material pass, glass and walls parts: internal/material_pass.h, glass.h, walls.h) ---
  // Forwards to cTableMaterialPass (internal/material_pass.h).
  void applyMaterialChanges();
  void applyRoomVisibility();
  void applyPlayfieldVariant();
  void applyGlassTextureSet();
  void applyGlowLampVisibility();
  void applyDynamicShaders();
  void applyMetalVisibility();
  void applyUsedMaterial();
  int32_t refreshLightmaps(int32_t size);
  void setTextureQuality(int32_t level);
  // Forwards to cTableGlass (internal/glass.h).
  void applyGlass();
  void applyPlayfieldReflection();
  void applyWeather();
  void rebuildRenderSetup();
  // Forwards to cTableWalls (internal/walls.h).
  void applySidewalls();
  void applyFloor();
  std::string getTableVariant() const;

  // --- the frame (main thread) ---
  // Once per frame with the smoothed frame time: pending changes, the
  // physics step handed to its worker (or the replay ticks), the frame
  // before drawing, lamps, room decor, figures, camera, action counters and
  // the camera shake.
  void update(float frameTime);
  // Blocks until the physics step posted last has ended, then keeps every
  // object's transform for this frame's drawing.
  void waitPhysicsIdle();
  // One 1/360 s tick of replay playback (the replay part's).
  void runReplayTick(cSyncLoop& loop);
  // The scene's preparation for drawing, with the scaled frame time
  // (table/internal/frame_prepare.h).
  void updateFrame(float frameTime);
  // The camera steps, forwards to cTableCameraStep (internal/camera_step.h):
  // the top view, following the lowest free ball, and the step proper for a
  // ball position.
  void updateTopViewCamera(float frameTime);
  void updateBallFollow(float frameTime);
  void updateCamera(float frameTime, VECTOR3 ballPosition);

  // --- the scene (table_render.cpp) ---
  // The set-up passes of the frame, in order, before the scene is drawn.
  void renderEffect();
  // One frame of the table into the current target: the scene queued into
  // the shared list, then the list sorted and drawn (off-screen or in
  // wireframe when asked), the debug views and the hook.
  void render(int32_t unused);
  // The collecting phase alone: every piece of the scene asked to draw
  // while the scene list is the object manager's.
  void collectScene();
  // The developer views after the scene, forwards to debugViews
  // (internal/debug_views.h).
  void renderPhysicsDebug();
  void renderDebugView();

  // --- ball drawing and the velocity pass (ball_drawing.cpp) ---
  // Forwards to cTableBallDrawing (internal/ball_drawing.h).
  void getBallMatrix(MATRIX4* out, int32_t n) const;
  void drawBallModel(int32_t skin, bool mirrored);
  void renderBalls(bool mirrored);
  // The motion-blur pass's draws: each sets "ModelLastMatrix" of the shader
  // "velocity" to the object's matrix of the previous frame (its part keeps them).
  void renderVelocity();
  void renderVelocityBox();
  void renderVelocityBalls();

  // --- model helpers and decorations (table_helpers.cpp) ---
  // Forwards to cTableModelHelpers (internal/model_helpers.h).
  cMesh* findObject(const std::string& pattern) const;
  cObjectEntry* getOrLoadObject(const std::string& path, const std::string& file, const std::string& name);
  void unloadObject(const std::string& name);
  void attachObject(const std::string& name);
  void detachObject(const std::string& name);
  void addLampLightmapMeshes(cObjectEntry* model, int32_t index);
  void renderOptimized(int32_t index);
  // The batch of that index drawn; batch 0 is updated first and generated
  // when flagged (the artwork editor's mask pass).
  void renderBatch(int32_t index);
  void renderLayer(int32_t layer);
  void drawEnvPart(const std::string& name, int32_t flag);
  void setOptimizedMeshVisible(const std::string& name, int32_t index, int32_t value);
  void setOptimizedTextureVisible(cTexture* texture, int32_t index, int32_t value);
  // The two birds over the room; advance moves them by the frame time (the room part's).
  void renderBirds(bool advance);
  void renderDebug();
  void drawEffectResult();

  // --- set-up passes before each frame's scene (setup_passes.cpp) ---
  // Forwards to cTableSetupPasses (internal/setup_passes.h).
  void renderBallCubeMap();
  void renderRain();
  void renderReflections();
  void renderSidewallReflections();
  // --- the scenes of the mirror and weather chains (reflection_callbacks.cpp,
  // weather_callbacks.cpp); each draws into the chain's first image ---
  // Forwards to cTableMirrorScenes (internal/mirror_scenes.h).
  void drawGlassReflection();
  void drawPlayfieldReflection();
  void drawWallReflection(const VECTOR3& point, const VECTOR3& normal);
  // The window's sky, cabinet and falling rain or snow.
  void drawRain();
  // The cabinet's animated models, the birds outside the room: shown only
  // outside cabinet mode with the room background on. Animate 1 (the render
  // pass) also moves them on by the frame time; 0 (the window) draws only.
  void renderCabinet(int32_t animate);
  // The dynamic light: flippers, balls and LED lights into the lamp lightmap
  // renderers, their update, the light array to the flipper shaders
  // (dynamic_lights.cpp).
  void generateLightMap();

  // Members, in the record's order.
  cXKernel* kernel = nullptr;  // not owned
  std::string tableId;         // empty while nothing is loaded
  std::string filePrefix;
  iTableDisplay* dmd = nullptr;
  XPhysis* world = nullptr;
  std::vector<XPhysis_Ball*> balls;  // one per ball slot, "ball%d"
  std::vector<sBallRecord> ballRecords;
  std::vector<iTableFireEffect*> ballFireEffects;
  XMLEventBase* script = nullptr;
  iTableCamera* camera = nullptr;
  std::array<iTableLampLightmap*, kLampLightmaps> lampLightmaps{};
  float lightmapForce = 1.0f;  // set by every load
  std::array<iTableEffectChain*, kEffectChains> effectChains{};
  std::array<iTableParticleWorld*, kParticleWorlds> particleWorlds{};
  XThreadTask deferredTasks;  // run at safe points: resetBalls, unload, the play screen's frame

  // The models and the lists the start-up description fills (internal/content.h).
  cTableContent content;

  // --- playing state: the settings the actions write (internal/settings.h) ---
  sTableSettings settings;

  // --- the action slots and the flipper keys (internal/action_slots.h) ---
  cTableActionSlots keys;

  // --- physics step, nudge and tilt ---
  uint8_t networkPlay = 0;    // a network game drives the table
  uint8_t skipBallScore = 0;  // replays and tournaments keep no ball scores

  // The playfield and backglass boxes, the shadows' height and the barrels
  // the mesh scan measures (internal/measures.h).
  sTableMeasures measures;
  int32_t ballCount = 1;
  // The players' ball distances and play times (internal/player_sums.h).
  cTablePlayerSums playerSums;
  cPhysicsRecord* replayRing = nullptr;
  cRenderTarget* renderTarget = nullptr;  // "render", made by the constructor
  cRenderTarget* sceneTarget = nullptr;   // the off-screen scene, made on first use

  // What callers hook into the material pass, the flipper keys and the drawing (internal/hooks.h).
  sTableHooks hooks;

  iTableFigures* soldierManager = nullptr;

  // The plunger's pull, written by the rules from its joint, read by the
  // frame's springs.
  cLockedValue<float> plungerPull;

  // --- what the in-game refresher reads and sets through accessors ---
  sTableLevelGroup lightGroup;
  // The ball slots: one kind word each.
  int32_t getBallSlotCount() const { return static_cast<int32_t>(settings.ballKind.size()); }
  int32_t getBallSlotValue(int32_t slot) const;
  // The two sets of lock-guarded floats, each read under its own lock: the
  // players' ball distances and play times (the stepping thread writes them).
  float getPlayerBallDistance(int32_t player) const { return playerSums.BallDistance(player); }
  float getPlayerPlayTime(int32_t player) const { return playerSums.PlayTime(player); }
  // Word i of the view flags: 0 the cabinet view, 1 and 2 the camera flags.
  int32_t getFlag(int32_t index) const;
  XMLEventBase* getScript() const { return script; }
  int32_t* getCameraNumber() { return &settings.cameraIndex; }
  // The room's turn (the room part's).
  sTableRotation* getRotation();
  sTableLevelGroup* getLevelGroup() { return &lightGroup; }
  XThreadTask* getTaskList() { return &deferredTasks; }
  float getFloatValue() const { return lightmapForce; }

  // --- drawing state kept across frames and tables (the one table object
  // lives as long as the play screen) ---
  // The table's placement: identity with the anchor's offset as translation.
  MATRIX4 tableMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

  // The physics step's hand-over: its status and the placement its rules
  // read (internal/physics_handover.h).
  cTablePhysicsHandover physicsHandover;
  // What the set-up passes (with their scenes and the walls' mirror records)
  // keep from one frame to the next (table_parts.h).
  sSetupPassState setupPasses;
  // The developer views, their selections and outlines (internal/debug_views.h).
  cTableDebugViews debugViews;
  // The tilt timers and the lost-ball window (table/internal/ball_rules.h).
  cTableBallRules& getBallRules() const { return *m_ballRules; }
  // What the camera step keeps across frames (table/internal/camera_step.h).
  const cTableCameraStep& getCameraStep() const { return *m_cameraStep; }
  // The velocity pass's matrices of the previous frame (table/internal/velocity_pass.h).
  const cVelocityPass& getVelocityPass() const { return *m_velocityPass; }
  // The replay's state, input log, recording and playback (table/internal/replay.h).
  cTableReplay& getReplay() const { return *m_replay; }
  // The nudge bob, the anchor's spring and the camera shake (table/internal/motion.h).
  cTableMotion& getMotion() const { return *m_motion; }
  // The room's fan, clock, birds and turn (table/internal/room.h).
  cTableRoom& getRoom() const { return *m_room; }

 private:
  // Runs the deferred tasks and empties the list.
  void runDeferredTasks();
  // onAction's handlers and getInfo's readers: table/internal/action_handlers.h.

  // The bodies of the load's jobs; the areas above the table register theirs.
  std::unique_ptr<sTableLoadJobs> loadJobs;
  std::unique_ptr<cTableBallRules> m_ballRules;
  std::unique_ptr<cTableCameraStep> m_cameraStep;
  std::unique_ptr<cVelocityPass> m_velocityPass;
  std::unique_ptr<cTableReplay> m_replay;
  std::unique_ptr<cTableMotion> m_motion;
  std::unique_ptr<cTableRoom> m_room;
  std::unique_ptr<cTableMaterialPass> m_materialPass;
  std::unique_ptr<cTableGlass> m_glass;
  std::unique_ptr<cTableWalls> m_walls;
  std::unique_ptr<cTableMirrorScenes> m_mirrorScenes;
  std::unique_ptr<cTableSetupPasses> m_setupPasses;
  std::unique_ptr<cTableModelHelpers> m_modelHelpers;
  std::unique_ptr<cTableResourceJobs> m_resourceJobs;
  std::unique_ptr<cTableSoundJobs> m_soundJobs;
  std::unique_ptr<cTableLampLightmapJobs> m_lampLightmapJobs;
  std::unique_ptr<cTableBallSkinJobs> m_ballSkinJobs;
  std::unique_ptr<cTableBallDrawing> m_ballDrawing;
  std::unique_ptr<cTableStepRules> m_stepRules;
};

}  // namespace zqv
