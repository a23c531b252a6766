// The renderer object: construction, the wait for a background step, the
// level reset, the start of a level's background load and the environment
// choice.
#include <thread>

#include "draw2d/atlas_map.h"
#include "draw2d/line_batch.h"
#include "effects/particle_world.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/world/internal/backdrop.h"
#include "minigame/world/internal/camera_director.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/internal/fly_objects.h"
#include "minigame/world/internal/frame_draw.h"
#include "minigame/world/internal/ground_deform.h"
#include "minigame/world/internal/level_assets.h"
#include "minigame/world/internal/level_build.h"
#include "minigame/world/internal/model_families.h"
#include "minigame/world/internal/object_pass.h"
#include "minigame/world/internal/particles.h"
#include "minigame/world/internal/segments.h"
#include "minigame/world/internal/shadows.h"
#include "minigame/world/internal/stage_scenery.h"
#include "minigame/world/internal/tank_tracks.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/internal/vehicles.h"
#include "minigame/world/jzvrender.h"
#include "model/object_manager.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

cThreadPool& jzvrender::worldJobPool() {
  // Process-wide and never destroyed: its workers live as long as the
  // process (a forked child, which has none of them, must not wait for them
  // at exit).
  static cThreadPool* pool = new cThreadPool(2, 0);
  return *pool;
}

int32_t jzvrender::worldQuality() { return modeSettings().worldDetailPercent; }
int32_t jzvrender::minigameMode() { return modeSettings().mode; }

void lockBuildFromMainThread(cXCriticalSection& buildLock) {
  if (!XThreadTask::IsMainThread()) {
    buildLock.Lock();
    return;
  }
  // A worker that holds the lock may be waiting on a main-thread task.
  while (!buildLock.TryLock()) {
    XThreadTask::RunQueued(true);
    std::this_thread::yield();
  }
}

jzvrender::jzvrender()
    : minigame(currentMinigame()),
      effectsPart(std::make_unique<WorldEffects>(*this, *shared)),
      eventsPart(std::make_unique<WorldEvents>(*this)),
      flyObjectsPart(std::make_unique<WorldFlyObjects>(*this)),
      backdropPart(std::make_unique<WorldBackdrop>(*this, *shared)),
      segmentsPart(std::make_unique<WorldSegments>(*this)),
      buildPart(std::make_unique<WorldLevelBuild>(*this)),
      shadowsPart(std::make_unique<WorldShadows>(*this)),
      cameraPart(std::make_unique<WorldCameraDirector>(*this)),
      particlesPart(std::make_unique<WorldParticles>(*this)),
      vehiclesPart(std::make_unique<WorldVehicles>(*this)),
      tankTracksPart(std::make_unique<WorldTankTracks>(*this)),
      groundDeformPart(std::make_unique<WorldGroundDeform>(*this)),
      stageSceneryPart(std::make_unique<WorldStageScenery>(*this)),
      terrainPart(std::make_unique<WorldTerrainMeshes>(*this)),
      framePart(std::make_unique<WorldFrameDraw>(*this)),
      familiesPart(std::make_unique<WorldModelFamilies>(*this)),
      assetsPart(std::make_unique<WorldLevelAssets>(*this)),
      objectPassPart(std::make_unique<WorldObjectPass>(*this)) {
  vehicles.fallback() = InitWorldRecord();
  kernel = GetKernel();
  textures = kernel->m_manTexture;
  shaders = kernel->m_manShader;
  objects = kernel->m_manObject;
  camera = kernel->m_manCamera;
  input = kernel->m_controll;
}

Scene* jzvrender::scene() const { return minigame != nullptr ? minigame->scene : nullptr; }

Kocsi3D* jzvrender::game() const { return minigame != nullptr ? minigame->game : nullptr; }

antMenu* jzvrender::frontEnd() const { return minigame != nullptr ? minigame->frontEnd : nullptr; }

void jzvrender::waitForBuild() {
  // A posted loader that has not taken the lock yet still holds this
  // renderer: wait for it too.
  while (assetsPart->loadsPending.load() != 0 || buildPart->jobsRunning.load() != 0) {
    if (XThreadTask::IsMainThread()) XThreadTask::RunQueued(true);
    std::this_thread::yield();
  }
  lockBuildFromMainThread(buildLock);
  buildLock.Unlock();
}

namespace {

void collectManagers(cManObject* objects, cManTexture* textures, cManRenderTarget* targets) {
  if (objects != nullptr) objects->GC();
  if (textures != nullptr) textures->GC();
  if (targets != nullptr) targets->GC();
}

}  // namespace

void jzvrender::resetLevel(int32_t full) {
  lockBuildFromMainThread(buildLock);
  levelActive = 0;
  if (full != 0) {
    for (qvector<EffectAtlasRecord>& list : effectAtlasTable) list.clear();
    releaseAllSlots();
  } else {
    releaseSlot();
  }
  shadowsPart->releasePhysics();
  if (dustParticles != nullptr) {
    dustParticles->Clear();
    delete dustParticles;
    dustParticles = nullptr;
  }
  effectsPart->releaseSmallEffects();
  // The magnet arcs' batch comes with its effect, which deletes it here.
  familiesPart->releaseRemembered();
  for (const std::string& name : flyObjectModels) unloadObjectFamily(name.c_str(), 0);
  if (textures != nullptr) {
    for (const char* name : {"ut011", "ut012", "ut013", "ut014", "ut015", "ut016", "ut011low", "ut012low", "ut013low",
                             "ut014low", "ut015low", "ut016low", "terep01"}) {
      if (textures->Lookup(name) != nullptr) textures->ClearUpByName(name);
    }
  }
  for (const char* name : {"env1", "env2", "env3", "env4", "env5", "env6"}) unloadObjectFamily(name, 0);
  if (modeSettings().soldiersEnabled != 0) unloadSoldierModels();
  assetsPart->releaseAtlases();
  collectManagers(objects, textures, kernel->m_manRenderTarget);
  buildLock.Unlock();
}

void jzvrender::setEnvironment(int32_t index) {
  static const char* const kNames[6] = {"env1", "env2", "env3", "env4", "env5", "env6"};
  if (index >= 0 && index < 6) values.environmentName = kNames[index];
  if (game() != nullptr && game()->frontEnd != nullptr) game()->frontEnd->environment = index;
  assignBackdropLayers();
}

void jzvrender::resetWorldValues() {
  currentSlot = 0;
  buildStage = BUILD_IDLE;
  values = WorldValues{};
  segmentLead = 150;
}

}  // namespace zqv
