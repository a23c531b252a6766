// The world's background closures (see world_jobs.h).
#include "minigame/world/world_jobs.h"

#include "minigame/state/delayed_calls.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

namespace {

// Takes buildLock for a step of the build current when the job was made;
// false, the lock left free, once a level start has reset the segments.
bool lockForBuild(WorldShared& shared, uint32_t generation, int32_t stage) {
  if (shared.beforeBuildLock) shared.beforeBuildLock(stage);
  shared.buildLock.Lock();
  if (shared.buildGeneration.load() == generation) return true;
  shared.buildLock.Unlock();
  return false;
}

}  // namespace

// Each closure holds the renderer's shared part: its last report may come
// after the renderer's wait for it has ended. It reports its stage under the
// lock, so that a level start, which raises the generation under it, never
// comes between its check and its report.
std::function<void()> makeTerrainBuildJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared, generation = renderer->shared->buildGeneration.load()] {
    if (!lockForBuild(*shared, generation, BUILD_SETUP_RUNNING)) return;
    renderer->setupRayShadows();
    shared->buildLock.Unlock();
    if (!lockForBuild(*shared, generation, BUILD_SETUP_RUNNING)) return;
    renderer->buildStageObjects();
    shared->buildStage = BUILD_SETUP_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeDerivedMeshesJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared, generation = renderer->shared->buildGeneration.load()] {
    if (!lockForBuild(*shared, generation, BUILD_CUT_RUNNING)) return;
    renderer->splitTerrainMeshesTwice(1);
    shared->buildStage = BUILD_CUT_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeReductionJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared, generation = renderer->shared->buildGeneration.load()] {
    if (!lockForBuild(*shared, generation, BUILD_REDUCE_RUNNING)) return;
    renderer->reduceTerrainMeshes(1);
    shared->buildStage = BUILD_REDUCE_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeGenerationEndJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared, generation = renderer->shared->buildGeneration.load()] {
    if (!lockForBuild(*shared, generation, BUILD_SCENERY_RUNNING)) return;
    renderer->batchScenery();
    shared->buildLock.Unlock();
    // Waits out a locked step that started meanwhile.
    if (!lockForBuild(*shared, generation, BUILD_SCENERY_RUNNING)) return;
    shared->buildStage = BUILD_SCENERY_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeModelLoadJob(jzvrender* renderer) {
  return [renderer] { renderer->loadLevelAssets(); };
}

std::function<void()> makeSceneDrawJob(jzvrender* renderer) {
  return [renderer] { renderer->drawBackgroundWorld(); };
}

std::function<void()> makeEffectScreenHideJob(DelayedCallTable* calls) {
  return [calls] { calls->arm(0, 0.3f, [] { showDialog("minigame_effectscreen", false); }); };
}

}  // namespace zqv
