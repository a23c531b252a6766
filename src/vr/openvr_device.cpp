#include "vr/openvr_device.h"

#include <algorithm>
#include <vector>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/procedural_mesh.h"
#include "model/render_state.h"

namespace zqv {

namespace vrrt = platform::vr;

namespace {

constexpr const char* kInitCaption = "VR_Init Failed";
constexpr uint32_t kDefaultEyeSize = 512;
// Above this an eye size from the runtime is not believed: twice it still
// fits the render target's int sizes with room to spare.
constexpr uint32_t kMaxEyeSize = 16384;
// The hidden area has a few dozen triangles; more than this is not a mask.
constexpr uint32_t kMaxHiddenAreaTriangles = 65536;
constexpr float kHiddenAreaDepth = 5.0f;

void ShowVRBox(const std::string& text, const char* caption) {
  ShowMessageBox(text.c_str(), caption, "OK", nullptr, "OK_MESSAGE", nullptr);
}

struct sCompositorErrorText {
  int32_t code;
  const char* text;
};
const sCompositorErrorText kCompositorErrors[] = {
    {1, "VRCompositorError_RequestFailed"},
    {100, "VRCompositorError_IncompatibleVersion"},
    {102, "VRCompositorError_InvalidTexture (usually means bad arguments passed in)"},
    {103, "VRCompositorError_IsNotSceneApplication (make sure to call VR_Init with VRApplicaiton_Scene)"},
    {104,
     "VRCompositorError_TextureIsOnWrongDevice (application did not use proper AdapterIndex - see "
     "IVRSystem.GetDXGIOutputInfo)"},
    {105,
     "VRCompositorError_TextureUsesUnsupportedFormat (scene textures must be compatible with DXGI sharing rules - "
     "e.g. uncompressed, no mips, etc.)"},
    {106,
     "VRCompositorError_SharedTexturesNotSupported (application needs to call CreateDXGIFactory1 or later before "
     "creating DX device)"},
    {107, "VRCompositorError_IndexOutOfRange"},
    {108,
     "VRCompositorError_AlreadySubmitted (app has submitted two left textures or two right textures in a single "
     "frame - i.e. before calling WaitGetPoses again)"},
    {109, "VRCompositorError_InvalidBounds"},
};

// The compositor while the device is connected; null otherwise, and when the
// runtime gave none (every compositor call is then skipped).
vrrt::IVRCompositor* Compositor(const cXOpenVRConnection* connection) {
  return connection != nullptr ? vrrt::VRCompositor() : nullptr;
}

}  // namespace

void ShowCompositorError(int32_t code) {
  for (const sCompositorErrorText& entry : kCompositorErrors) {
    if (entry.code == code) ShowVRBox(entry.text, "An exception occurred.");
  }
}

std::unique_ptr<iVRDevice> CreateOpenVRDevice(cXKernel*) { return std::make_unique<cXOpenVR>(); }

// --- Start and stop -----------------------------------------------------------

cXOpenVR::cXOpenVR() {
  submitReady = false;
  eyeOverrideActive = false;
  sampleCount = 0;
  separationFactor = 1.0f;
  worldScale = 100.0f;
  trackingOrigin = {0.0f, 0.0f, 0.0f};
  standing = 1;

  bool installed = false;
  bool present = false;
  try {
    installed = vrrt::VR_IsRuntimeInstalled();
    present = installed && vrrt::VR_IsHmdPresent();
  } catch (...) {
    ShowVRBox("An exception occurred.", kInitCaption);
    return;
  }
  // No runtime or no head set: the game runs on without VR, with no box,
  // but the log says why the player who asked for VR sees the desktop.
  if (!present) {
    XLog(LOG_ERROR, "cXOpenVR",
         installed ? "No VR headset found: the game runs on the desktop."
                   : "No VR runtime found: the game runs on the desktop.");
    return;
  }

  connection = std::make_unique<cXOpenVRConnection>(this);
  int32_t error = vrrt::kInitNone;
  vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr);
  vrrt::ClearInterfaceCache();
  if (error == vrrt::kInitNone) {
    if (vrrt::VR_IsInterfaceVersionValid(vrrt::kSystemVersion)) {
      connection->system = vrrt::VRSystem();
    } else {
      vrrt::VR_ShutdownInternal();
      error = vrrt::kInitInterfaceNotFound;
    }
  }
  if (error != vrrt::kInitNone) {
    connection->system = nullptr;
    connection.reset();
    ShowVRBox(StringFormat("Unable to init VR runtime: %s", vrrt::VR_GetVRInitErrorAsEnglishDescription(error)),
              kInitCaption);
    return;
  }

