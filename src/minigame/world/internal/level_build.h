// The world renderer's level start and world build: the level start and
// preparation, the build's input taken of the scene, the short workers
// that run the build's stages and the per-frame state machine that moves
// the build from stage to stage on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "minigame/world/jzvrender.h"

namespace zqv {

class WorldLevelBuild {
 public:
  explicit WorldLevelBuild(jzvrender& renderer) : r(renderer) {}
  WorldLevelBuild(const WorldLevelBuild&) = delete;
  WorldLevelBuild& operator=(const WorldLevelBuild&) = delete;

  void startLevel();
  void prepareLevel();
  // Takes the build's input of the scene, then starts the build's first job.
  void startWorldBuild();
  void stepPreparation();
  // True when every pending entry has been applied.
  bool applyPendingMeshes();

  // Written by startWorldBuild under buildLock; the build's jobs read it.
  WorldBuildInput buildInput;
  // Pipeline workers started and not yet finished; the destruction waits
  // for them.
  std::atomic<int32_t> jobsRunning{0};

 private:
  // The build input of the current scene (main thread).
  void captureBuildInput();
  // Runs a pipeline closure on a short worker.
  void startJob(const std::function<void()>& job);

  jzvrender& r;
};

}  // namespace zqv
