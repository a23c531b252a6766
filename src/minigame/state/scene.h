// The state of one minigame: the entities every part needs (physical worlds,
// grounds, the player's car, the camera), the level being played, the run
// record and the run values the front end, the renderer and the systems
// share. Its parts (state/internal/scene_*.h) keep the pause and the level
// flow, the camera's pan, the track tables, the level generation's values,
// the collision outlines, the card decks, the meteors, the terrain profiles,
// what the renderer, the front end, the enemies, the world upkeep, the cars'
// driving and the rules keep on the scene, and the lookups and filters over
// it.
// Held by counted pointers; the game object publishes the current one in
// currentScene().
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
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/signal.h"
#include "minigame/state/car_definition.h"
#include "minigame/state/internal/scene_camera.h"
#include "minigame/state/internal/scene_cars.h"
#include "minigame/state/internal/scene_decks.h"
#include "minigame/state/internal/scene_drive_values.h"
#include "minigame/state/internal/scene_enemy_upkeep.h"
#include "minigame/state/internal/scene_filters.h"
#include "minigame/state/internal/scene_front_end_values.h"
#include "minigame/state/internal/scene_grounds.h"
#include "minigame/state/internal/scene_level_flow.h"
#include "minigame/state/internal/scene_level_gen.h"
#include "minigame/state/internal/scene_lookups.h"
#include "minigame/state/internal/scene_meteors.h"
#include "minigame/state/internal/scene_rule_values.h"
#include "minigame/state/internal/scene_terrain.h"
#include "minigame/state/internal/scene_track.h"
#include "minigame/state/internal/scene_world_values.h"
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

struct SoldierSlot {
  int32_t values[3] = {0, 0, 0};
};

class Scene : public util::EventSet, public util::refCounted<1> {
 public:
  using EntityHandle = util::Handle<ecs::Entity>;
  static constexpr int32_t kTrackCells = cSceneTrack::kTrackCells;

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
  cSceneLevelFlow& levelFlow() { return flow_; }
  const cSceneLevelFlow& levelFlow() const { return flow_; }
  void restartLevel() { flow_.restartLevel(); }
  void setLevelGroup(const std::string& name) { flow_.setLevelGroup(name); }
  std::string ruleName(const std::string& group, int32_t index) { return flow_.ruleName(group, index); }
  void markStart() { flow_.markStart(); }
  void finishGame() { flow_.finishGame(); }
  bool isWin() const { return flow_.isWin(); }
  void update() {}
  // Empty: the end-of-level hook after the progress is saved.
  void onLevelEnd() {}
  // The run record's clock: race and bonus time, each car's furthest x,
  // the start line until the race runs, then the rule's update.
  void advanceLevelTimer(double dt);

  // --- pause (state/internal/scene_level_flow.cpp) ---
  bool isPaused() const { return flow_.paused; }
  void setPaused(bool value) { flow_.setPaused(value); }
  void updatePauseCountdown(float dt) { flow_.updatePauseCountdown(dt); }

  // --- lookups (state/internal/scene_lookups.cpp) ---
  EntityHandle getWorld(int32_t index) const { return lookups_.getWorld(index); }
  EntityHandle worldOf(const EntityHandle& entity) const { return lookups_.worldOf(entity); }
  EntityHandle findVehicleByName(const std::string& name) const { return lookups_.findVehicleByName(name); }
  EntityHandle findWheeledOnGround(const EntityHandle& ground) const { return lookups_.findWheeledOnGround(ground); }
  void entitiesAtPoint(std::vector<EntityHandle>& out, const EntityHandle& ground, const VECTOR2& point) const {
    lookups_.entitiesAtPoint(out, ground, point);
  }
  void clearTransientEntities() { lookups_.clearTransientEntities(); }
  double fuelPickupAmount(const ecs::Entity* entity) const { return lookups_.fuelPickupAmount(entity); }
  VECTOR2 playerDirection() const { return lookups_.playerDirection(); }
  float fuelCanAmount() { return lookups_.fuelCanAmount(); }
  bool markerNear(float x, float lo, float hi) const { return lookups_.markerNear(x, lo, hi); }
  bool editAllowed() const { return true; }

