// The background steps of the world as closures over the renderer and its
// shared part. Each worker closure does its world work under buildLock and
// reports through buildStage while it still holds the lock (the main
// thread's next locked step waits for the release); one made before a level
// start reset the segments does neither.
#pragma once

#include <functional>

namespace zqv {

class jzvrender;
class DelayedCallTable;

// Ray-shadow set-up, then the stage object list; 2.
std::function<void()> makeTerrainBuildJob(jzvrender* renderer);
// The far copies and the near cuts at depth 7.5, deferred; 5.
std::function<void()> makeDerivedMeshesJob(jzvrender* renderer);
// The terrain meshes' reduction, deferred; 7.
std::function<void()> makeReductionJob(jzvrender* renderer);
// The scenery generation, one more lock and release; 9.
std::function<void()> makeGenerationEndJob(jzvrender* renderer);
// The level asset loader for worldJobPool (it takes buildLock itself).
std::function<void()> makeModelLoadJob(jzvrender* renderer);
// The draw function of the background blur chain.
std::function<void()> makeSceneDrawJob(jzvrender* renderer);

// Arms delayed-call slot 0 to fade "minigame_effectscreen" out after 0.3 s.
std::function<void()> makeEffectScreenHideJob(DelayedCallTable* calls);

}  // namespace zqv
