// The demo table's idle page redrawn by the display with a score that
// changes every redraw (its whole redraw: the target and its clear, the
// score variables, the text items expanded, measured and drawn through the
// font, the private sprite layer), beside the same two texts drawn
// straight through the font and the sprite manager into the same target.
// Both wait for the picture (glFinish). Run under xvfb-run; goal: the
// display at most 1.2 times the straight drawing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gl_bench_support.h"
#include "kernel/text_util.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"

using namespace zqv;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Scene {
  bench2d::GLKernel gl{640, 480};
  std::vector<std::string> files;
  std::unique_ptr<cDMD> display;
  cFont* big = nullptr;
  cFont* small = nullptr;
  int64_t score = 0;

  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    cFileMan_MemData::RegisterCopy(name, bytes);
    files.push_back(name);
  }

  Scene() {
    if (!gl.ready) return;
    GetMainThread();
    cXKernel* kernel = gl.kernel;
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_manFont = new cManFont();
    const std::string generated = ZQV_GENERATED_CONTENT;
    for (const char* file : {"font/dmd_small.fnt", "font/dmd_small_0.png", "font/dmd_big.fnt", "font/dmd_big_0.png",
                             "texture/dotmatrix2.png", "texture/dotmatrixLCD.png"}) {
      Add(file, ReadFile(generated + "/" + file));
    }
    const std::string source = ZQV_SOURCE_DIR;
    for (const char* shader : {"standard_dmd", "dmd", "dmd_big", "dmd_lcd"}) {
      Add(std::string("shader/") + shader + ".cxsh", ReadFile(source + "/content/shader/" + shader + ".cxsh"));
    }
    Add("script/demo/demo_animation.xml", ReadFile(source + "/content/script/demo/demo_animation.xml"));
    big = kernel->m_manFont->CreateFont("font/", "dmd_big");
    small = kernel->m_manFont->CreateFont("font/", "dmd_small");
    display = std::make_unique<cDMD>(kernel, nullptr);
    if (!display->LoadAnimations("script/demo/", "demo")) return;
    display->CreateRenderTargets();
    display->ResetToIdle();
    kernel->m_variableTable->Get("eBall")->SetInt(1);
  }
  ~Scene() {
    cXKernel* kernel = gl.kernel;
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    delete kernel->m_manFont;
    kernel->m_manFont = nullptr;
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    for (const std::string& name : files) cFileMan_MemData::Unregister(name);
  }
  bool Ready() const { return display != nullptr && display->GetDisplayTarget() != nullptr && big && small; }

  // The two texts of the idle page, drawn without the display.
  void DrawStraight() {
    cXD3D* device = gl.kernel->m_d3d;
    cManSprite* sprites = gl.kernel->m_manSprite;
    iRenderTarget* previous = device->GetRenderTarget();
    device->SetRenderTarget(display->GetDisplayTarget());
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    sprites->RaiseLayer();
    score += 1250;
    big->scale = 1.0f;
    big->DrawText(0.5f, 0.375f, -2.0f, -2.0f, 2.0f, 2.0f, 0x30, 0xFFFFFFFFu, nullptr,
                  Utf8ToWideString(std::to_string(score)));
    small->scale = 1.0f;
    small->DrawText(0.5f, 0.84375f, -2.0f, -2.0f, 2.0f, 2.0f, 0x30, 0xFFFFFFFFu, nullptr,
                    Utf8ToWideString("PLAYER 1   BALL 1"));
    sprites->Render(true, false);
    sprites->LowerLayer();
    device->SetRenderTarget(previous);
  }
};

std::unique_ptr<Scene> g_scene;

Scene* GetScene(benchmark::State& state) {
  if (g_scene == nullptr) g_scene = std::make_unique<Scene>();
  if (!g_scene->Ready()) {
    state.SkipWithError("needs a display (xvfb-run) and the generated content");
    return nullptr;
  }
  return g_scene.get();
}

void BM_DisplayIdlePageRedraw(benchmark::State& state) {
  Scene* scene = GetScene(state);
  if (scene == nullptr) return;
  for (auto _ : state) {
    scene->display->AddBallScore(1250, 1, false);
    scene->display->RedrawDMD(0.016f);
    glFinish();
  }
}
BENCHMARK(BM_DisplayIdlePageRedraw)->Unit(benchmark::kMicrosecond);

void BM_SameTextsDrawnStraight(benchmark::State& state) {
  Scene* scene = GetScene(state);
  if (scene == nullptr) return;
  for (auto _ : state) {
    scene->DrawStraight();
    glFinish();
  }
}
BENCHMARK(BM_SameTextsDrawnStraight)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zqv::bench2d::RunBenchmarks(argc, argv, [] { g_scene.reset(); });
}