  vrrt::IVRCompositor* compositor = vrrt::VRCompositor();
  if (compositor == nullptr) {
    // The connection stays and the device counts as ready; every compositor
    // call is skipped from here on.
    ShowVRBox("Compositor initialization failed.", kInitCaption);
    return;
  }
  GetRecommendedSize(&eyeWidth, &eyeHeight);
  fullResolution = !compositor->ShouldAppRenderWithLowResources();
  if (connection->system != nullptr) {
    for (int32_t eye = 0; eye < 2; ++eye) {
      hiddenArea[eye].reset(cXOpenVRConnection::CreateHiddenAreaObject(eye == 0 ? "leftHidden" : "rightHidden",
                                                                       connection->system->GetHiddenAreaMesh(eye, 0)));
    }
  }
  compositor->FadeToColor(0.2f, 0.0f, 0.0f, 0.0f, 1.0f, false);
  fadeCountdown = kFadeFrames;
}

cXOpenVR::~cXOpenVR() {
  if (connection != nullptr) {
    connection.reset();
    vrrt::VR_ShutdownInternal();
  }
}

const char* cXOpenVR::GetRuntimeName() const { return vrrt::GetRuntimeBackend(); }

void cXOpenVR::GetRecommendedSize(uint32_t* width, uint32_t* height) {
  *width = kDefaultEyeSize;
  *height = kDefaultEyeSize;
  if (connection == nullptr || connection->system == nullptr) return;
  uint32_t w = 0;
  uint32_t h = 0;
  connection->system->GetRecommendedRenderTargetSize(&w, &h);
  // A size the targets cannot have keeps the default.
  if (w == 0 || h == 0 || w > kMaxEyeSize || h > kMaxEyeSize) {
    XLog(LOG_WARNING, "cXOpenVR", "Recommended eye size %u x %u refused", w, h);
    return;
  }
  *width = w;
  *height = h;
}

bool cXOpenVR::IsReady() { return connection != nullptr && connection->system != nullptr; }

cObjectEntry* cXOpenVRConnection::CreateHiddenAreaObject(const std::string& name, const vrrt::sHiddenAreaMesh& mesh) {
  if (mesh.vertices == nullptr || mesh.triangleCount == 0) return nullptr;
  if (mesh.triangleCount > kMaxHiddenAreaTriangles) {
    XLog(LOG_WARNING, "cXOpenVR", "Hidden area of %u triangles refused", mesh.triangleCount);
    return nullptr;
  }
  std::vector<VECTOR3> points;
  points.reserve(static_cast<size_t>(mesh.triangleCount) * 3);
  for (uint32_t i = 0; i < mesh.triangleCount * 3; ++i) {
    const vrrt::sPoint2& p = mesh.vertices[i];
    points.push_back({2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f, kHiddenAreaDepth});
  }
  cObjectEntry* object = CreateObjectFromPoints(name, points);
  if (object == nullptr) return nullptr;
  for (cMesh* part = object->GetFirstMesh(); part != nullptr; part = part->Next) {
    sMeshRenderState::Write(part->RenderState->Culling, 0);
    sMeshRenderState::Write(part->RenderState->ZWrite, 0);
    sMeshRenderState::Write(part->RenderState->DepthTest, 0);
  }
  return object;
}

// --- The frame hand-over ---------------------------------------------------------

int32_t cXOpenVR::ClearWithHiddenArea(cRenderTarget* target) {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  if (device == nullptr) return 0;
  device->SetRenderTarget(target);
  device->Clear(3, kVRClearColour[0], kVRClearColour[1], kVRClearColour[2], kVRClearColour[3]);
  cManCamera* camera = kernel->m_manCamera;
  if (hiddenArea[0] != nullptr && hiddenArea[1] != nullptr && camera != nullptr) {
    camera->Push(cManCamera::PUSH_2D, 1);
    camera->UploadProjection();
    const int32_t viewport = device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT);
    const int32_t eye = device->GetRenderState(CXD3D_RS_STEREOEYE);
    device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
    device->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
    device->SetRenderState(CXD3D_RS_STENCILMASK, 255);
    device->Clear(4, 0.0f, 0.0f, 0.0f, 0.0f);
    device->QueueRenderState(CXD3D_RS_STENCILFAIL, 0);
    device->QueueRenderState(CXD3D_RS_STENCILZFAIL, 0);
    device->QueueRenderState(CXD3D_RS_STENCILPASS, 2);
    device->QueueRenderState(CXD3D_RS_STENCILFUNC, 7);
    device->QueueRenderState(CXD3D_RS_STENCILREF, 1);
    device->QueueRenderState(CXD3D_RS_STENCILOP, 1);
    for (int32_t e = 0; e < 2; ++e) {
      device->SetRenderState(CXD3D_RS_STEREOEYE, e);
      hiddenArea[e]->Render();
    }
    device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, viewport);
    device->SetRenderState(CXD3D_RS_STEREOEYE, eye);
    device->UnsetRenderState(CXD3D_RS_STENCILENABLE, 0);
    camera->Pop();
  }
  return device->RebindRenderTarget();
}

