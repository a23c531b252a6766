#include "gfx/render_device_draw.h"

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/vr_device.h"
#include "kernel/kernel.h"
#include "kernel/window.h"

namespace zqv {

namespace {

cXKernel* KernelOf(cXD3D* device) { return device->GetKernel() != nullptr ? device->GetKernel() : GetKernel(); }

}  // namespace

cXCriticalSection& cXD3DDrawDevice::GetLock() { return cXD3D::GetLock(); }

cGLCalls& cXD3DDrawDevice::GL() { return m_device->GL(); }

void cXD3DDrawDevice::SetRenderState(int32_t state, int32_t value) { m_device->SetRenderState(state, value); }

void cXD3DDrawDevice::UnsetRenderState(int32_t state, int32_t value) { m_device->UnsetRenderState(state, value); }

void cXD3DDrawDevice::QueueRenderState(int32_t state, int32_t value) {
  // Through the recording setter, so the table and GL never disagree.
  m_device->SetRenderState(state, value);
}

int32_t cXD3DDrawDevice::GetRenderState(int32_t state) { return m_device->GetRenderState(state); }

void cXD3DDrawDevice::FlushRenderStates() { m_device->FlushRenderStates(); }

int32_t cXD3DDrawDevice::GetGLVersion() { return m_device->GetGLVersion(); }

bool cXD3DDrawDevice::UsesShaders() { return m_device->UsesShaders() != 0; }

void cXD3DDrawDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_device->SetViewport(x, y, width, height);
}

// The device's size is that of the target bound last: in VR the stereo
// halves split the eye target, not the window.
int32_t cXD3DDrawDevice::GetBackBufferWidth() { return m_device->GetWidth(); }

int32_t cXD3DDrawDevice::GetBackBufferHeight() { return m_device->GetHeight(); }

bool cXD3DDrawDevice::IsOffscreenTargetCurrent() {
  return m_device->GetRenderTarget() != nullptr && m_device->GetRenderTarget() != m_device->GetOriginalRenderTarget();
}

void cXD3DDrawDevice::RestoreOriginalRenderTarget() { m_device->RestoreOriginalRenderTarget(); }

void cXD3DDrawDevice::RestorePreviousRenderTarget() { m_device->RestorePreviousRenderTarget(); }

bool cXD3DDrawDevice::GetStageTexture(int32_t stage, const void** texture, std::string* name) {
  iDeviceTexture* bound = m_device->GetTexture(stage);
  if (bound == nullptr) return false;
  if (texture != nullptr) *texture = bound;
  if (name != nullptr) {
    const auto* managed = dynamic_cast<const cTexture*>(bound);
    *name = managed != nullptr ? managed->GetName() : std::string();
  }
  return true;
}

const void* cXD3DDrawDevice::GetCurrentWindow() {
  cXWindow* windows = KernelOf(m_device)->m_window;
  return windows != nullptr ? windows->GetCurrentWindow() : nullptr;
}

cShader* cXD3DDrawDevice::GetCurrentShader() {
  cManShader* shaders = KernelOf(m_device)->m_manShader;
  return shaders != nullptr ? shaders->GetCurrent() : nullptr;
}

void cXD3DDrawDevice::PrepareShader(cShader* shader, uint32_t vertexFormat) {
  if (shader != nullptr) shader->prepare(vertexFormat);
}

void cXD3DDrawDevice::SetAutoUniforms(cShader* shader, int32_t eye, int32_t flag) {
  if (shader != nullptr) shader->setAutoUniforms(eye, flag != 0);
}

std::string cXD3DDrawDevice::GetShaderName(cShader* shader) {
  return shader != nullptr ? shader->getLogName() : std::string();
}

void cXD3DDrawDevice::SetCameraMatrix(int32_t type, const MATRIX4& matrix) {
  if (cManCamera* camera = KernelOf(m_device)->m_manCamera) camera->SetMatrix(type, matrix.m);
}

bool cXD3DDrawDevice::GetDrawnMesh(sDrawnMesh* out) {
  const sD3DHooks& hooks = m_device->Hooks();
  return hooks.drawnMesh != nullptr && out != nullptr && hooks.drawnMesh(KernelOf(m_device), out);
}

bool cXD3DDrawDevice::GetStereoEye(int32_t eye, sStereoEye* out) {
  iVRDevice* vr = m_device->GetVRDevice();
  if (vr == nullptr || out == nullptr) return false;
  out->view = vr->GetEyeMatrix(eye);
  out->projection = vr->GetProjectionMatrix(eye);
  out->position = vr->GetEyePosition(eye);
  return true;
}

void cXD3DDrawDevice::SetCameraEye(const VECTOR3& eye) {
  if (cManCamera* camera = KernelOf(m_device)->m_manCamera) camera->SetEye(eye);
}

}  // namespace zqv
