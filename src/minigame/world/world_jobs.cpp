// The world's background closures (see world_jobs.h).
#include "minigame/world/world_jobs.h"

#include "minigame/frontend/delayed_calls.h"
#include "minigame/frontend/front_end_helpers.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

std::function<void()> makeTerrainBuildJob(jzvrender* renderer) {
  return [renderer] {
    jzvrender::buildLock.Lock();
    renderer->setupRayShadows();
    jzvrender::buildLock.Unlock();
    jzvrender::buildLock.Lock();
    renderer->buildStageObjects();
    jzvrender::buildLock.Unlock();
    jzvrender::buildStage = BUILD_SETUP_DONE;
  };
}

std::function<void()> makeDerivedMeshesJob(jzvrender* renderer) {
  return [renderer] {
    jzvrender::buildLock.Lock();
    renderer->splitTerrainMeshesTwice(1);
    jzvrender::buildStage = BUILD_CUT_DONE;
    jzvrender::buildLock.Unlock();
  };
}

std::function<void()> makeReductionJob(jzvrender* renderer) {
  return [renderer] {
    jzvrender::buildLock.Lock();
    renderer->reduceTerrainMeshes(1);
    jzvrender::buildStage = BUILD_REDUCE_DONE;
    jzvrender::buildLock.Unlock();
  };
}

std::function<void()> makeGenerationEndJob(jzvrender* renderer) {
  return [renderer] {
    jzvrender::buildLock.Lock();
    renderer->batchScenery();
    jzvrender::buildLock.Unlock();
    // Waits out a locked step that started meanwhile.
    jzvrender::buildLock.Lock();
    jzvrender::buildLock.Unlock();
    jzvrender::buildStage = BUILD_SCENERY_DONE;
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