  // --- camera (state/internal/scene_camera.cpp) ---
  cSceneCamera& sceneCamera() { return camera_; }
  const cSceneCamera& sceneCamera() const { return camera_; }
  VECTOR2 getCameraFocusPosition() const { return camera_.getCameraFocusPosition(); }
  VECTOR2 screenToWorld(float sx, float sy) const { return camera_.screenToWorld(sx, sy); }
  VECTOR2 worldToScreen(float x, float y) const { return camera_.worldToScreen(x, y); }
  void panPress(float x, float y) { camera_.panPress(x, y); }
  void panMove(float x, float y) { camera_.panMove(x, y); }
  void panRelease(float x, float y) { camera_.panRelease(x, y); }
  VECTOR2 panOffset() const { return camera_.panOffset(); }
  void setPan(float x, float y) { camera_.setPan(x, y); }
  void zoomBy(float value) { camera_.zoomBy(value); }
  // The free camera: the pan base (bx, by) and its drag offset (dx, dy)
  // put it at (-(bx + dx), by + dy); a new base clears the offset.
  VECTOR2 freeCameraPosition() const { return camera_.panOffset(); }
  void setFreeCameraBase(const VECTOR2& base) { camera_.setPan(base.x, base.y); }
  // The zoom the camera entity copies: the wheel zoom, 0..1.
  float cameraZoom() const { return camera_.pan.zoom; }

  // --- grounds and heights (state/internal/scene_grounds.cpp) ---
  cSceneGrounds& groundsPart() { return grounds_; }
  const cSceneGrounds& groundsPart() const { return grounds_; }
  int32_t groundCount() const { return grounds_.groundCount(); }
  EntityHandle getGround(int32_t index) const { return grounds_.getGround(index); }
  int32_t playableGroundCount() const { return grounds_.playableGroundCount(); }
  EntityHandle playableGround(int32_t index) const { return grounds_.playableGround(index); }
  int32_t playableGroundIndex(int32_t index) const { return grounds_.playableGroundIndex(index); }
  int32_t groundIndexOf(const EntityHandle& entity) const { return grounds_.groundIndexOf(entity); }
  EntityHandle getGroundOf(const EntityHandle& entity) const { return grounds_.getGroundOf(entity); }
  float groundHeightAt(const EntityHandle& entity, float x) const { return grounds_.groundHeightAt(entity, x); }
  float groundDepthAt(const EntityHandle& entity, float x) const { return grounds_.groundDepthAt(entity, x); }
  float groundHeightOfCurrent(float x) const { return grounds_.groundHeightOfCurrent(x); }
  float heightAboveGround() const { return grounds_.heightAboveGround(); }
  void rebuildGroundStrips(int32_t from, int32_t length, int32_t index) {
    grounds_.rebuildGroundStrips(from, length, index);
  }

  // --- track tables (scene/track_tables.cpp) ---
  cSceneTrack& track() { return track_; }
  const cSceneTrack& track() const { return track_; }
  void setTrackRange(int32_t from, int32_t to, int32_t flags, int32_t value) {
    track_.setTrackRange(from, to, flags, value);
  }
  int32_t trackFlagsAt(float x) const { return track_.trackFlagsAt(x); }
  int32_t trackValueAt(float x) const { return track_.trackValueAt(x); }
  void generateTrack() { track_.generateTrack(); }
  void generateTrackMode6() { track_.generateTrackMode6(); }
  void generateTrackMode7() { track_.generateTrackMode7(); }

  // --- terrain profiles (scene/scene_terrain.cpp) ---
  cSceneTerrain& terrain() { return terrain_; }
  const cSceneTerrain& terrain() const { return terrain_; }
  void loadBaseTerrain() { terrain_.loadBaseTerrain(); }

  // --- collision filters (state/internal/scene_filters.cpp) ---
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
  std::vector<EntityHandle> grounds;  // one per physical world
  EntityHandle camera;
  float playerStartX = 0;
  int32_t currentCar = 0;
  // The progress file's: the stage folder and its track being raced, and
  // the coin and star counters its load adds to.
  std::string stagedir = "hill300";
  int32_t trackIndex = 0;
  int32_t coins = 0;
  int32_t stars = 0;
  int32_t points = 0;
  RunRecord run;
  LauncherShared launcherShared;       // the launchers' explosions, aim and shot points
  RuleFrontEndValues ownRuleFrontEnd;  // only without a game object
  GameRule* gameRule = nullptr;        // owned
  // --- cards, meteors and the clean-ups (gameplay/) ---
  cSceneDecks& cardDecks() { return decks_; }
  cSceneMeteors& meteorsPart() { return meteors_; }
  void updateMeteors(float dt) { meteors_.updateMeteors(dt); }
  void clearMeteors() { meteors_.clearMeteors(); }
  void removeRockets() { meteors_.removeRockets(); }
  void removeLevelEntities() { meteors_.removeLevelEntities(); }
  // A gun bullet in the player's world and on its ground.
  void spawnGunBullet(EntityHandle& out, const VECTOR2& start, const VECTOR2& target, const VECTOR2& velocity,
                      int32_t track, int32_t collectKind);
  std::vector<SoldierEntry> soldierShots;  // the actors' hand-gun shots in flight

