// The render device's targets: the window's own one, the bound one and the
// one before it (the one-deep stack).
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/render_device.h"

namespace zqv {

class cDeviceTargets {
 public:
  explicit cDeviceTargets(cXD3D& device);
  ~cDeviceTargets();
  cDeviceTargets(const cDeviceTargets&) = delete;
  cDeviceTargets& operator=(const cDeviceTargets&) = delete;

  int32_t SetRenderTarget(iRenderTarget* target);
  int32_t RestoreOriginalRenderTarget() { return SetRenderTarget(m_originalTarget); }
  int32_t RestorePreviousRenderTarget() { return SetRenderTarget(m_previousTarget); }
  int32_t RebindRenderTarget();
  iRenderTarget* GetOriginalRenderTarget() const { return m_originalTarget; }
  iRenderTarget* GetRenderTarget() const { return m_currentTarget; }
  iRenderTarget* GetPreviousRenderTarget() const { return m_previousTarget; }

  // Start-up: no target taken as bound.
  void ForgetBound();
  // The window's own target at the back buffer's size: the target
  // manager's "_ORIGINAL_RT", else the window's framebuffer itself.
  void SetUpOriginalTarget(int32_t backWidth, int32_t backHeight);

 private:
  class cBackBufferTarget;

  cXD3D& m_device;
  iRenderTarget* m_originalTarget = nullptr;
  iRenderTarget* m_currentTarget = nullptr;
  iRenderTarget* m_previousTarget = nullptr;
  std::unique_ptr<iRenderTarget> m_ownOriginalTarget;
};

}  // namespace zqv
