// The world preparation pipeline: the level start, the preparation, the
// slot release, the per-frame state machine and the hand-over of new mesh
// buffers to the main thread. The background steps are closures over the
// renderer (world_jobs.cpp); the shadow set-up and bakes are in
// ray_shadow_setup.cpp.
#include <cmath>
#include <cstdio>
#include <utility>

#include "draw2d/line_batch.h"
#include "effects/particle_world.h"
#include "gfx/buffer.h"
#include "gfx/draw_buffer.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/thread_task.h"
#include "minigame/components/spatial_components.h"
#include "minigame/events/connection_lists.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/binder.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/game_control_system.h"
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
#include "minigame/world/world_helpers.h"
#include "minigame/world/world_jobs.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// Calls the renderer's ignition rule with whether the car is the player's.
void carIgnited(jzvrender* renderer, ecs::Entity* car, float) {
  const Scene* scene = renderer->scene();
  const ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  renderer->onCarIgnite(car != nullptr && car == player);
}

}  // namespace

void WorldLevelBuild::startLevel() {
  // A level starts unprepared: the last level's readiness would otherwise
  // skip the front end's preparation of this one.
  r.readiness = 0;
  r.gameTime = 0;
  // The tank's turret and gun start level.
  ++r.levelStarts;
  r.soldierState[2] = 0;
  r.gunAngle = 0;
  if (r.sharedParticles != nullptr) r.sharedParticles->Clear();
  if (r.dustParticles != nullptr) r.dustParticles->Clear();
  r.values.levelItemListPending = 1;
  // The scenery density counts afresh for each level.
  r.values.sceneryAttempts = 0;
  r.values.sceneryPlaced = 0;
  antMenu* front = r.game() != nullptr ? r.game()->frontEnd : nullptr;
  SetRandomSeed(static_cast<uint32_t>(front != nullptr ? front->levelSeed : 0));
  if (r.values.particleSetup != 0) r.initParticles();
  if (r.values.worldKept == 0) {
    // A build of the last level's segments may still run: its jobs drop
    // their work from here on, and its stage goes with the slots.
    lockBuildFromMainThread(r.buildLock);
    r.shared->buildGeneration.fetch_add(1);
    r.buildStage = BUILD_IDLE;
    r.values.preparingSlot = -1;
    r.resetSegments();
    r.buildLock.Unlock();
    r.startLevelLoad();
  } else {
    r.readiness = 1;
  }
}

void WorldLevelBuild::prepareLevel() {
  if (r.values.worldKept == 0) {
    r.setupVehicleModels();
    lockBuildFromMainThread(r.buildLock);
    r.releaseSlot();
    r.shadows().replacePhysics();
    r.buildLock.Unlock();
    startWorldBuild();
    r.resetGroundDeformation();
  }
  MinigameState* minigame = currentMinigame();
  if (minigame != nullptr) minigame->subscriptionList.releaseAll();
  Kocsi3D* game = r.game();
  if (game != nullptr && game->gameControl.get() != nullptr) {
    EventCarIgnite::Handler handler;
    util::bindFirst(&carIgnited, &r, handler);
    minigame->subscriptionList.append(game->gameControl->connect<EventCarIgnite>(handler));
  }
  r.connectEventHandlers();
  if (game != nullptr && game->services.clock != nullptr) game->services.clock->Reset();
  r.clearButterflyStates();
  // The station icons along the position slider come with the HUD's slider
  // copies.
  r.values.particleSetup = 0;
  stepPreparation();
}

void jzvrender::onCarIgnite(bool playerCar) {
  if (playerCar) {
    values.carIgnitionTimer1 = 0.5f;
  } else {
    values.carIgnitionTimer2 = 0.5f;
  }
}

void WorldLevelBuild::startWorldBuild() {
  r.values.preparingSlot = r.currentSlot;
  r.buildStage = BUILD_SETUP_RUNNING;
  lockBuildFromMainThread(r.buildLock);
  r.releaseSlot();
  captureBuildInput();
  r.buildLock.Unlock();
  startJob(makeTerrainBuildJob(&r));
}

void WorldLevelBuild::captureBuildInput() {
  WorldBuildInput input;
  input.trackValue = r.values.trackValue;
  if (Scene* scene = r.scene()) {
    input.groundCount = scene->playableGroundCount();
    ecs::Entity* ground = scene->playableGround(2).get();
    const HeightMap2d* profile = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
    if (profile != nullptr) input.heights = profile->heights;
    r.captureStageItems(input);
  }
  buildInput = std::move(input);
}

void WorldLevelBuild::startJob(const std::function<void()>& job) {
  jobsRunning.fetch_add(1);
  XThreadTask::StartWorker(
      [this, job] {
        job();
        // The last touch of the renderer: its destruction waits for it.
        jobsRunning.fetch_sub(1);
      },
      [] {});
}

