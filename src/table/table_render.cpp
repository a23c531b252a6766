// One frame of the table on screen: the set-up passes in their order, then
// the scene collected into the one shared draw-query list and drawn from it
// sorted, directly or off-screen, optionally in wireframe.
#include <cstddef>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/draw_query_list.h"
#include "effects/particle_world.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "model/object_entry.h"
#include "model/object_optimization.h"
#include "table/internal/setup_passes.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_links.h"

namespace zqv {

namespace {

constexpr int32_t kWireframeState = 25;

double FrameTime(cXKernel* kernel) {
  return kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetElapsedTime() : 0.0;
}

// The off-screen scene target at the back buffer's size; null without a device.
cRenderTarget* MakeSceneTarget(cXKernel* kernel) {
  cManRenderTarget* targets = kernel->m_manRenderTarget;
  cXD3D* device = kernel->m_d3d;
  if (targets == nullptr || device == nullptr || device->GetWidth() <= 0 || device->GetHeight() <= 0) return nullptr;
  return targets->Add("table_scene", device->GetWidth(), device->GetHeight(), TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_24);
}

}  // namespace

void cRivovidTable::renderEffect() {
  cXKernel* k = kernel != nullptr ? kernel : GetKernel();
  cScopedSetupTimer timer(k, "renderEffect");
  m_setupPasses->renderBallLightMap();
  // Moving members' vertices follow this frame's matrices before any pass
  // draws the batches.
  for (size_t index : {0u, 2u, 6u}) {
    cObjectOptimization* batcher = content.batchers[index];
    if (batcher != nullptr && batcher->dynamics != 0) batcher->update(true);
  }
  renderRain();
  renderBallCubeMap();
  renderReflections();
  generateLightMap();
}

void cRivovidTable::collectScene() {
  cXKernel* k = kernel != nullptr ? kernel : GetKernel();
  cScopedSetupTimer timer(k, "setToDraw");
  if (hooks.preRenderHook) hooks.preRenderHook(FrameTime(k));
  auto batch = [this](size_t index) {
    if (cObjectOptimization* batcher = content.batchers[index]) batcher->render();
  };
  batch(0);
  if (soldierManager != nullptr) soldierManager->Render();
  batch(1);
  batch(2);
  if (settings.backgroundMode != 0) batch(4);
  if (settings.backgroundMode != 0) batch(6);
  renderCabinet(1);
  if (settings.reflectionMode == 2 && settings.prismLamps == 0) batch(3);
  for (cObjectEntry* object : content.batchObjects) {
    if (object == nullptr || object == content.ballModel || object == content.ballShadowModel ||
        object == content.ballGlowModel || object == content.reflectionModel) {
      continue;
    }
    object->Render();
  }
  renderBalls(false);
  if (settings.prismLamps != 0 && particleWorlds[0] != nullptr) {
    if (cParticleWorld* particles = particleWorlds[0]->GetParticleWorld()) particles->Render(false, 0);
  }
}

void cRivovidTable::render(int32_t unused) {
  (void)unused;
  cXKernel* k = kernel != nullptr ? kernel : GetKernel();
  cScopedSetupTimer whole(k, "render");
  cDrawQueryList* list = setupPasses.SceneDrawList();
  list->m_culling = false;
  list->m_sortType = cDrawQueryList::SORT_Y;
  {
    cCaptureInto capture(k, list);
    collectScene();
  }

  cScopedSetupTimer drawing(k, "drawQueryList");
  cXD3D* device = k->m_d3d;
  if (settings.cabinetViewFlag != 0 && device != nullptr) {
    if (sceneTarget == nullptr) sceneTarget = MakeSceneTarget(k);
  }
  if (settings.cabinetViewFlag != 0 && device != nullptr && sceneTarget != nullptr) {
    iRenderTarget* before = device->GetRenderTarget();
    device->SetRenderTarget(sceneTarget);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    list->Render(true);
    device->SetRenderTarget(before);
    cSprite* sprite = k->m_manSprite != nullptr
                          ? k->m_manSprite->AddFullscreenQuad(sceneTarget->GetColorTexture(), 0, nullptr)
                          : nullptr;
    if (sprite != nullptr) sprite->SetDrawOrder(-1);
  } else {
    const bool wire = settings.debugViewB != 0 && device != nullptr;
    if (wire) device->SetRenderState(kWireframeState, 1);
    list->Render(true);
    if (wire) device->UnsetRenderState(kWireframeState, 0);
  }
  if (settings.debugViewA != 0) renderPhysicsDebug();
  if (settings.debugViewMode >= 1 && settings.debugViewMode <= 4) renderDebugView();
  if (hooks.postRenderHook) hooks.postRenderHook(FrameTime(k));
}

}  // namespace zqv
