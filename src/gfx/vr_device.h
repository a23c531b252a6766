// The VR device as the render device and the drawing code see it. The render
// device makes one when VR rendering is switched on (render state 28 is 1),
// through the factory the application registers; without a factory it makes
// a device that is never ready. A ready device begins each outermost frame's
// eye pass and submits the eyes at the frame end; the draw code, the table's
// mirror passes and the screens read its eye views, projections and eye
// positions.
#pragma once

#include <cstdint>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class iVRDevice {
 public:
  virtual ~iVRDevice() = default;

  // The runtime the device talks to ("none" without one).
  virtual const char* GetRuntimeName() const = 0;
  // True while the runtime's system interface is up; the render device
  // skips the eye pass and the submission otherwise.
  virtual bool IsReady() = 0;
  // Frame start: makes the eye target current and sets the camera up for
  // the eye of render state 29 (0 left, 1 right, 2 both).
  virtual void BeginEye() = 0;
  // Frame end: hands the eye images to the compositor and mirrors the left
  // eye in the window.
  virtual void Submit() = 0;
  // Makes the current head pose the seated zero pose (seated play only).
  virtual void ResetSeatedPose() = 0;

  // The eyes the scene is drawn with (0 left, 1 right). The first read of a
  // frame refreshes the poses. While an override flag is up its getters
  // return the override set and refresh nothing.
  virtual const MATRIX4& GetEyeMatrix(int32_t eye) = 0;
  virtual const MATRIX4& GetProjectionMatrix(int32_t eye) = 0;
  virtual const VECTOR3& GetEyePosition(int32_t eye) = 0;
  // A pass that draws with its own eyes (a mirror) reads the live sets,
  // installs its own here, draws, and clears the flags itself.
  virtual void SetEyeOverride(const MATRIX4& left, const MATRIX4& right) = 0;
  virtual void SetProjectionOverride(const MATRIX4& left, const MATRIX4& right) = 0;

  bool eyeOverrideActive = false;
  bool projectionOverrideActive = false;

  // How tracking space meets the game world; the screens that use VR set them.
  float separationFactor = 1.0f;             // 1 the measured eyes, 0 both at their midpoint, -1 swapped
  float worldScale = 1.0f;                   // tracking metres per game unit
  VECTOR3 trackingOrigin{0.0f, 0.0f, 0.0f};  // game-space position of the tracking origin
};

// The camera position of a view: the point it maps to the origin,
// -(t R^-1) with R the upper 3 x 3 and t the translation row.
VECTOR3 EyePositionOfView(const MATRIX4& view);

// The device without a runtime: never ready, so the render device never
// begins an eye pass or submits. Its live eyes are the identity until
// SetLiveEye writes them.
class cNullVRDevice : public iVRDevice {
 public:
  const char* GetRuntimeName() const override { return "none"; }
  bool IsReady() override { return false; }
  void BeginEye() override {}
  void Submit() override {}
  void ResetSeatedPose() override {}

  const MATRIX4& GetEyeMatrix(int32_t eye) override {
    return eyeOverrideActive ? m_overrideView[Eye(eye)] : m_view[Eye(eye)];
  }
  const MATRIX4& GetProjectionMatrix(int32_t eye) override {
    return projectionOverrideActive ? m_overrideProjection[Eye(eye)] : m_projection[Eye(eye)];
  }
  const VECTOR3& GetEyePosition(int32_t eye) override {
    return eyeOverrideActive ? m_overridePosition[Eye(eye)] : m_position[Eye(eye)];
  }
  void SetEyeOverride(const MATRIX4& left, const MATRIX4& right) override;
  void SetProjectionOverride(const MATRIX4& left, const MATRIX4& right) override;

  void SetLiveEye(int32_t eye, const MATRIX4& view, const MATRIX4& projection);

 private:
  static int32_t Eye(int32_t eye) { return eye == 1 ? 1 : 0; }

  static constexpr MATRIX4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 m_view[2]{kIdentity, kIdentity};
  MATRIX4 m_projection[2]{kIdentity, kIdentity};
  VECTOR3 m_position[2]{};
  MATRIX4 m_overrideView[2]{kIdentity, kIdentity};
  MATRIX4 m_overrideProjection[2]{kIdentity, kIdentity};
  VECTOR3 m_overridePosition[2]{};
};

}  // namespace zqv
