#include "vr/base_vr.h"

#include <GL/glew.h>

#include <string>

#include "gfx/camera_manager.h"
#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

constexpr uint32_t kEyeTargetKind = TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_24_STENCIL_8;
constexpr float kTargetLookDistance = 20.0f;

int32_t Eye(int32_t eye) { return eye == 1 ? 1 : 0; }

// Eye targets take their numbers from one counter in the kernel, so a device
// made later never reuses the name of a target still waiting for its
// clean-up (adding a name that is registered replaces that target).
struct sEyeTargetNumbers : iKernelApplicationPart {
  int32_t next = 0;
};

std::string NextEyeTargetName(const char* prefix) {
  return prefix + std::to_string(GetKernel()->GetApplicationPart<sEyeTargetNumbers>().next++);
}

// Edge code of one mask: 1 went down, 2 held, 4 went up, 8 up, times unit.
int32_t EdgeCode(bool now, bool before, int32_t unit) {
  if (now) return before ? 2 * unit : unit;
  return before ? 4 * unit : 8 * unit;
}

}  // namespace

int32_t sVRController::GetButtonState(uint64_t mask) const {
  return EdgeCode((pressed & mask) != 0, (previousPressed & mask) != 0, 1) +
         EdgeCode((touched & mask) != 0, (previousTouched & mask) != 0, 16);
}

cXBaseVR::cXBaseVR() {
  for (MATRIX4* m : {&eyeView[0], &eyeView[1], &overrideEyeView[0], &overrideEyeView[1], &overrideProjection[0],
                     &overrideProjection[1], &headView, &headToEye[0], &headToEye[1], &projection[0], &projection[1]}) {
    MatrixIdentity(m);
  }
}

// The eye targets belong to the render-target manager.
cXBaseVR::~cXBaseVR() = default;

cRenderTarget* cXBaseVR::GetEyeTarget() { return eyeTargets[fullResolution ? 0 : 1]; }

void cXBaseVR::EnsureEyeTarget(int32_t mode) {
  cManRenderTarget* targets = GetKernel()->m_manRenderTarget;
  if (targets == nullptr) return;
  if (mode == 0) {
    if (eyeTargets[0] == nullptr) {
      eyeTargets[0] = targets->Add(NextEyeTargetName("VR_EYE "), static_cast<int32_t>(2 * eyeWidth),
                                   static_cast<int32_t>(eyeHeight), kEyeTargetKind);
      // The submission resolves it; it is drawn with the screen's orientation.
      eyeTargets[0]->m_resolveOnUnbind = 0;
      eyeTargets[0]->SetFlipped(false);
    }
    if (eyeTargets[0]->GetSamples() != sampleCount) {
      eyeTargets[0]->SetMultisample(sampleCount);
      eyeTargets[0]->SetFlipped(false);
    }
  } else if (mode == 1 && eyeTargets[1] == nullptr) {
    eyeTargets[1] = targets->Add(NextEyeTargetName("VR_EYE_LOW "), static_cast<int32_t>(2.0 * eyeWidth * 0.25),
                                 static_cast<int32_t>(eyeHeight * 0.25), kEyeTargetKind);
    eyeTargets[1]->SetFlipped(false);
  }
}

void cXBaseVR::Update() {
  const VECTOR3 p0 = EyePositionOfView(eyeView[0]);
  const VECTOR3 p1 = EyePositionOfView(eyeView[1]);
  const float k = separationFactor * 0.5f + 0.5f;
  eyePosition[0] = p1.Add(p0.Sub(p1).Scale(k));
  eyePosition[1] = p0.Add(p1.Sub(p0).Scale(k));
  centreEyePosition = eyePosition[0].Add(eyePosition[1]).Scale(0.5f);
  XQuaternionFromMatrix(&headOrientation, headView);
  submitReady = true;
}

