// The render device's VR device and the factory that makes it.
#pragma once

#include <memory>

#include "gfx/render_device.h"

namespace zqv {

class cDeviceVR {
 public:
  explicit cDeviceVR(cXD3D& device);
  ~cDeviceVR();
  cDeviceVR(const cDeviceVR&) = delete;
  cDeviceVR& operator=(const cDeviceVR&) = delete;

  void CreateVRDevice();
  iVRDevice* GetVRDevice() const { return m_vr.get(); }
  void SetVRDevice(std::unique_ptr<iVRDevice> device);
  void SetVRDeviceFactory(cXD3D::VRDeviceFactory factory) { m_vrFactory = factory; }

 private:
  cXD3D& m_device;
  std::unique_ptr<iVRDevice> m_vr;
  cXD3D::VRDeviceFactory m_vrFactory = nullptr;
};

}  // namespace zqv
