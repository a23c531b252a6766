#include "gfx/screen_frame.h"

#include "gfx/render_device.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"

namespace zqv {

void RunBlankScreenFrame(cXKernel* kernel, const std::function<void()>& draw) {
  if (kernel == nullptr) return;
  if (cXControll* input = kernel->m_controll) {
    input->Update(0.0);
    input->UpdateScreenTransform();
  }
  cXD3D* device = kernel->m_d3d;
  if (device == nullptr || !device->IsStarted()) return;
  device->BeginScene();
  device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 1.0f);
  if (draw) draw();
  device->EndScene();
}

}  // namespace zqv