void cXOpenVR::FadeToColor(float seconds, float r, float g, float b, float a, bool flag) {
  if (connection == nullptr) return;
  if (vrrt::IVRCompositor* compositor = Compositor(connection.get())) {
    compositor->FadeToColor(seconds, r, g, b, a, !flag);
  }
  fadeCountdown = kFadeFrames;
}

void cXOpenVR::Submit() {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  if (device == nullptr || device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) == 0) return;
  cRenderTarget* target = GetEyeTarget();
  if (target == nullptr) return;
  if (fullResolution) target->Resolve();
  device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);

  cTexture* colour = target->GetColorTexture();
  const cTextureGL* colourGL = colour != nullptr ? colour->GetTextureGL() : nullptr;
  const vrrt::sEyeTexture texture{colourGL != nullptr ? colourGL->GetHandle() : 0u, vrrt::kTextureOpenGL,
                                  vrrt::kColourGamma};
  vrrt::IVRCompositor* compositor = Compositor(connection.get());
  if (submitReady) {
    if (compositor != nullptr) {
      const vrrt::sTextureBounds left{0.0f, 0.0f, 0.5f, 1.0f};
      const vrrt::sTextureBounds right{0.5f, 0.0f, 1.0f, 1.0f};
      ShowCompositorError(compositor->Submit(0, &texture, &left, 0));
      ShowCompositorError(compositor->Submit(1, &texture, &right, 0));
    }
    submitReady = false;
  }
  if (compositor != nullptr) compositor->PostPresentHandoff();

  if (fadeCountdown > 1) {
    --fadeCountdown;
  } else if (fadeCountdown == 1) {
    FadeToColor(0.3f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    fadeCountdown = 0;
  }

  device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  device->RestoreOriginalRenderTarget();

  // The desktop mirror: the middle of the left eye's image, upright.
  if (cManSprite* sprites = kernel->m_manSprite) {
    sprites->RaiseLayer();
    if (cSprite* quad = sprites->AddFullscreenQuad(colour, 0, nullptr)) {
      if (GFXSpriteVertexBuffer* corners = quad->GetLastQuad()) {
        const float uv[4][2] = {{0.025f, 0.05f}, {0.025f, 0.95f}, {0.475f, 0.05f}, {0.475f, 0.95f}};
        for (int32_t i = 0; i < 4; ++i) {
          corners[i].u = uv[i][0];
          corners[i].v = uv[i][1];
        }
      }
      quad->FlipLastQuadV();
    }
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);

  cManRenderTarget* targets = kernel->m_manRenderTarget;
  auto release = [&](int32_t index) {
    if (eyeTargets[index] == nullptr) return;
    if (targets != nullptr) targets->ClearUp(eyeTargets[index]);
    eyeTargets[index] = nullptr;
  };
  release(fullResolution ? 1 : 0);
  uint32_t width = 0;
  uint32_t height = 0;
  GetRecommendedSize(&width, &height);
  if (width != eyeWidth || height != eyeHeight) {
    eyeWidth = width;
    eyeHeight = height;
    release(0);
    release(1);
  }
  updateDue = true;
}

// --- Seated play -----------------------------------------------------------------

MATRIX4* cXOpenVR::GetSeatedZeroPose(MATRIX4* out) {
  MatrixIdentity(out);
  if (standing == 0 && connection != nullptr && connection->system != nullptr) {
    *out = ConvertPoseMatrix(connection->system->GetRawZeroPoseToStandingAbsoluteTrackingPose());
  }
  return out;
}

void cXOpenVR::ResetSeatedPose() {
  if (standing != 0 || connection == nullptr || connection->system == nullptr) return;
  connection->system->ResetSeatedZeroPose();
  if (vrrt::IVRCompositor* compositor = Compositor(connection.get())) {
    compositor->SetTrackingSpace(vrrt::kSpaceSeated);
  }
}

}  // namespace zqv
