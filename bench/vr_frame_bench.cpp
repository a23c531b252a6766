// One fixed scene (a field of 400 textured spheres of 480 triangles) drawn
// two ways in one run: with VR rendering on over the simulated headset (both
// eyes into the 1280 x 720 eye target, each draw once per eye with that
// eye's camera, the resolve, the submission of both eyes and the mirror of
// the left eye in the window), and once to a 640 x 720 window, the size of
// one eye, with the desktop camera. Each frame ends with glFinish.
// Printed: milliseconds per frame of both and their ratio (goal at most
// 2.5). Run by hand under xvfb-run; built with the tree, never run as a test.
#include "gl_bench_support.h"
// GLEW first.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "gfx/image/image_record.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/procedural_mesh.h"
#include "platform/vr_runtime.h"
#include "platform/vr_simulated.h"
#include "vr/openvr_device.h"

using namespace zqv;

namespace {

constexpr int32_t kEyeWidth = 640;
constexpr int32_t kEyeHeight = 720;
constexpr int32_t kRings = 16;
constexpr int32_t kSegments = 16;
constexpr int32_t kGrid = 20;
constexpr int32_t kWarmUp = 20;
constexpr int32_t kFrames = 200;
constexpr int32_t kRounds = 3;
// Game units a tracking metre spans: the head stands at y = 170.
constexpr float kWorldScale = 0.01f;

struct Scene {
  bench2d::GLKernel gl{kEyeWidth, kEyeHeight};
  std::unique_ptr<cManRenderTarget> targets;
  std::unique_ptr<cManObject> objects;
  std::vector<std::unique_ptr<cObjectEntry>> spheres;
  cTexture* checker = nullptr;

  Scene() {
    if (!gl.ready) return;
    cXKernel* kernel = gl.kernel;
    targets = std::make_unique<cManRenderTarget>(kernel->m_manTexture);
    objects = std::make_unique<cManObject>();
    kernel->m_manRenderTarget = targets.get();
    kernel->m_manObject = objects.get();
    checker = kernel->m_manTexture->Create("bench_checker", TEXTURE_FORMAT_IMAGE, 64, 64, MANAGER_STATIC);
    uint8_t* texels = checker->Lock(2);
    for (int32_t i = 0; i < 64 * 64; ++i) {
      const bool dark = ((i % 64) / 8 + (i / 64) / 8) % 2 == 0;
      for (int32_t c = 0; c < 3; ++c) texels[3 * i + c] = dark ? 60 : 230;
    }
    checker->Unlock();
    cShader* standard = kernel->m_manShader->GetShader("shader/", "standard", 1);
    for (int32_t i = 0; i < kGrid * kGrid; ++i) {
      auto entry = std::make_unique<cObjectEntry>();
      cMesh* mesh = AddSphere(entry.get());
      mesh->SetShader(standard);
      mesh->SetTexture(0, checker);
      MATRIX4 place;
      MatrixTranslation(&place, (i % kGrid - kGrid / 2) * 12.0f, 120.0f + (i / kGrid) * 5.0f,
                        120.0f + (i / kGrid) * 12.0f);
      entry->SetMatrix(place);
      spheres.push_back(std::move(entry));
    }
  }
  ~Scene() {
    if (!gl.ready) return;
    cXKernel* kernel = gl.kernel;
    kernel->m_d3d->SetVRDevice(nullptr);
    spheres.clear();
    kernel->m_manObject = nullptr;
    objects.reset();
    kernel->m_manRenderTarget = nullptr;
    targets.reset();
  }

  static cMesh* AddSphere(cObjectEntry* entry) {
    std::vector<VECTOR3> positions, normals;
    std::vector<sMeshTexCoord> uv;
    std::vector<uint32_t> indices;
    for (int32_t r = 0; r <= kRings; ++r) {
      const float theta = 3.1415927f * r / kRings;
      for (int32_t s = 0; s <= kSegments; ++s) {
        const float phi = 6.2831853f * s / kSegments;
        const VECTOR3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        normals.push_back(n);
        positions.push_back(n.Scale(4.0f));
        uv.push_back({static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings});
      }
    }
    for (int32_t r = 0; r < kRings; ++r) {
      for (int32_t s = 0; s < kSegments; ++s) {
        const uint32_t a = r * (kSegments + 1) + s;
        const uint32_t b = a + kSegments + 1;
        indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
      }
    }
    return CreateMeshFromArrays(entry, "sphere", positions, normals, uv, indices);
  }

