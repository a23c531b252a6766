// Stand-in for the VR runtime. The render device creates a VR device when VR
// rendering is switched on and drives it at the start and end of each frame;
// this build has no runtime, so the device it gets is never ready and the
// device skips every VR step.
#pragma once

#include <cstdint>
#include <memory>

#include "math/matrix.h"
#include "math/vector.h"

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
  // Makes the current seated pose the zero pose.
  virtual void Recenter() = 0;

  // Settings of the player's VR page. The eye drawing uses 0.5 + 0.5 x the
  // eye setting; the scale and the origin apply to every tracked pose.
  void SetEyeSetting(float value) { m_eyeSetting = value; }
  void SetWorldScale(float scale) { m_worldScale = scale; }
  void SetOrigin(const VECTOR3& position) { m_origin = position; }
  float GetEyeSetting() const { return m_eyeSetting; }
  float GetEyeFactor() const { return 0.5f + 0.5f * m_eyeSetting; }
  float GetWorldScale() const { return m_worldScale; }
  const VECTOR3& GetOrigin() const { return m_origin; }

  // The eye views and projections the scene is drawn with. A pass that draws
  // through its own eyes (a mirror) installs an override set and clears the
  // flags itself when it is done; while a flag is up its getter returns the
  // override. The live sets stay identity until a runtime writes them.
  const MATRIX4& GetEyeMatrix(int32_t eye) const {
    return eyeOverrideActive ? m_eyeOverride[Eye(eye)] : m_eye[Eye(eye)];
  }
  const MATRIX4& GetDeviceMatrix(int32_t eye) const {
    return deviceOverrideActive ? m_deviceOverride[Eye(eye)] : m_device[Eye(eye)];
  }
  const VECTOR3& GetEyePosition(int32_t eye) const {
    return eyeOverrideActive ? m_eyeOverridePosition[Eye(eye)] : m_eyePosition[Eye(eye)];
  }
  void SetEyeOverride(const MATRIX4& left, const MATRIX4& right);
  void SetDeviceOverride(const MATRIX4& left, const MATRIX4& right) {
    m_deviceOverride[0] = left;
    m_deviceOverride[1] = right;
    deviceOverrideActive = 1;
  }
  // The live set (a runtime's poses; tests).
  void SetLiveEye(int32_t eye, const MATRIX4& view, const MATRIX4& projection);

  uint8_t eyeOverrideActive = 0;
  uint8_t deviceOverrideActive = 0;

 private:
  static int32_t Eye(int32_t eye) { return eye == 1 ? 1 : 0; }

  static constexpr MATRIX4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 m_eye[2]{kIdentity, kIdentity};
  MATRIX4 m_device[2]{kIdentity, kIdentity};
  VECTOR3 m_eyePosition[2]{};
  MATRIX4 m_eyeOverride[2]{kIdentity, kIdentity};
  MATRIX4 m_deviceOverride[2]{kIdentity, kIdentity};
  VECTOR3 m_eyeOverridePosition[2]{};
  float m_eyeSetting = 1.0f;
  float m_worldScale = 100.0f;
  VECTOR3 m_origin{0.0f, 0.0f, 0.0f};
};

// The device of the runtime this build has.
std::unique_ptr<cXBaseVR> CreateDevice();

}  // namespace zqv::platform::vr
