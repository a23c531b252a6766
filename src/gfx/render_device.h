// The render device component. Only what the start-up and the window layer
// call exists so far; the device itself comes with the graphics core.
#pragma once

class cXKernel;

class cXD3D {
 public:
  explicit cXD3D(cXKernel* kernel);
  ~cXD3D();
  cXD3D(const cXD3D&) = delete;
  cXD3D& operator=(const cXD3D&) = delete;

  // Starts the device on the current window's context.
  bool Init();
  // The window's size changed: the device adapts at its next frame.
  void RequestResize() { m_resizeRequested = true; }
  bool IsResizeRequested() const { return m_resizeRequested; }
  // Applies the queued render states before another window's context is made current.
  void FlushRenderStates() {}
  void SetDensityFactor(float factor) { m_densityFactor = factor; }
  float GetDensityFactor() const { return m_densityFactor; }
  cXKernel* GetKernel() const { return m_kernel; }

 private:
  cXKernel* m_kernel = nullptr;
  float m_densityFactor = 1.0f;
  bool m_resizeRequested = false;
};
