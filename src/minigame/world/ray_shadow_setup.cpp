// The world renderer's ray shadows: the terrain projector of the slot
// being built over the build input's profile, its ray physics world, and
// the bakes the main thread runs a column a frame.
#include <cmath>
#include <cstdio>

#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/kernel.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/world/internal/level_build.h"
#include "minigame/world/internal/shadows.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/jzvrender.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

void WorldShadows::setupRayShadows(const WorldBuildInput& input) {
  r.values.terrainJitterSeed = input.trackValue;
  if (rayPhysics != nullptr) rayPhysics->registerMaterial("lap");
  const int32_t slot = r.currentSlot;
  if (input.groundCount == 3) {
    float* field = r.terrainMeshes().buildTerrainHeightField();
    if (field != nullptr) {
      qvector<cRayShadow*>& list = r.rayShadows[slot];
      for (cRayShadow* old : list) delete old;
      list.assign(1, nullptr);
      auto* shadow = new cRayShadow(1);
      list[0] = shadow;
      shadow->lazyTargets = 1;
      shadow->spacing = {0.5f, 1.0f, 1.0f};
      shadow->objectOffset = {0.0f, 0.0f, -0.5f};
      shadow->originX = r.values.buildRangeStart;
      const TerrainBand band{r.values.terrainJitterSeed, jzvrender::minigameMode(), r.values.buildRangeStart};
      const WorldTerrainMeshes& terrain = r.terrainMeshes();
      shadow->build(field, terrain.terrainColumns, terrain.terrainRows, static_cast<int32_t>(terrain.chunkWidth),
                    [band](GFXVertexBuffer* vertex, float columns, float rows, const VECTOR3& point,
                           const VECTOR3& scale) { terrainVertexCallback(vertex, columns, rows, point, scale, band); });
      delete[] field;
      activeRayShadow = 0;
    }
  }
  // The bake's light is fixed; the values are kept for the projector.
  const VECTOR3 light{-0.69f, -0.36f, 0.68f};
  const float length = std::sqrt(1.0681f);
  r.values.shadowLight = {light.x / length, light.y / length, light.z / length};
  r.values.shadowFactors[0] = 0.9f;
  r.values.shadowFactors[1] = 0.8f;
  r.values.shadowFactors[2] = 2.07f;
  r.setupRoadVariants();
}

void WorldShadows::generateRayShadows() {
  int32_t& k = r.values.shadowCursor;
  int32_t& j = r.values.shadowStep;
  if (k < 0) return;
  qvector<cRayShadow*>& list = r.rayShadows[r.currentSlot];
  // A slot without a projector has nothing to bake.
  if (list.empty() || k >= static_cast<int32_t>(list.size()) || list[k] == nullptr) {
    k = -1;
    r.buildStage = BUILD_SHADOWS_DONE;
    return;
  }
  if (k == 0) list[0]->clearPending();
  cRayShadow* shadow = list[k];
  shadow->requestBake(static_cast<float>(j), 0.0f, static_cast<float>(j + 1), 1.0f);
  std::printf("rayshadow generate %d  %d \n", k, j);
  ++j;
  if (j >= shadow->segmentCount()) {
    j = 0;
    ++k;
    if (k >= static_cast<int32_t>(list.size())) {
      k = -1;
      r.buildStage = BUILD_SHADOWS_DONE;
    }
  }
  if (r.kernel->m_manRenderTarget != nullptr && r.kernel->m_d3d != nullptr) {
    if (cRenderTarget* target = r.kernel->m_manRenderTarget->Lookup("rtg_gameRender")) {
      r.kernel->m_d3d->SetRenderTarget(target);
    }
  }
}

void WorldShadows::replacePhysics() {
  delete rayPhysics;
  rayPhysics = new XPhysis();
}

void WorldShadows::releasePhysics() {
  delete rayPhysics;
  rayPhysics = nullptr;
}

// --- the renderer's entries ---

void jzvrender::setupRayShadows() { shadowsPart->setupRayShadows(buildPart->buildInput); }
void jzvrender::generateRayShadows() { shadowsPart->generateRayShadows(); }

}  // namespace zqv
