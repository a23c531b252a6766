// The frame end's list of resource managers to collect. Managers register
// themselves with an order; the render device walks the list once per frame
// (after releasing its own lock), so this area needs no knowledge of the
// managers that live in higher areas (fonts, models, atlas maps).
#pragma once

#include <cstdint>

namespace zqv {

// Collection order: a model deleted first releases its shaders and textures,
// and a deleted render target marks its textures, before their GCs run.
enum MANAGER_COLLECT_ORDER : int32_t {
  COLLECT_NONE = -1,  // not collected at the frame end
  COLLECT_MODELS = 0,
  COLLECT_RENDERTARGETS = 1,
  COLLECT_ATLASMAPS = 2,
  COLLECT_SHADERS = 3,
  COLLECT_FONTS = 4,
  COLLECT_TEXTURES = 5,
};

using ManagerCollectFn = void (*)(void* manager);

// Adds a manager; equal orders keep the order of registration.
void AddManagerCollector(int32_t order, void* manager, ManagerCollectFn collect);
// Removes a manager; nothing happens when it is not registered.
void RemoveManagerCollector(void* manager);
// Runs every registered collector in order, on the calling thread.
void CollectManagers();

}  // namespace zqv
