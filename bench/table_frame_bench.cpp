// One frame of the demo table as the play screen draws it (the table's
// frame, the camera, the set-up passes and the render pass, finished on the
// GPU) beside a raw replay of the device calls that frame made, recorded
// through the device's swappable cGLCalls. Also the time the frame waited in
// waitPhysicsIdle. Runs under xvfb-run; the medians and their ratio are
// printed. Every call the frame makes to OpenGL passes through the device's
// cGLCalls (state, binds, targets, clears, programs, uniforms, buffer
// uploads, draws, the swap); the replay issues the same calls with the same
// values and nothing else. Object creation and queries pass through
// unrecorded: a steady frame makes none that matter.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "draw2d/atlas_map.h"
#include "fs/archive.h"
#include "fs/file_man.h"
#include "gfx/gl_calls.h"
#include "gfx/render_target_manager.h"
#include "gl_bench_support.h"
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

// Passes every call on and keeps the ones that draw or change state, with
// copies of the values they read, for a replay.
class cRecordingCalls : public cGLCalls {
 public:
  std::vector<std::function<void()>> calls;
  std::map<std::string, int> tally;  // calls kept, by name
  void SwapBuffers(GLFWwindow* window) override {
    Keep("SwapBuffers", [=] { Real().SwapBuffers(window); });
  }
  void Enable(uint32_t cap) override {
    Keep("Enable", [=] { Real().Enable(cap); });
  }
  void Disable(uint32_t cap) override {
    Keep("Disable", [=] { Real().Disable(cap); });
  }
  void BlendFunc(uint32_t s, uint32_t d) override {
    Keep("BlendFunc", [=] { Real().BlendFunc(s, d); });
  }
  void FrontFace(uint32_t mode) override {
    Keep("FrontFace", [=] { Real().FrontFace(mode); });
  }
  void DepthMask(bool write) override {
    Keep("DepthMask", [=] { Real().DepthMask(write); });
  }
  void DepthFunc(uint32_t f) override {
    Keep("DepthFunc", [=] { Real().DepthFunc(f); });
  }
  void ColorMask(bool r, bool g, bool b, bool a) override {
    Keep("ColorMask", [=] { Real().ColorMask(r, g, b, a); });
  }
  void PolygonMode(uint32_t face, uint32_t mode) override {
    Keep("PolygonMode", [=] { Real().PolygonMode(face, mode); });
  }
  void StencilMask(uint32_t mask) override {
    Keep("StencilMask", [=] { Real().StencilMask(mask); });
  }
  void StencilFunc(uint32_t f, int32_t ref, uint32_t mask) override {
    Keep("StencilFunc", [=] { Real().StencilFunc(f, ref, mask); });
  }
  void StencilOp(uint32_t a, uint32_t b, uint32_t c) override {
    Keep("StencilOp", [=] { Real().StencilOp(a, b, c); });
  }
  void LineWidth(float width) override {
    Keep("LineWidth", [=] { Real().LineWidth(width); });
  }
  void EnableVertexAttribArray(uint32_t i) override {
    Keep("EnableVertexAttribArray", [=] { Real().EnableVertexAttribArray(i); });
  }
  void DisableVertexAttribArray(uint32_t i) override {
    Keep("DisableVertexAttribArray", [=] { Real().DisableVertexAttribArray(i); });
  }
  void BindBuffer(uint32_t target, uint32_t name) override {
    Keep("BindBuffer", [=] { Real().BindBuffer(target, name); });
  }
  void BindVertexArray(uint32_t name) override {
    Keep("BindVertexArray", [=] { Real().BindVertexArray(name); });
  }
  void BindFramebuffer(uint32_t target, uint32_t name) override {
    Keep("BindFramebuffer", [=] { Real().BindFramebuffer(target, name); });
  }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    Keep("Viewport", [=] { Real().Viewport(x, y, w, h); });
  }
  void ActiveTexture(uint32_t unit) override {
    Keep("ActiveTexture", [=] { Real().ActiveTexture(unit); });
  }
  void BindTexture(uint32_t target, uint32_t name) override {
    Keep("BindTexture", [=] { Real().BindTexture(target, name); });
  }
  void FramebufferTexture2D(uint32_t target, uint32_t attachment, uint32_t kind, uint32_t texture,
                            int32_t level) override {
    Keep("FramebufferTexture2D", [=] { Real().FramebufferTexture2D(target, attachment, kind, texture, level); });
  }
  void BindRenderbuffer(uint32_t target, uint32_t name) override {
    Keep("BindRenderbuffer", [=] { Real().BindRenderbuffer(target, name); });
  }
  void BlitFramebuffer(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx0, int32_t dy0, int32_t dx1,
                       int32_t dy1, uint32_t mask, uint32_t filter) override {
    Keep("BlitFramebuffer", [=] { Real().BlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter); });
  }
  void ReadBuffer(uint32_t mode) override {
    Keep("ReadBuffer", [=] { Real().ReadBuffer(mode); });
  }
  void BufferSubData(uint32_t target, intptr_t offset, intptr_t size, const void* data) override {
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Keep("BufferSubData", [=, bytes = std::move(bytes)] { Real().BufferSubData(target, offset, size, bytes.data()); });
  }
  void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                           const void* pointer) override {
    Keep("VertexAttribPointer", [=] { Real().VertexAttribPointer(index, size, type, normalized, stride, pointer); });
  }
  void DrawRangeElements(uint32_t mode, uint32_t start, uint32_t end, int32_t count, uint32_t type,
                         const void* indices) override {
    Keep("DrawRangeElements", [=] { Real().DrawRangeElements(mode, start, end, count, type, indices); });
  }
  void UseProgram(uint32_t program) override {
    Keep("UseProgram", [=] { Real().UseProgram(program); });
  }
  void Uniform1fv(int32_t at, int32_t n, const float* v) override {
    KeepFloats("Uniform1fv", &cGLCalls::Uniform1fv, at, n, v, 1);
  }
  void Uniform2fv(int32_t at, int32_t n, const float* v) override {
    KeepFloats("Uniform2fv", &cGLCalls::Uniform2fv, at, n, v, 2);
  }
  void Uniform3fv(int32_t at, int32_t n, const float* v) override {
    KeepFloats("Uniform3fv", &cGLCalls::Uniform3fv, at, n, v, 3);
  }
  void Uniform4fv(int32_t at, int32_t n, const float* v) override {
    KeepFloats("Uniform4fv", &cGLCalls::Uniform4fv, at, n, v, 4);
  }
  void UniformMatrix4fv(int32_t at, int32_t n, bool transpose, const float* v) override {
    std::vector<float> copy(v, v + static_cast<size_t>(n) * 16);
    Keep("UniformMatrix4fv", [=, copy = std::move(copy)] { Real().UniformMatrix4fv(at, n, transpose, copy.data()); });
  }
  void Uniform1iv(int32_t at, int32_t n, const int32_t* v) override {
    std::vector<int32_t> copy(v, v + n);
    Keep("Uniform1iv", [=, copy = std::move(copy)] { Real().Uniform1iv(at, n, copy.data()); });
  }
  void TexParameteri(uint32_t target, uint32_t name, int32_t value) override {
    Keep("TexParameteri", [=] { Real().TexParameteri(target, name, value); });
  }
  void PixelStorei(uint32_t name, int32_t value) override {
    Keep("PixelStorei", [=] { Real().PixelStorei(name, value); });
  }
  void TexImage2D(uint32_t target, int32_t level, int32_t internal, int32_t w, int32_t h, uint32_t format,
                  uint32_t type, const void* pixels) override {
    const size_t size = pixels != nullptr ? static_cast<size_t>(w) * h * PixelBytes(format, type) : 0;
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(pixels), static_cast<const uint8_t*>(pixels) + size);
    Keep("TexImage2D", [=, bytes = std::move(bytes)] {
      Real().TexImage2D(target, level, internal, w, h, format, type, bytes.empty() ? nullptr : bytes.data());
    });
  }
  void CompressedTexImage2D(uint32_t target, int32_t level, uint32_t format, int32_t w, int32_t h, int32_t size,
                            const void* data) override {
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Keep("CompressedTexImage2D", [=, bytes = std::move(bytes)] {
      Real().CompressedTexImage2D(target, level, format, w, h, size, bytes.data());
    });
  }
  void TexParameterf(uint32_t target, uint32_t name, float value) override {
    Keep("TexParameterf", [=] { Real().TexParameterf(target, name, value); });
  }
  void TexParameterfv(uint32_t target, uint32_t name, const float* values) override {
    const std::vector<float> copy(values, values + 4);
    Keep("TexParameterfv", [=] { Real().TexParameterfv(target, name, copy.data()); });
  }
  void GenerateMipmap(uint32_t target) override {
    Keep("GenerateMipmap", [=] { Real().GenerateMipmap(target); });
  }
  void ClearColor(float r, float g, float b, float a) override {
    Keep("ClearColor", [=] { Real().ClearColor(r, g, b, a); });
  }
  void ClearStencil(int32_t value) override {
    Keep("ClearStencil", [=] { Real().ClearStencil(value); });
  }
  void Clear(uint32_t bits) override {
    Keep("Clear", [=] { Real().Clear(bits); });
  }
  void MatrixMode(uint32_t mode) override {
    Keep("MatrixMode", [=] { Real().MatrixMode(mode); });
  }
  void LoadMatrixf(const float* m) override {
    std::vector<float> copy(m, m + 16);
    Keep("LoadMatrixf", [=, copy = std::move(copy)] { Real().LoadMatrixf(copy.data()); });
  }

 private:
  void Keep(const char* name, std::function<void()> call) {
    call();
    calls.push_back(std::move(call));
    ++tally[name];
  }
  // Rows are packed (the textures upload with an alignment of 1).
  static size_t PixelBytes(uint32_t format, uint32_t type) {
    if (type == GL_UNSIGNED_INT_24_8) return 4;
    const size_t component = type == GL_FLOAT || type == GL_UNSIGNED_INT          ? 4
                             : type == GL_HALF_FLOAT || type == GL_UNSIGNED_SHORT ? 2
                                                                                  : 1;
    switch (format) {
      case GL_RGBA:
      case GL_BGRA: return 4 * component;
      case GL_RGB:
      case GL_BGR: return 3 * component;
      case GL_RG:
      case GL_LUMINANCE_ALPHA: return 2 * component;
      default: return component;
    }
  }
  using FloatUniform = void (cGLCalls::*)(int32_t, int32_t, const float*);
  void KeepFloats(const char* name, FloatUniform upload, int32_t at, int32_t n, const float* v, int32_t width) {
    std::vector<float> copy(v, v + static_cast<size_t>(n) * width);
    Keep(name, [=, copy = std::move(copy)] { (Real().*upload)(at, n, copy.data()); });
  }
};

}  // namespace

