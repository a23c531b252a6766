// What the areas above the model readers install at start-up: the atlas item
// finder, the normals view's line batch maker, the meshes' physics factory
// and the model reader. The kernel keeps them, so each kernel has its own.
#pragma once

#include <atomic>

#include "kernel/kernel.h"
#include "model/atlas_lookup.h"
#include "model/mesh_draw_seams.h"

namespace zqv {

class iMeshPhysicsFactory;
class iModelReader;

struct sModelLinks : iKernelApplicationPart {
  std::atomic<AtlasItemFinder> atlasFinder{nullptr};
  std::atomic<MeshLineBatchMaker> lineBatchMaker{nullptr};
  std::atomic<iMeshPhysicsFactory*> physicsFactory{nullptr};
  std::atomic<iModelReader*> reader{nullptr};
};

inline sModelLinks& ModelLinks() { return GetKernel()->GetApplicationPart<sModelLinks>(); }

}  // namespace zqv
