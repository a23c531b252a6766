#include "table/mirror_camera.h"

#include <cmath>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/vr_device.h"
#include "kernel/kernel.h"
#include "math/frustum.h"

namespace zqv {

namespace {

constexpr float kSkyAngle = -0.10471975803375244f;  // -6 degrees
constexpr float kSkyShiftY = -260.0f;
constexpr float kSkyShiftZ = 10.0f;

cXKernel* MirrorCameraKernel(cXKernel* kernel) { return kernel != nullptr ? kernel : GetKernel(); }

}  // namespace

sMirrorEye MirrorEyeMatrices(const MATRIX4& view, const MATRIX4& projection, const MATRIX4& mirror,
                             const VECTOR3& point, const VECTOR3& normal, bool flip, bool keepProjection) {
  sMirrorEye eye;
  eye.view = view;
  eye.projection = projection;
  eye.mirroredView = mirror * view;
  eye.mirroredProjection = projection;
  if (!keepProjection) {
    VECTOR4 plane;
    XPlaneTransform(&plane, point, normal, eye.mirroredView);
    XMatrixObliqueNearPlane(&eye.mirroredProjection, projection, plane, flip);
  }
  return eye;
}

MATRIX4 PlayfieldMirror(float height) {
  MATRIX4 scale{{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 shift{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2 * height, 0, 1}};
  return shift * scale;
}

MATRIX4 SkyTilt() {
  const float c = static_cast<float>(std::cos(static_cast<double>(kSkyAngle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(kSkyAngle)));
  const MATRIX4 rotation{{1, 0, 0, 0, 0, -c, -s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
  const MATRIX4 shift{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, kSkyShiftY, kSkyShiftZ, 1}};
  return shift * rotation;
}

iVRDevice* MirrorVRLayer(cXKernel* kernel) {
  cXD3D* device = MirrorCameraKernel(kernel)->m_d3d;
  if (device == nullptr || device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) == 0) return nullptr;
  return device->GetVRDevice();
}

cMirrorCulling::cMirrorCulling(cXKernel* kernel) : m_kernel(MirrorCameraKernel(kernel)) {
  if (cXD3D* device = m_kernel->m_d3d) {
    m_saved = device->GetRenderState(CXD3D_RS_CULLOVERRIDE);
    device->QueueRenderState(CXD3D_RS_CULLOVERRIDE, CXD3D_RS_CULLNONE);
  }
}

cMirrorCulling::~cMirrorCulling() {
  if (cXD3D* device = m_kernel->m_d3d) device->QueueRenderState(CXD3D_RS_CULLOVERRIDE, m_saved);
}

cMirrorCameraLevel::cMirrorCameraLevel(cXKernel* kernel) : m_kernel(MirrorCameraKernel(kernel)) {
  if (cManCamera* camera = m_kernel->m_manCamera) {
    camera->Push(cManCamera::PUSH_COPY, 1);
    m_pushed = true;
  }
}

cMirrorCameraLevel::~cMirrorCameraLevel() {
  if (m_pushed) m_kernel->m_manCamera->Pop();
  if (iVRDevice* vr = MirrorVRLayer(m_kernel)) {
    vr->eyeOverrideActive = 0;
    vr->projectionOverrideActive = 0;
  }
}

bool ApplyMirrorCamera(cXKernel* kernel, const MATRIX4& mirror, const VECTOR3& point, const VECTOR3& normal,
                       eMirrorProjection desktop, sMirrorEye eyes[2]) {
  cXKernel* k = MirrorCameraKernel(kernel);
  if (iVRDevice* vr = MirrorVRLayer(k)) {
    // Each mirror starts from the live eyes, not a previous mirror's.
    vr->eyeOverrideActive = 0;
    vr->projectionOverrideActive = 0;
    for (int32_t e = 0; e < 2; ++e) {
      eyes[e] = MirrorEyeMatrices(vr->GetEyeMatrix(e), vr->GetProjectionMatrix(e), mirror, point, normal, false, false);
      eyes[e].eyePosition = vr->GetEyePosition(e);
    }
    vr->SetEyeOverride(eyes[0].mirroredView, eyes[1].mirroredView);
    vr->SetProjectionOverride(eyes[0].mirroredProjection, eyes[1].mirroredProjection);
    return true;
  }
  cManCamera* camera = k->m_manCamera;
  if (camera == nullptr) return false;
  MATRIX4 view, projection;
  camera->GetMatrix(view.m, cManCamera::MATRIX_VIEW);
  camera->GetMatrix(projection.m, cManCamera::MATRIX_PROJECTION);
  eyes[0] = MirrorEyeMatrices(view, projection, mirror, point, normal, true, desktop == eMirrorProjection::kKeep);
  camera->SetMatrix(cManCamera::MATRIX_VIEW, eyes[0].mirroredView.m);
  if (desktop == eMirrorProjection::kOblique)
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, eyes[0].mirroredProjection.m);
  return true;
}

}  // namespace zqv