  // The car AI's game context, made by the rules' start for every AI car.
  struct CarContextDeleter {
    void operator()(ai3::GameCarContext* context) const;
  };
  std::unique_ptr<ai3::GameCarContext, CarContextDeleter> carContext;
  // What the cars' driving reads: the control system, the car factory and
  // the car AI.
  cSceneDriveValues& driveValues() { return driveValues_; }
  const cSceneDriveValues& driveValues() const { return driveValues_; }
  // What the rules keep: time limit, score scale, reward, cargo, refill rate.
  cSceneRuleValues& ruleValues() { return ruleValues_; }
  const cSceneRuleValues& ruleValues() const { return ruleValues_; }
  std::map<float, int32_t> markers;  // by x

  // Values only the front end, the renderer and the control system use.
  float rendererScalar = 10.0f;
  EntityHandle secondActor;  // empty: the actors pass it with the player

  // --- cars (scene/scene_cars.cpp) ---
  cSceneCars& cars() { return cars_; }
  void applyCarDefinition(int32_t slot) { cars_.applyCarDefinition(slot); }
  void placeCar(const EntityHandle& car, float x, float y) { cars_.placeCar(car, x, y); }
  void dropCarAt(const EntityHandle& car, float x) { cars_.dropCarAt(car, x); }
  void attachCargoTrailer() { cars_.attachCargoTrailer(); }
  void removeTrailerAndBoxes() { cars_.removeTrailerAndBoxes(); }

  // The car table: one row per car body of the front end's car list.
  std::vector<CarDefinition> carDefinitions;
  // The run values the front end keeps on the scene.
  cSceneFrontEndValues& frontEndValues() { return frontEndValues_; }
  const cSceneFrontEndValues& frontEndValues() const { return frontEndValues_; }
  // The mode resets and set-ups of the scene's later parts.
  void resetMode5() {}
  void setUpTrailer() {}
  void setUpMode6() {}
  void startLevel() {}

  // --- level generation (levelgen/scene_level_gen.cpp) ---
  cSceneLevelGen& levelGen() { return levelGen_; }
  const cSceneLevelGen& levelGen() const { return levelGen_; }
  void regenerateLevel(uint32_t seed, int32_t roughness, float slope) {
    levelGen_.regenerateLevel(seed, roughness, slope);
  }
  void extendTerrain(uint32_t seed, int32_t roughness, float slope, int32_t length, int32_t* firstNewSample) {
    levelGen_.extendTerrain(seed, roughness, slope, length, firstNewSample);
  }
  void placePowerups(int32_t seed, int32_t x0, int32_t x1) { levelGen_.placePowerups(seed, x0, x1); }
  void placeStars(int32_t seed, int32_t x0, int32_t x1) { levelGen_.placeStars(seed, x0, x1); }
  void placeFuel(int32_t seed, int32_t x0, int32_t x1) { levelGen_.placeFuel(seed, x0, x1); }
  void placeHazards(int32_t seed, int32_t x0, int32_t x1, int32_t kinds) {
    levelGen_.placeHazards(seed, x0, x1, kinds);
  }
  // The level editor's name for setTrackRange.
  void setTrackCells(int32_t from, int32_t to, int32_t flags, int32_t value) {
    track_.setTrackRange(from, to, flags, value);
  }
  void startGeneratedLevel() { levelGen_.startGeneratedLevel(); }
  void loadLevel(int32_t level, int32_t flag) { levelGen_.loadLevel(level, flag); }
  void saveLevel() { levelGen_.saveLevel(); }
  // The enemies' and the world upkeep's values.
  cSceneEnemyUpkeep& enemyUpkeep() { return enemyUpkeep_; }
  const cSceneEnemyUpkeep& enemyUpkeep() const { return enemyUpkeep_; }
  // What the world renderer keeps on the scene.
  cSceneWorldValues& worldValues() { return worldValues_; }
  const cSceneWorldValues& worldValues() const { return worldValues_; }
  // Mode 6's per-frame scene work (its meteors come with the combat rules).
  void stepMode6(float) {}

 private:
  // Values nothing outside the scene reads; init writes the first four.
  float startLineX = 0;
  double soldierTimer = 0;
  float frontEndScalar = 4.5f;
  int32_t startRequest = 0;
  float distanceCount = 0;
  SoldierSlot soldierSlots[32];

  cSceneLevelFlow flow_{*this};
  cSceneCamera camera_{*this};
  cSceneGrounds grounds_{*this};
  cSceneLookups lookups_{*this};
  cSceneTrack track_;
  cSceneLevelGen levelGen_{*this};
  cSceneCars cars_{*this};
  cSceneDecks decks_;
  cSceneMeteors meteors_{*this};
  cSceneWorldValues worldValues_;
  cSceneTerrain terrain_;
  cSceneFrontEndValues frontEndValues_;
  cSceneEnemyUpkeep enemyUpkeep_;
  cSceneDriveValues driveValues_;
  cSceneRuleValues ruleValues_;
};

}  // namespace zqv
