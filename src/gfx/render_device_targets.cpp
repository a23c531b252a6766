// The render device's targets (cDeviceTargets) and the device's forwards to
// them.
#include <GL/glew.h>

#include "gfx/camera_manager.h"
#include "gfx/device_resources.h"
#include "gfx/gl_calls.h"
#include "gfx/internal/render_targets.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

// The window's framebuffer, used while no render-target manager hands the
// device its "_ORIGINAL_RT".
class cDeviceTargets::cBackBufferTarget : public iRenderTarget {
 public:
  void Bind(cXD3D* device) override {
    cXScopedLock guard(cXD3D::GetLock());
    device->GL().BindFramebuffer(GL_FRAMEBUFFER, 0);
    device->OnTargetBound(m_width, m_height);
  }
  void Unbind(cXD3D*) override {}
  bool IsFlipped() const override { return false; }
  void SetFramebuffer(uint32_t, uint32_t, int32_t width, int32_t height, int32_t, int32_t) override {
    m_width = width;
    m_height = height;
  }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
};

cDeviceTargets::cDeviceTargets(cXD3D& device) : m_device(device) {}

cDeviceTargets::~cDeviceTargets() = default;

int32_t cDeviceTargets::SetRenderTarget(iRenderTarget* target) {
  if (target == nullptr) return 0;
  if (target == m_currentTarget) return 1;
  m_previousTarget = m_currentTarget;
  if (m_previousTarget != nullptr) {
    m_previousTarget->Unbind(&m_device);
    m_currentTarget = nullptr;
  }
  m_device.FlushRenderStates();
  target->Bind(&m_device);
  m_currentTarget = target;

  cXKernel* kernel = m_device.GetKernel();
  cXDebug* debug = kernel != nullptr ? kernel->GetDebug() : nullptr;
  cManCamera* camera = m_device.Camera();
  // A draw call picked in the overlay is shown as it is.
  if (camera != nullptr && (debug == nullptr || debug->selectedDrawCall == -1)) {
    if (m_previousTarget != nullptr) {
      if (m_previousTarget->IsFlipped() != target->IsFlipped()) camera->FlipY(true);
    } else if (target->IsFlipped() && !m_device.CameraFlipped()) {
      camera->FlipY(true);
    }
  }
  return 1;
}

int32_t cDeviceTargets::RebindRenderTarget() {
  if (m_currentTarget != nullptr) m_currentTarget->Bind(&m_device);
  return 1;
}

void cDeviceTargets::ForgetBound() {
  m_currentTarget = nullptr;
  m_previousTarget = nullptr;
}

void cDeviceTargets::SetUpOriginalTarget(int32_t backWidth, int32_t backHeight) {
  m_originalTarget = nullptr;
  cXKernel* kernel = m_device.GetKernel();
  if (cManRenderTarget* targets = kernel != nullptr ? kernel->m_manRenderTarget : nullptr) {
    if (cRenderTarget* original = targets->Create("_ORIGINAL_RT", nullptr, nullptr, nullptr, nullptr)) {
      original->m_noDepthResolve = 1;
      m_originalTarget = original;
    }
  }
  // Without a render-target manager the device stands in for the window's
  // framebuffer itself.
  if (m_originalTarget == nullptr) {
    m_ownOriginalTarget = std::make_unique<cBackBufferTarget>();
    m_originalTarget = m_ownOriginalTarget.get();
  }
  m_originalTarget->SetFramebuffer(0, 0, backWidth, backHeight, 0, 0);
}

// The device forwards its target calls.
int32_t cXD3D::SetRenderTarget(iRenderTarget* target) { return m_targets->SetRenderTarget(target); }
int32_t cXD3D::RestoreOriginalRenderTarget() { return m_targets->RestoreOriginalRenderTarget(); }
int32_t cXD3D::RestorePreviousRenderTarget() { return m_targets->RestorePreviousRenderTarget(); }
int32_t cXD3D::RebindRenderTarget() { return m_targets->RebindRenderTarget(); }
iRenderTarget* cXD3D::GetOriginalRenderTarget() const { return m_targets->GetOriginalRenderTarget(); }
iRenderTarget* cXD3D::GetRenderTarget() const { return m_targets->GetRenderTarget(); }
iRenderTarget* cXD3D::GetPreviousRenderTarget() const { return m_targets->GetPreviousRenderTarget(); }

}  // namespace zqv
