// The world renderer's level assets: the loader a level start posts to the
// job pool (road textures, stage families, figures, pick-ups, backdrops,
// explosion models and atlases, fly objects) and the atlases it loaded,
// released by the level reset.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "util/guarded_arrays.h"

namespace zqv {

class jzvrender;

class WorldLevelAssets {
 public:
  explicit WorldLevelAssets(jzvrender& renderer) : r(renderer) {}
  WorldLevelAssets(const WorldLevelAssets&) = delete;
  WorldLevelAssets& operator=(const WorldLevelAssets&) = delete;

  // The managers collected, then the loader posted to worldJobPool.
  void startLevelLoad();
  // The loader, under buildLock; each GPU step runs on the main thread.
  void loadLevelAssets();
  // The effect atlases the loader loaded released from the game's atlas
  // manager; the record emptied.
  void releaseAtlases();

  // Loader jobs posted and not yet finished; the destruction waits for them.
  std::atomic<int32_t> loadsPending{0};

 private:
  jzvrender& r;
  qvector<std::string> loadedAtlases;
};

}  // namespace zqv
