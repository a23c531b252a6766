// What the VR tests share: the simulated runtime for the test's length, the
// message boxes a piece of code shows, and the process kernel with a render
// device (never started: no GL) with VR rendering on and a camera.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "platform/vr_runtime.h"
#include "platform/vr_simulated.h"

namespace zqv::vrtest {

// The simulated headset as freshly scripted; "none" again afterwards.
struct SimulatedRuntime {
  SimulatedRuntime() {
    platform::vr::SetRuntimeBackend("simulated");
    platform::vr::Simulated().Reset();
    platform::ClearMessageBoxAnswer();
  }
  ~SimulatedRuntime() {
    platform::vr::Simulated().Reset();
    platform::vr::SetRuntimeBackend("none");
  }
  platform::vr::cSimulatedVR& operator*() const { return platform::vr::Simulated(); }
  platform::vr::cSimulatedVR* operator->() const { return &platform::vr::Simulated(); }
};

// The boxes shown while the capture lives, as "caption: text".
class BoxCapture {
 public:
  BoxCapture() { testing::internal::CaptureStderr(); }
  ~BoxCapture() { Take(); }
  std::vector<std::string> Take() {
    if (m_capturing) {
      std::istringstream lines(testing::internal::GetCapturedStderr());
      m_capturing = false;
      const std::string prefix = "[MessageBox] ";
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) m_boxes.push_back(line.substr(prefix.size()));
      }
    }
    return m_boxes;
  }

 private:
  bool m_capturing = true;
  std::vector<std::string> m_boxes;
};

// The process kernel with an unstarted render device in VR rendering and a
// camera whose near and far planes are 0.01 and 1000.
struct DeviceRig {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<cXD3D> device = std::make_unique<cXD3D>(kernel);
  std::unique_ptr<cManCamera> camera = std::make_unique<cManCamera>(kernel);

  DeviceRig() {
    kernel->m_d3d = device.get();
    kernel->m_manCamera = camera.get();
    camera->SetNearFar(0.01f, 1000.0f);
    device->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  }
  ~DeviceRig() {
    device->SetVRDevice(nullptr);
    kernel->m_manCamera = nullptr;
    kernel->m_d3d = nullptr;
  }
};

}  // namespace zqv::vrtest