  void Draw() {
    for (auto& sphere : spheres) sphere->Render();
  }

  // The desktop frame: the window cleared, the camera at the head's place.
  void DesktopFrame() {
    cXD3D* device = gl.kernel->m_d3d;
    cManCamera* camera = gl.kernel->m_manCamera;
    device->BeginScene(0);
    device->Clear(3, 0.15f, 0.15f, 0.18f, 0.0f);
    MATRIX4 view, projection;
    XMatrixLookAt(&view, {0.0f, 170.0f, 0.0f}, {0.0f, 170.0f, 100.0f}, {0.0f, 1.0f, 0.0f});
    XMatrixPerspective(&projection, 1.5707963f, static_cast<float>(kEyeWidth) / kEyeHeight, 1.0f, 2000.0f);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
    Draw();
    device->EndScene();
    device->Finish();
  }

  // The VR frame: the device binds and clears the eye target, each draw
  // goes to both halves with its eye's camera, the frame end submits.
  void VRFrame() {
    cXD3D* device = gl.kernel->m_d3d;
    device->BeginScene(0);
    Draw();
    device->EndScene();
    device->Finish();
  }

  bool StartVR() {
    cXD3D* device = gl.kernel->m_d3d;
    platform::vr::SetRuntimeBackend("simulated");
    platform::vr::Simulated().recommendedWidth = kEyeWidth;
    platform::vr::Simulated().recommendedHeight = kEyeHeight;
    device->SetVRDeviceFactory(&CreateOpenVRDevice);
    gl.kernel->m_manCamera->SetNearFar(1.0f, 2000.0f);
    device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
    device->SetRenderState(CXD3D_RS_STEREOEYE, 2);
    device->SetRenderState(CXD3D_RS_EYEMATRICES, 1);
    device->CreateVRDevice();
    auto* vr = dynamic_cast<cXOpenVR*>(device->GetVRDevice());
    if (vr == nullptr || !vr->IsReady()) return false;
    vr->worldScale = kWorldScale;
    return true;
  }
  void StopVR() {
    cXD3D* device = gl.kernel->m_d3d;
    device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
    device->UnsetRenderState(CXD3D_RS_EYEMATRICES, 0);
  }
};

template <class F>
double MillisecondsPerFrame(F frame) {
  for (int32_t i = 0; i < kWarmUp; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kFrames; ++i) frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

}  // namespace

int main() {
  auto scene = std::make_unique<Scene>();
  if (!scene->gl.ready) {
    std::printf("no display for GLFW (run under xvfb-run)\n");
    return 1;
  }
  double desktop = 1e30;
  double vr = 1e30;
  for (int32_t round = 0; round < kRounds; ++round) {
    desktop = std::min(desktop, MillisecondsPerFrame([&] { scene->DesktopFrame(); }));
    if (!scene->StartVR()) {
      std::printf("the simulated headset did not start\n");
      return 1;
    }
    vr = std::min(vr, MillisecondsPerFrame([&] { scene->VRFrame(); }));
    scene->StopVR();
  }
  const int32_t submitted = platform::vr::Simulated().CountCalls("Submit");
  std::printf("scene of %d spheres, %d triangles\n", kGrid * kGrid, kGrid * kGrid * kRings * kSegments * 2);
  std::printf("desktop, one %d x %d view: %.3f ms per frame\n", kEyeWidth, kEyeHeight, desktop);
  std::printf("VR, two eyes of %d x %d, submitted and mirrored: %.3f ms per frame (%d eye submissions)\n", kEyeWidth,
              kEyeHeight, vr, submitted);
  std::printf("ratio %.2f (goal at most 2.5)\n", vr / desktop);
  scene.reset();
  return 0;
}
