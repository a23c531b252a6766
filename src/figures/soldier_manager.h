// The figures mode of a table: one manager per loaded table that has a
// figures configuration. It owns the figures, the towers, the path finder
// and the mode's asset lists; the table script drives it through its
// "soldier" commands, the table's frame, rules and render passes call its
// update and drawing, and the play screen resets it on leaving.
//
// Threads: the script commands and the rules step run on the physics
// thread, the frame update and the drawing on the main thread, the
// configuration read on the loading thread. Lock order: `lock` before
// `bodyPools.bodyLock`, and `lock` before `events.eventLock`. Physics bodies are created and
// deleted on the physics thread only (or with it idle, at unload).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "figures/internal/body_pools.h"
#include "figures/internal/events.h"
#include "figures/internal/explosions.h"
#include "figures/internal/hud_draw.h"
#include "figures/internal/mode_step.h"
#include "figures/internal/poses.h"
#include "figures/internal/render_pass.h"
#include "figures/internal/weapons.h"
#include "figures/internal/weather.h"
#include "figures/mode_records.h"
#include "kernel/locks.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "script/script_links.h"
#include "table/table_links.h"

namespace zqv {

class cDrawQueryList;
class cMesh;
class cObjectEntry;
class cParticleWorld;
class iFiguresHudCanvas;
struct sMeshRenderState;
class cSoldier;
class cSoldierPathfinder;
class iFiguresTable;
class XPhysis_Ball;

class cSoldierManager : public iTableFigures, public iScriptFigures {
 public:
  // The skeleton updates of the configuration and the animations: a forced
  // sample, skinning prepared for the vertex shader.
  static constexpr int32_t kAnimationUpdateFlags = 0x4 | 0x20;

  // The table is not owned (tests); the second form owns its view.
  explicit cSoldierManager(iFiguresTable* table);
  explicit cSoldierManager(std::unique_ptr<iFiguresTable> table);
  ~cSoldierManager() override;
  cSoldierManager(const cSoldierManager&) = delete;
  cSoldierManager& operator=(const cSoldierManager&) = delete;

  // --- called by the table and the play screen ---
  // Unloads the mode's objects and releases its fixed texture names; once.
  void ReleaseResources() override;
  // Empties the mode: targets, rockets, effects, body pools, figures,
  // towers' ammunition, pending events; default variables; path finder gone.
  void Reset() override;
  // Deletes the physics bodies the mode holds, figures' ones included. The
  // table's unload calls it with the physics thread idle.
  void DeleteBodies() override;
  // Reads the table's figures configuration: the model, tower, texture and
  // particle lists, the objects and textures they name, the towers'
  // animation controls, then the explosions. The play screen's load; again
  // whenever a needed model is missing.
  void LoadConfig() override;
  // The frame step (main thread): figures and events, shots, dead figures,
  // poses, towers, weather and explosion lights, then popups, info texts
  // and particles.
  void Update(float dt) override;
  // The rules step (physics thread): ball hits, blocked pairs, the body
  // pools and the queued events.
  void UpdateBallHits(float dt) override;
  // The table's passes: the scene and the mirrored playfield draw all of
  // it; the side-wall depth capture and layer 2 the figures only; layer 1
  // the weather.
  void Render() override { renderPass.render(); }
  void RenderReflection() override { renderPass.RenderFiguresOnly(); }
  void RenderLayer2() override { renderPass.RenderFiguresOnly(); }
  void RenderWeather() override { weather.RenderWeatherEffects(); }
  // Health bars, damage numbers, info texts and tower ammunition (under
  // the lock); nothing in a table state that hides it or without a font.
  void DrawHud() override;
  // A second overlay; nothing to draw.
  void DrawOverlay() override;

  // --- the script's "soldier" commands ---
  void ClearTargets() override;
  void KillAll() override;
  void Start() override;
  void Stop() override;
  void AddTarget(const std::string& name) override;
  void GenerateAll() override;
  void Generate(int32_t index, const std::string& name) override;
  void LaunchRocket(const std::string& name) override;
  void ClearIdleRockets() override;
  void AddIdleRocket(const std::string& name) override;
  void AddBullets(const std::string& name, int32_t number) override;
  void HalfLife() override;
  void FreezeAll() override;
  void LightningStrike() override;
  void SetFireball(bool on) override;
  void TornadoOn() override;
  void TornadoOff() override;
  void ShowInfo(const std::string& name, float seconds, const std::string& pos, float value) override;

  // The mode's variables to their defaults; fireball off, no tornado.
  void SetDefaultValues();
  // Every figure released and deleted; the path finder deleted; the enemy
  // objects' meshes back to the lamp lightmap.
  void ClearFigures();

  // --- figures and their routes ---
  // A new figure of the base energy (big when asked and "bigSoldier" allows
  // it); its index.
  int32_t CreateFigure(int32_t baseEnergy, bool bigRequested);
  // A new route for the figure: to the named mesh, or (null) to a target
  // lamp; then it starts from the route's start. Figure indices outside
  // the list do nothing.
  void GenerateRoute(int32_t index, const std::string* name);
  // True when a route was found (and given to the figure); false after 100
  // failed searches, or at once with neither a name nor a target lamp.
  bool PlanRoute(int32_t index, const std::string* name);
  // The path finder over the table's playfield; true for the one table that
  // draws at full scale.
  bool PrepareTable();
  // The nearest living figure no tower aims at, fighting ones first;
  // index -1 and the origin when there is none. The caller holds the lock.
  VECTOR3 FindNearestFigure(const VECTOR3& point, int32_t* index);

