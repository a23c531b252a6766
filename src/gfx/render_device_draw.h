// The render device's side of the buffers' seam (`iDrawDevice`): its lock,
// render states, viewport and targets, the kernel window's current window,
// the shader manager's current shader and the camera. `cXD3D::Init`
// registers one with `SetDrawDevice`.
#pragma once

#include "gfx/draw_device.h"

namespace zqv {

class cXD3D;

class cXD3DDrawDevice : public iDrawDevice {
 public:
  explicit cXD3DDrawDevice(cXD3D* device) : m_device(device) {}

  cXCriticalSection& GetLock() override;
  cGLCalls& GL() override;
  void SetRenderState(int32_t state, int32_t value) override;
  void UnsetRenderState(int32_t state, int32_t value) override;
  void QueueRenderState(int32_t state, int32_t value) override;
  int32_t GetRenderState(int32_t state) override;
  void FlushRenderStates() override;
  int32_t GetGLVersion() override;
  bool UsesShaders() override;
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t GetBackBufferWidth() override;
  int32_t GetBackBufferHeight() override;
  bool IsOffscreenTargetCurrent() override;
  void RestoreOriginalRenderTarget() override;
  void RestorePreviousRenderTarget() override;
  bool GetStageTexture(int32_t stage, const void** texture, std::string* name) override;
  const void* GetCurrentWindow() override;
  cShader* GetCurrentShader() override;
  void PrepareShader(cShader* shader, uint32_t vertexFormat) override;
  void SetAutoUniforms(cShader* shader, int32_t eye, int32_t flag) override;
  std::string GetShaderName(cShader* shader) override;
  void SetCameraMatrix(int32_t type, const MATRIX4& matrix) override;
  void SetCameraEye(const VECTOR3& eye) override;
  // The VR device's eye (its override set while one is installed); false
  // without a device.
  bool GetStereoEye(int32_t eye, sStereoEye* out) override;
  // Through the device's hook: the object manager lives above this area.
  bool GetDrawnMesh(sDrawnMesh* out) override;

 private:
  cXD3D* m_device;
};

}  // namespace zqv
