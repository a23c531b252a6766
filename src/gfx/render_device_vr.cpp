// The render device's VR device (cDeviceVR) and the device's forwards to it.
#include "gfx/internal/device_vr.h"
#include "gfx/render_device.h"
#include "gfx/vr_device.h"

namespace zqv {

cDeviceVR::cDeviceVR(cXD3D& device) : m_device(device) {}

cDeviceVR::~cDeviceVR() = default;

void cDeviceVR::CreateVRDevice() {
  cXScopedLock guard(cXD3D::GetLock());
  if (m_vr != nullptr || m_device.m_states[CXD3D_RS_CUSTOMVIEWPORT] != 1) return;
  if (m_vrFactory != nullptr) m_vr = m_vrFactory(m_device.GetKernel());
  if (m_vr == nullptr) m_vr = std::make_unique<cNullVRDevice>();
}

void cDeviceVR::SetVRDevice(std::unique_ptr<iVRDevice> device) { m_vr = std::move(device); }

// The device forwards its VR calls.
void cXD3D::CreateVRDevice() { m_vrDevice->CreateVRDevice(); }
iVRDevice* cXD3D::GetVRDevice() const { return m_vrDevice->GetVRDevice(); }
void cXD3D::SetVRDevice(std::unique_ptr<iVRDevice> device) { m_vrDevice->SetVRDevice(std::move(device)); }
void cXD3D::SetVRDeviceFactory(VRDeviceFactory factory) { m_vrDevice->SetVRDeviceFactory(factory); }

}  // namespace zqv