void cXBaseVR::BeginEye() {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  if (device == nullptr || device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) == 0) return;
  const int32_t eye = device->GetRenderState(CXD3D_RS_STEREOEYE);
  EnsureEyeTarget(fullResolution ? 0 : 1);
  cRenderTarget* target = GetEyeTarget();
  if (target == nullptr) return;
  device->SetRenderTarget(target);
  // The live eyes as the last refresh left them, whatever override a pass
  // left installed; reading them here refreshes nothing, so a frame that
  // reads no matrix submits nothing.
  cManCamera* camera = kernel->m_manCamera;
  if (eye == 0 || eye == 1) {
    const int32_t half = static_cast<int32_t>(device->GetWidth() * 0.5);
    const int32_t height = device->GetHeight();
    device->SetViewport(half * eye, 0, half, height);
    device->GL().Scissor(half * eye, 0, half, height);
    device->GL().Enable(GL_SCISSOR_TEST);
    device->Clear(3, kVRClearColour[0], kVRClearColour[1], kVRClearColour[2], kVRClearColour[3]);
    device->GL().Disable(GL_SCISSOR_TEST);
    if (camera != nullptr) {
      camera->SetMatrix(cManCamera::MATRIX_VIEW, eyeView[eye].m);
      camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection[eye].m);
      camera->SetEye(eyePosition[eye]);
    }
    return;
  }
  device->Clear(3, kVRClearColour[0], kVRClearColour[1], kVRClearColour[2], kVRClearColour[3]);
  if (camera == nullptr) return;
  camera->SetMatrix(cManCamera::MATRIX_VIEW, eyeView[0].m);
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection[0].m);
  const VECTOR3 c = eyePosition[0].Add(eyePosition[1]).Scale(0.5f);
  MATRIX4 m;
  XMatrixFromQuaternion(&m, headOrientation.x, headOrientation.y, headOrientation.z, headOrientation.w, 0.0f, 0.0f,
                        0.0f, true);
  camera->SetEye(c);
  camera->SetTarget(
      {c.x - kTargetLookDistance * m.m[2], c.y - kTargetLookDistance * m.m[6], c.z + kTargetLookDistance * m.m[10]});
}

const VECTOR3& cXBaseVR::GetEyePosition(int32_t eye) {
  if (eyeOverrideActive) return overrideEyePosition[Eye(eye)];
  Update();
  return eyePosition[Eye(eye)];
}

const MATRIX4& cXBaseVR::GetEyeMatrix(int32_t eye) {
  if (eyeOverrideActive) return overrideEyeView[Eye(eye)];
  Update();
  return eyeView[Eye(eye)];
}

const MATRIX4& cXBaseVR::GetProjectionMatrix(int32_t eye) {
  if (projectionOverrideActive) return overrideProjection[Eye(eye)];
  Update();
  return projection[Eye(eye)];
}

VECTOR3 cXBaseVR::GetCentreEyePosition() {
  if (eyeOverrideActive) return overrideEyePosition[0].Add(overrideEyePosition[1]).Scale(0.5f);
  Update();
  return centreEyePosition;
}

const QUATERNION& cXBaseVR::GetHeadOrientation() {
  Update();
  return headOrientation;
}

void cXBaseVR::SetEyeOverride(const MATRIX4& left, const MATRIX4& right) {
  overrideEyeView[0] = left;
  overrideEyeView[1] = right;
  overrideEyePosition[0] = EyePositionOfView(left);
  overrideEyePosition[1] = EyePositionOfView(right);
  eyeOverrideActive = true;
}

void cXBaseVR::SetProjectionOverride(const MATRIX4& left, const MATRIX4& right) {
  overrideProjection[0] = left;
  overrideProjection[1] = right;
  projectionOverrideActive = true;
}

sVRController* cXBaseVR::FindDevice(int32_t deviceIndex, int32_t) {
  for (sVRController* device : deviceList) {
    if (device->connected && device->deviceIndex == deviceIndex) return device;
  }
  return nullptr;
}

const std::vector<sVRController*>& cXBaseVR::GetDevices(bool skipUpdate) {
  if (!skipUpdate) Update();
  return deviceList;
}

}  // namespace zqv
