#include "editor/lightmap_benchmark.h"

#include <algorithm>
#include <string>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

constexpr int32_t kDraws = 100;
// Kind flags of the benchmark target: colour with a depth texture.
constexpr uint32_t kTargetKind = 6;

}  // namespace

cLightmapBenchmark::cLightmapBenchmark() {
  cXKernel* kernel = GetKernel();
  const std::string folder = std::string("object/") + kTableId + "/";
  if (kernel->m_manShader != nullptr) shader = kernel->m_manShader->GetShader("shader/", "show_lightmap", 1);
  if (kernel->m_manTexture != nullptr) {
    baseTexture = kernel->m_manTexture->Get(folder, "volcano", 0, 1, false);
    lightmapTexture = kernel->m_manTexture->Get(folder, "lightmap_base_combine", 0, 1, false);
  }
  if (kernel->m_manObject != nullptr) model = kernel->m_manObject->Load(folder, kTableId, "", 0, 0);

  if (kernel->m_manRenderTarget != nullptr && kernel->m_d3d != nullptr) {
    const int32_t width = kernel->m_d3d->GetWidth();
    const int32_t height = kernel->m_d3d->GetHeight();
    target =
        kernel->m_manRenderTarget->Add("benchmark_test", std::min(width, height), std::max(width, height), kTargetKind);
  }

  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    cTexture* old = mesh->GetTexture(0);
    if (old != baseTexture && old != nullptr && kernel->m_manTexture != nullptr) kernel->m_manTexture->ClearUp(old);
    mesh->SetShader(shader);
    mesh->SetTexture(0, baseTexture);
    mesh->SetTexture(1, lightmapTexture);
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
  }
}

int32_t cLightmapBenchmark::FrameRateOf(double elapsed) {
  if (!(elapsed > 0.0)) return 1000;
  const double rate = static_cast<double>(kDraws) / elapsed;
  // A run too short to measure well counts as the fastest.
  return rate < 2147483647.0 ? static_cast<int32_t>(rate) : 1000;
}

int32_t cLightmapBenchmark::QualityOf(int32_t rate) {
  if (rate > 100) return 2;
  if (rate > 60) return 1;
  return 0;
}

void cLightmapBenchmark::Run() {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  cXClock* clock = kernel->m_clock;
  cManCamera* camera = kernel->m_manCamera;
  double start = 0.0;
  if (clock != nullptr) {
    clock->ReadCounter();
    start = clock->GetRunTime();
  }
  if (device != nullptr) {
    device->BeginScene();
    device->ApplyAllRenderStates();
    device->Finish();
    for (int32_t k = 0; k < kDraws; ++k) {
      if (device->SetRenderTarget(target) != 1) continue;
      if (camera != nullptr) {
        camera->SetMode(0);
        camera->SetEyeInput({0.0f, 400.0f, 1.0f});
        camera->SetTargetInput({0.0f, 0.0f, 0.0f});
        camera->SetFov(30.0f);
        camera->SetNearFar(0.1f, 1000.0f);
        camera->Snap();
      }
      device->Clear(3, 1.0f, 0.0f, 0.0f, 0.0f);
      if (model != nullptr) model->Render();
      device->RestorePreviousRenderTarget();
    }
    device->EndScene();
    device->Finish();
  }
  double elapsed = 0.0;
  if (clock != nullptr) {
    clock->ReadCounter();
    elapsed = clock->GetRunTime() - start;
  }
  frameRate = FrameRateOf(elapsed);
  qualityLevel = elapsed <= 0.0 ? 2 : QualityOf(frameRate);
}

void cLightmapBenchmark::Release() {
  cXKernel* kernel = GetKernel();
  if (model != nullptr && kernel->m_manObject != nullptr) kernel->m_manObject->ClearUp(model);
  model = nullptr;
  if (kernel->m_manTexture != nullptr) {
    if (baseTexture != nullptr) kernel->m_manTexture->ClearUp(baseTexture);
    if (lightmapTexture != nullptr) kernel->m_manTexture->ClearUp(lightmapTexture);
  }
  baseTexture = nullptr;
  lightmapTexture = nullptr;
  if (target != nullptr && kernel->m_manRenderTarget != nullptr) kernel->m_manRenderTarget->ClearUp(target);
  target = nullptr;
}

}  // namespace zqv
