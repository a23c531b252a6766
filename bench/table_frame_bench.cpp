// One frame of the demo table as the play screen draws it (the table's
// frame, the camera, the set-up passes and the render pass, finished on the
// GPU) beside a raw replay of the device calls that frame made, recorded
// through the device's swappable cGLCalls. Also the time the frame waited in
// waitPhysicsIdle. Runs under xvfb-run; the medians and their ratio are
// printed. The replay holds the device's state, target and clear calls only:
// draws and uniform uploads do not pass through cGLCalls.
#include "gl_bench_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "draw2d/atlas_map.h"
#include "fs/archive.h"
#include "fs/file_man.h"
#include "gfx/gl_calls.h"
#include "gfx/render_target_manager.h"
#include "kernel/named_signal.h"
#include "kernel/thread_task.h"
#include "model/dat_object.h"
#include "model/device_hooks.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "table/table.h"
#include "table_bench_support.h"
#include "tablephy/mesh_link.h"

using namespace zqv;

namespace {

constexpr int kFrames = 120;
constexpr float kFrame = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Passes every call on and keeps the device's state, target and clear calls
// for a replay.
class cRecordingCalls : public cGLCalls {
 public:
  std::vector<std::function<void()>> calls;
  void Enable(uint32_t cap) override { Keep([=] { Real().Enable(cap); }); }
  void Disable(uint32_t cap) override { Keep([=] { Real().Disable(cap); }); }
  void BlendFunc(uint32_t s, uint32_t d) override { Keep([=] { Real().BlendFunc(s, d); }); }
  void FrontFace(uint32_t mode) override { Keep([=] { Real().FrontFace(mode); }); }
  void DepthMask(bool write) override { Keep([=] { Real().DepthMask(write); }); }
  void DepthFunc(uint32_t f) override { Keep([=] { Real().DepthFunc(f); }); }
  void ColorMask(bool r, bool g, bool b, bool a) override { Keep([=] { Real().ColorMask(r, g, b, a); }); }
  void PolygonMode(uint32_t face, uint32_t mode) override { Keep([=] { Real().PolygonMode(face, mode); }); }
  void EnableVertexAttribArray(uint32_t i) override { Keep([=] { Real().EnableVertexAttribArray(i); }); }
  void DisableVertexAttribArray(uint32_t i) override { Keep([=] { Real().DisableVertexAttribArray(i); }); }
  void BindBuffer(uint32_t target, uint32_t name) override { Keep([=] { Real().BindBuffer(target, name); }); }
  void BindVertexArray(uint32_t name) override { Keep([=] { Real().BindVertexArray(name); }); }
  void BindFramebuffer(uint32_t target, uint32_t name) override { Keep([=] { Real().BindFramebuffer(target, name); }); }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override { Keep([=] { Real().Viewport(x, y, w, h); }); }
  void ActiveTexture(uint32_t unit) override { Keep([=] { Real().ActiveTexture(unit); }); }
  void BindTexture(uint32_t target, uint32_t name) override { Keep([=] { Real().BindTexture(target, name); }); }
  void ClearColor(float r, float g, float b, float a) override { Keep([=] { Real().ClearColor(r, g, b, a); }); }
  void Clear(uint32_t bits) override { Keep([=] { Real().Clear(bits); }); }

 private:
  void Keep(std::function<void()> call) {
    call();
    calls.push_back(std::move(call));
  }
};

}  // namespace

int main() {
  const std::filesystem::path package(ZQV_CONTENT_PACKAGE);
  if (!std::filesystem::exists(package)) {
    std::fprintf(stderr, "no package at %s\n", package.c_str());
    return 1;
  }
  bench2d::GLKernel gl(640, 480);
  if (!gl.ready) {
    std::fprintf(stderr, "no display (run under xvfb-run)\n");
    return 1;
  }
  GetBaseFolder() = package.parent_path().string() + "/";
  SetArchiveOpener(&cFileMan_Zip::Open);
  cFileMan_Zip::ScanArchive("~" + package.filename().string(), "");
  cXKernel* kernel = gl.kernel;
  XThreadTask::IsMainThread();
  RegisterTablePhysics();
  SetModelReader(GetDATModelReader());
  kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
  kernel->m_manObject = new cManObject();
  cManAtlasMap atlases;
  kernel->m_manAtlasMap = &atlases;
  InstallObjectDeviceHooks(kernel->m_d3d);

  auto table = std::make_unique<cRivovidTable>(kernel);
  benchsupport::LoadTableOnWorker(*table, "demo");

  cXD3D* device = kernel->m_d3d;
  cManCamera* camera = kernel->m_manCamera;
  camera->SetNearFar(0.1f, 1000.0f);
  camera->SetMode(cManCamera::MODE_FREE);
  double waited = 0.0;
  auto frame = [&] {
    const auto before = Clock::now();
    table->waitPhysicsIdle();
    waited = std::chrono::duration<double>(Clock::now() - before).count();
    table->onFlipperKey();
    table->update(kFrame);
    camera->Update(kFrame);
    device->BeginScene(0);
    table->renderEffect();
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    table->render(0);
    device->EndScene();
    device->GL().Finish();
  };
  table->onAction(9, 0);
  for (int i = 0; i < 10; ++i) frame();
  table->onAction(0, 1);

  cRecordingCalls recorder;
  device->SetGLCalls(&recorder);
  frame();
  device->SetGLCalls(&cGLCalls::Real());

  std::vector<double> frames, replays, waits;
  for (int i = 0; i < kFrames; ++i) {
    auto start = Clock::now();
    frame();
    frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    waits.push_back(waited);
    start = Clock::now();
    for (const auto& call : recorder.calls) call();
    cGLCalls::Real().Finish();
    replays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  table->waitPhysicsIdle();
  const double full = Median(frames);
  const double raw = Median(replays);
  std::printf("demo frame (update, set-up passes, render): %8.3f ms (median of %d)\n", full * 1000.0, kFrames);
  std::printf("raw replay of its %zu device calls:          %8.3f ms\n", recorder.calls.size(), raw * 1000.0);
  std::printf("ratio frame / replay:                       %8.2f (goal 1.2 or less)\n", full / raw);
  std::printf("wait in waitPhysicsIdle:                    %8.3f ms (median)\n", Median(waits) * 1000.0);
  table.reset();
  XThreadTask::RunQueued(true);
  kernel->m_manObject->GC();
  kernel->m_manAtlasMap = nullptr;
  delete kernel->m_manObject;
  kernel->m_manObject = nullptr;
  delete kernel->m_manRenderTarget;
  kernel->m_manRenderTarget = nullptr;
  SetModelReader(nullptr);
  return 0;
}
