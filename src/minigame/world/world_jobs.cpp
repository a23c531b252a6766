// The world's background closures (see world_jobs.h).
#include "minigame/world/world_jobs.h"

#include "minigame/state/delayed_calls.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

// Each closure holds the renderer's shared part: its last report may come
// after the renderer's wait for it has ended.
std::function<void()> makeTerrainBuildJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared] {
    shared->buildLock.Lock();
    renderer->setupRayShadows();
    shared->buildLock.Unlock();
    shared->buildLock.Lock();
    renderer->buildStageObjects();
    shared->buildLock.Unlock();
    shared->buildStage = BUILD_SETUP_DONE;
  };
}

std::function<void()> makeDerivedMeshesJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared] {
    shared->buildLock.Lock();
    renderer->splitTerrainMeshesTwice(1);
    shared->buildStage = BUILD_CUT_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeReductionJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared] {
    shared->buildLock.Lock();
    renderer->reduceTerrainMeshes(1);
    shared->buildStage = BUILD_REDUCE_DONE;
    shared->buildLock.Unlock();
  };
}

std::function<void()> makeGenerationEndJob(jzvrender* renderer) {
  return [renderer, shared = renderer->shared] {
    shared->buildLock.Lock();
    renderer->batchScenery();
    shared->buildLock.Unlock();
    // Waits out a locked step that started meanwhile.
    shared->buildLock.Lock();
    shared->buildLock.Unlock();
    shared->buildStage = BUILD_SCENERY_DONE;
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