namespace {

// Parts cut or reduced for the meshes of a slot that goes before they were
// applied: nothing else holds them, and a later preparation must not apply
// them to the slot's deleted meshes.
void dropPendingMeshes(qvector<PendingMesh>& list) {
  for (PendingMesh& entry : list) {
    if (entry.first == nullptr) continue;  // applied: the mesh owns it
    deleteDrawBuffer(entry.second);
  }
  list.clear();
}

void releaseSlotContents(jzvrender& r, int32_t slot) {
  // The pending parts belong to the slot being built, which is the one released.
  if (slot == r.currentSlot) {
    dropPendingMeshes(r.terrainMeshes().pendingMeshes);
    dropPendingMeshes(r.terrainMeshes().pendingMeshes2);
  }
  for (cRayShadow* shadow : r.rayShadows[slot]) {
    if (shadow == nullptr || shadow->object == nullptr) continue;
    for (cMesh* mesh = shadow->object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      for (uint32_t k = 0; k < 3; ++k) mesh->SetTexture(k, nullptr);
    }
  }
  for (cMesh* mesh : r.meshLists[slot]) {
    for (uint32_t k = 0; k < 3; ++k) mesh->SetTexture(k, nullptr);
  }
  auto dropBatches = [](std::list<cObjectOptimization*>& batches) {
    for (cObjectOptimization* batch : batches) delete batch;
    batches.clear();
  };
  dropBatches(r.nearBatches[slot]);
  for (int32_t k = 0; k < 4; ++k) dropBatches(r.layerBatches[slot][k]);
  dropBatches(r.extraBatches[slot]);
  for (cMesh* mesh : r.meshLists[slot]) delete mesh;
  r.meshLists[slot].clear();
  for (cRayShadow* shadow : r.rayShadows[slot]) delete shadow;
  r.rayShadows[slot].clear();
}

void releaseEverySlotContents(jzvrender& r) {
  for (int32_t slot = 0; slot < jzvrender::kSlots; ++slot) {
    r.currentSlot = slot;
    releaseSlotContents(r, slot);
  }
}

void collectAfterRelease(jzvrender& r) {
  if (r.textures != nullptr) r.textures->GC();
  if (r.kernel->m_manRenderTarget != nullptr) r.kernel->m_manRenderTarget->GC();
  if (r.objects != nullptr) r.objects->GC();
}

}  // namespace

void jzvrender::releaseSlot() {
  releaseSlotContents(*this, currentSlot);
  collectAfterRelease(*this);
}

void jzvrender::releaseAllSlots() {
  releaseEverySlotContents(*this);
  collectAfterRelease(*this);
}

// The level reset deletes the owned physics and particle worlds and what
// the slots hold first; a renderer that goes before any reset deletes them
// here, without collecting the managers. The line batches and the blur
// chain go here, on the main thread, whatever a job still holds of the
// shared part.
jzvrender::~jzvrender() {
  releaseEverySlotContents(*this);
  shadowsPart->releasePhysics();
  delete dustParticles;
  effectsPart->releaseSmallEffects();
}

void WorldLevelBuild::stepPreparation() {
  switch (r.buildStage.load()) {
    case BUILD_SETUP_DONE:
      r.values.shadowCursor = 0;
      r.values.shadowStep = 0;
      r.buildStage = BUILD_SHADOWS;
      break;
    case BUILD_SHADOWS:
      // Locked main-thread steps try once and retry next frame.
      if (r.buildLock.TryLock()) {
        r.generateRayShadows();
        r.buildLock.Unlock();
      }
      break;
    case BUILD_SHADOWS_DONE:
      r.buildStage = BUILD_CUT_RUNNING;
      startJob(makeDerivedMeshesJob(&r));
      break;
    case BUILD_CUT_DONE:
      if (r.buildLock.TryLock()) {
        if (applyPendingMeshes()) r.buildStage = BUILD_CUT_APPLIED;
        r.buildLock.Unlock();
      }
      break;
    case BUILD_CUT_APPLIED:
      r.buildStage = BUILD_REDUCE_RUNNING;
      startJob(makeReductionJob(&r));
      break;
    case BUILD_REDUCE_DONE:
      if (r.buildLock.TryLock()) {
        if (applyPendingMeshes()) r.buildStage = BUILD_REDUCE_APPLIED;
        r.buildLock.Unlock();
      }
      break;
    case BUILD_REDUCE_APPLIED:
      r.buildStage = BUILD_SCENERY_RUNNING;
      startJob(makeGenerationEndJob(&r));
      break;
    case BUILD_SCENERY_DONE:
      r.values.preparationBusy = 0;
      r.buildStage = BUILD_IDLE;
      r.values.preparingSlot = -1;
      r.readiness.fetch_or(2);
      break;
    default: break;
  }
}

bool WorldLevelBuild::applyPendingMeshes() {
  int32_t applied = 0;
  // False when the call's eleventh entry was applied before the list's end.
  auto apply = [&applied](qvector<PendingMesh>& list, bool bounds) {
    for (PendingMesh& entry : list) {
      if (entry.first == nullptr) continue;
      entry.first->ReleaseBuffers();
      entry.first->SetBuffers(entry.second);
      if (bounds) {
        entry.first->ComputeBoundingBox();
        entry.first->UpdateBounds();
      }
      entry.first = nullptr;
      if (++applied > 10) return false;
    }
    list.clear();
    return true;
  };
  WorldTerrainMeshes& terrain = r.terrainMeshes();
  return apply(terrain.pendingMeshes, true) && apply(terrain.pendingMeshes2, false);
}

// --- the renderer's entries ---

void jzvrender::startLevel() { buildPart->startLevel(); }
void jzvrender::prepareLevel() { buildPart->prepareLevel(); }
void jzvrender::startWorldBuild() { buildPart->startWorldBuild(); }
void jzvrender::stepPreparation() { buildPart->stepPreparation(); }
bool jzvrender::applyPendingMeshes() { return buildPart->applyPendingMeshes(); }

}  // namespace zqv