int main() {
  if (!std::filesystem::exists(ZQV_CONTENT_PACKAGE)) {
    std::fprintf(stderr, "no package at %s\n", ZQV_CONTENT_PACKAGE);
    return 1;
  }
  bench2d::GLKernel gl(640, 480);
  if (!gl.ready) {
    std::fprintf(stderr, "no display (run under xvfb-run)\n");
    return 1;
  }
  benchsupport::MountContentPackage(ZQV_CONTENT_PACKAGE);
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

  // Each timed frame is recorded as it runs (the recording is in its time)
  // and its own calls are replayed right after it: frames differ as the
  // ball moves, so one frame's calls replayed again would not be "the same".
  cRecordingCalls recorder;
  std::vector<double> frames, replays, waits;
  size_t callCount = 0;
  for (int i = 0; i < kFrames; ++i) {
    recorder.calls.clear();
    device->SetGLCalls(&recorder);
    auto start = Clock::now();
    frame();
    frames.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    device->SetGLCalls(&cGLCalls::Real());
    waits.push_back(waited);
    callCount += recorder.calls.size();
    start = Clock::now();
    for (const auto& call : recorder.calls) call();
    cGLCalls::Real().Finish();
    replays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  table->waitPhysicsIdle();
  const double full = Median(frames);
  const double raw = Median(replays);
  std::printf("demo frame (update, set-up passes, render): %8.3f ms (median of %d)\n", full * 1000.0, kFrames);
  std::printf("raw replay of its device calls:             %8.3f ms (%.1f calls a frame)\n", raw * 1000.0,
              static_cast<double>(callCount) / kFrames);
  std::printf("  calls a frame:");
  for (const auto& [name, count] : recorder.tally) {
    std::printf(" %s %.1f", name.c_str(), static_cast<double>(count) / kFrames);
  }
  std::printf("\n");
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
