// What the buffers and the draw buffer ask of the rest of the graphics core:
// the render device (its lock, render states, viewport and render targets),
// the current window, the shader and object managers, the camera and the VR
// device. `cDirectDrawDevice` is the plain implementation used until the
// render device registers its own with `SetDrawDevice`.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/locks.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cGLCalls;
class cShader;

// The mesh that the object manager records as being drawn (debug inspection).
struct sDrawnMesh {
  std::string name;
  const void* parent = nullptr;  // the mesh's object, null when it has none
  std::string parentName;
  int32_t order = 0;  // the mesh's z-order word
};

// One eye of the VR device.
struct sStereoEye {
  VECTOR3 position{0, 0, 0};
  MATRIX4 view{};
  MATRIX4 projection{};  // the device matrix
};

class iDrawDevice {
 public:
  // Render states the buffers use (numbers of the device's state table).
  static constexpr int32_t kStateViewport = 1;
  static constexpr int32_t kStateBlend = 10;
  static constexpr int32_t kStateCullNone = 11;
  static constexpr int32_t kStateCullCcw = 12;
  static constexpr int32_t kStateDepthWrite = 16;
  static constexpr int32_t kStateVertexAttrib = 23;  // set i: array i on; unset -1: all off
  static constexpr int32_t kStateDepthTest = 24;
  static constexpr int32_t kStateDepthFunc = 26;
  static constexpr int32_t kStateCustomViewport = 28;  // stereo drawing on
  static constexpr int32_t kStateStereoEye = 29;       // 0 first, 1 second, 2 both
  static constexpr int32_t kStateStereoCamera = 30;    // per-eye camera when both are drawn
  static constexpr int32_t kStateArrayBuffer = 36;
  static constexpr int32_t kStateElementBuffer = 37;
  static constexpr int32_t kStateVertexArray = 38;
  static constexpr int32_t kStateCount = 48;

  virtual ~iDrawDevice() = default;

  // Render device.
  virtual cXCriticalSection& GetLock() = 0;
  // The calls the buffers make to OpenGL: the render device's, so a
  // recording set sees the draws too.
  virtual cGLCalls& GL() = 0;
  virtual void SetRenderState(int32_t state, int32_t value) = 0;
  virtual void UnsetRenderState(int32_t state, int32_t value) = 0;
  virtual void QueueRenderState(int32_t state, int32_t value) = 0;
  virtual int32_t GetRenderState(int32_t state) = 0;
  virtual void FlushRenderStates() = 0;
  // The context version recorded at start-up: major x 100 + minor x 10.
  virtual int32_t GetGLVersion() = 0;
  virtual bool UsesShaders() = 0;
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual int32_t GetBackBufferWidth() = 0;
  virtual int32_t GetBackBufferHeight() = 0;
  // True when a render target other than the back buffer is current.
  virtual bool IsOffscreenTargetCurrent() = 0;
  virtual void RestoreOriginalRenderTarget() = 0;
  virtual void RestorePreviousRenderTarget() = 0;
  // The texture bound at a stage (0 to 7): false when none.
  virtual bool GetStageTexture(int32_t stage, const void** texture, std::string* name) = 0;

  // The window whose GL context is current; vertex arrays are kept per window.
  virtual const void* GetCurrentWindow() = 0;

  // Shader manager and shaders.
  virtual cShader* GetCurrentShader() = 0;
  virtual void PrepareShader(cShader* shader, uint32_t vertexFormat) = 0;
  virtual void SetAutoUniforms(cShader* shader, int32_t eye, int32_t flag) = 0;
  virtual std::string GetShaderName(cShader* shader) = 0;

  // Camera: type 1 view, 2 projection.
  virtual void SetCameraMatrix(int32_t type, const MATRIX4& matrix) = 0;
  virtual void SetCameraEye(const VECTOR3& eye) = 0;

  // VR device: false when there is none.
  virtual bool GetStereoEye(int32_t eye, sStereoEye* out) = 0;

  // Object manager: false when no mesh is recorded as being drawn.
  virtual bool GetDrawnMesh(sDrawnMesh* out) = 0;
};

// Applies the buffer-binding states straight to OpenGL and keeps the others
// in a table; no shader, camera, VR device or mesh. The current window is the
// kernel window component's current window.
class cDirectDrawDevice : public iDrawDevice {
 public:
  cXCriticalSection& GetLock() override { return m_lock; }
  cGLCalls& GL() override;
  void SetRenderState(int32_t state, int32_t value) override;
  void UnsetRenderState(int32_t state, int32_t value) override;
  void QueueRenderState(int32_t state, int32_t value) override { SetRenderState(state, value); }
  int32_t GetRenderState(int32_t state) override;
  void FlushRenderStates() override {}
  int32_t GetGLVersion() override;
  bool UsesShaders() override { return true; }
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t GetBackBufferWidth() override;
  int32_t GetBackBufferHeight() override;
  bool IsOffscreenTargetCurrent() override { return false; }
  void RestoreOriginalRenderTarget() override {}
  void RestorePreviousRenderTarget() override {}
  bool GetStageTexture(int32_t, const void**, std::string*) override { return false; }
  const void* GetCurrentWindow() override;
  cShader* GetCurrentShader() override { return nullptr; }
  void PrepareShader(cShader*, uint32_t) override {}
  void SetAutoUniforms(cShader*, int32_t, int32_t) override {}
  std::string GetShaderName(cShader*) override { return std::string(); }
  void SetCameraMatrix(int32_t, const MATRIX4&) override {}
  void SetCameraEye(const VECTOR3&) override {}
  bool GetStereoEye(int32_t, sStereoEye*) override { return false; }
  bool GetDrawnMesh(sDrawnMesh*) override { return false; }

 private:
  void Apply(int32_t state, int32_t value, bool set);

  cXCriticalSection m_lock{LOCK_RANK_DEVICE, "render device"};
  int32_t m_states[kStateCount] = {};
  int32_t m_glVersion = -1;  // read from the context on first use
};

// The device the buffers use: the registered one, else a process-wide
// cDirectDrawDevice. Register null to go back to that default.
iDrawDevice& GetDrawDevice();
void SetDrawDevice(iDrawDevice* device);

}  // namespace zqv