  // --- animations ---
  // The last animation whose name contains the pattern, from its start, on
  // the figure's control of its model (A: the body, model an index of
  // enemyObjects) or on its second control of the ice model (B: model an
  // index of freezeObjects); the configuration is read again first when
  // the model is missing.
  void PlayFigureAnimation(int32_t figure, const std::string& pattern, bool loop, int32_t model);
  void PlayFigureAnimationB(int32_t figure, const std::string& pattern, bool loop, int32_t model);
  void PlayTowerAnimation(int32_t tower, const std::string& pattern, bool loop);
  // The tower model's animation names that contain "look", in library order.
  void CollectTowerLookAnimations(int32_t tower);

  // --- the frame step ---
  // True while the mode runs and the table is not paused.
  bool IsPlaying() const;

  // Appends an event for the next rules step to fire (any thread).
  void QueueEvent(const std::string& name, const std::string& argument) { events.QueueEvent(name, argument); }
  // The rules step's ball contacts (under the lock); the queued events fire
  // after it, without it.
  void TakeBallHits();

  iFiguresTable* GetTable() const { return table; }

  // --- the manager's fields ---
  std::unique_ptr<cSoldierPathfinder> pathFinder;  // made by the first route plan
  iFiguresTable* table = nullptr;
  cXCriticalSection lock;
  std::atomic<bool> running{false};
  MATRIX4 tableMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  std::string preparedTableId;
  std::unordered_map<std::string, VECTOR3> objectCenters;  // object name -> centre of its box
  std::vector<int32_t> standardModels;                     // indices into enemyObjects
  std::vector<int32_t> bossModels;
  std::vector<int32_t> gunModels;
  std::vector<std::string> enemyObjects;
  std::vector<std::string> freezeObjects;
  std::vector<std::string> targetLamps;
  std::vector<std::string> rocketIdleNames;
  std::vector<std::unique_ptr<cSoldier>> figures;  // index = figure index
  int32_t requestCount = 1;
  bool endModeRaised = false;
  std::vector<TowerRecord> towers;
  std::vector<std::string> lightningTextures;
  std::vector<std::array<float, 3>> halfLifePoints;  // x, z, delay
  float normalScale = 0.7f;
  float bossScale = 0.9f;

  // --- the mode's state, the manager's own: a second table's mode runs as
  // the first one's did ---
  cParticleWorld* explosionEffects = nullptr;  // owned; made by InitExplosions
  bool fireballOn = false;
  float playfieldHeight = 0.0f;
  std::vector<uint32_t> particleColors;
  std::string particleTexture;
  float particleSize = 1.0f;
  float figureDrawScale = 0.3f;
  // The figure count the last frame step saw, and at its last change.
  int32_t figureCountNow = 0;
  int32_t figureCountSeen = 0;

  // The numbers in the names of animation controls on the shared models and
  // of physics bodies in the process-wide name registry, and the figures'
  // ids: kept by the kernel for every manager, so that no two tables make
  // the same name. Start at 1, never reset.
  struct sNameCounters {
    std::atomic<int32_t> control{1};
    std::atomic<int32_t> towerControl{1};
    std::atomic<int32_t> body{1};
    std::atomic<int32_t> figureId{1};
  };
  static sNameCounters& NameCounters();

  // The fixed texture names the mode gives back when it is released.
  static const std::vector<std::string>& FixedTextureNames();

  // --- the manager's parts (internal/), each with its steps ---
  cFiguresBodyPools bodyPools{*this};
  cFiguresEvents events{*this};
  cFiguresModeStep modeStep{*this};
  cFiguresPoses poses{*this};
  cFiguresWeapons weapons{*this};
  cFiguresWeather weather{*this};
  cFiguresExplosions explosionSteps{*this};
  cFiguresRenderPass renderPass{*this};
  cFiguresHudDraw hudDraw{*this};

 private:
  void Construct();
  void LoadAsset(const AssetEntry& asset);
  // Walls sampled and blocked, costs, bumps, regions; saved as the cache.
  void BuildGrid(const std::string& tableId);
  void PlayAnimation(int32_t figure, const std::string& pattern, bool loop, int32_t model, bool second);
  static cObjectEntry* FindModeObject(const std::string& name);

  std::unique_ptr<iFiguresTable> m_ownedTable;
  bool m_resourcesReleased = false;

  friend class cFiguresBodyPools;
  friend class cFiguresEvents;
  friend class cFiguresModeStep;
  friend class cFiguresPoses;
  friend class cFiguresWeapons;
  friend class cFiguresWeather;
  friend class cFiguresExplosions;
  friend class cFiguresRenderPass;
  friend class cFiguresHudDraw;
};

}  // namespace zqv
