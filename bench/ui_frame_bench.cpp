// The dialog frame update of 1,000 images in 50 windows over 8 textures,
// laid out and clean, updated and drawn every frame (UpdateFrame, then the
// sprite manager's Render), beside a reference that queues the same 1,000
// quads with cManSprite::AddQuad and renders them; and the same frame after
// the whole tree was marked for layout. Both end with glFinish. Run under
// xvfb-run; goal: the clean frame at most 3 times the reference.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "gfx/texture.h"
#include "gl_bench_support.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

constexpr int32_t kWindows = 50;
constexpr int32_t kImagesPerWindow = 20;
constexpr int32_t kTextures = 8;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

struct Scene {
  bench2d::GLKernel gl{kWidth, kHeight};
  std::array<cTexture*, kTextures> textures{};
  cDialog* root = nullptr;
  std::vector<cDialogImage*> images;
  std::vector<sDialogRect> quads;  // where the images were drawn

  Scene() {
    if (!gl.ready) return;
    for (int32_t t = 0; t < kTextures; ++t) {
      textures[t] = gl.kernel->m_manTexture->Create("bench_" + std::to_string(t), 1, 16, 16, MANAGER_STATIC);
      gl.kernel->m_d3d->SetTexture(0, textures[t]);  // uploads it
    }
    gl.kernel->m_d3d->SetTexture(0, nullptr);
    uint32_t seed = 11;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    root = new cDialog("root");
    root->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    for (int32_t w = 0; w < kWindows; ++w) {
      auto* window = new cDialog(("window" + std::to_string(w)).c_str());
      root->AddChild(window, true);
      window->SetDimension(next() * 0.5f, next() * 0.5f, 1.0f, 1.0f);
      for (int32_t i = 0; i < kImagesPerWindow; ++i) {
        auto* image = new cDialogImage(("image" + std::to_string(w * kImagesPerWindow + i)).c_str());
        window->AddChild(image, true);
        image->SetTexture(("bench_" + std::to_string((w * kImagesPerWindow + i) % kTextures)).c_str());
        image->SetDimension(next() * 0.45f, next() * 0.45f, 1.0f, 1.0f);
        images.push_back(image);
      }
    }
    // One frame lays the tree out and gives the drawn rectangles.
    root->UpdateFrame(1.0f / 60.0f);
    gl.kernel->m_manSprite->Render(true, false);
    for (cDialogImage* image : images) quads.push_back(image->GetBaseDimension());
  }
  ~Scene() {
    delete root;
    DialogRegistry().clear();
  }
};

std::unique_ptr<Scene> g_scene;

Scene* ReadyScene(benchmark::State& state) {
  if (g_scene == nullptr) g_scene = std::make_unique<Scene>();
  if (!g_scene->gl.ready) {
    state.SkipWithError("no display (run under xvfb-run)");
    return nullptr;
  }
  return g_scene.get();
}

void DialogFrame(benchmark::State& state, bool invalidate) {
  Scene* scene = ReadyScene(state);
  if (scene == nullptr) return;
  cXD3D* device = scene->gl.kernel->m_d3d;
  cManSprite* sprites = scene->gl.kernel->m_manSprite;
  for (auto _ : state) {
    device->Clear(1, 0, 0, 0, 1);
    if (invalidate) scene->root->InvalidateTree();
    scene->root->UpdateFrame(1.0f / 60.0f);
    sprites->Render(true, false);
    glFinish();
  }
  state.counters["sprites"] = static_cast<double>(sprites->GetSprites().size());
}

void BM_DialogFrame(benchmark::State& state) { DialogFrame(state, false); }
BENCHMARK(BM_DialogFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_DialogFrameAfterInvalidate(benchmark::State& state) { DialogFrame(state, true); }
BENCHMARK(BM_DialogFrameAfterInvalidate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_QueuedQuads(benchmark::State& state) {
  Scene* scene = ReadyScene(state);
  if (scene == nullptr) return;
  cXD3D* device = scene->gl.kernel->m_d3d;
  cManSprite* sprites = scene->gl.kernel->m_manSprite;
  for (auto _ : state) {
    device->Clear(1, 0, 0, 0, 1);
    for (size_t i = 0; i < scene->quads.size(); ++i) {
      const sDialogRect& q = scene->quads[i];
      sprites->AddQuad(q.left, q.top, q.right, q.bottom, 0xFFFFFFFF, scene->textures[i % kTextures], 0, nullptr);
    }
    sprites->Render(true, false);
    glFinish();
  }
}
BENCHMARK(BM_QueuedQuads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return zqv::bench2d::RunBenchmarks(argc, argv, [] { g_scene.reset(); });
}
