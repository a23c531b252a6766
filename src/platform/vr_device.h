// Stand-in for the VR runtime. The render device creates a VR device when VR
// rendering is switched on and drives it at the start and end of each frame;
// this build has no runtime, so the device it gets is never ready and the
// device skips every VR step.
#pragma once

#include <cstdint>
#include <memory>

namespace zqv::platform::vr {

class cXBaseVR {
 public:
  virtual ~cXBaseVR() = default;
  // The runtime's name ("none" here).
  virtual const char* GetRuntimeName() const = 0;
  // True when the runtime's system interface is up.
  virtual bool IsReady() const = 0;
  // Frame start: eye selection 0 left, 1 right, 2 both.
  virtual void BeginFrame(int32_t eyeSelection) = 0;
  // Hands the rendered eye images to the compositor.
  virtual void Submit() = 0;
};

// The device of the runtime this build has.
std::unique_ptr<cXBaseVR> CreateDevice();

}  // namespace zqv::platform::vr
