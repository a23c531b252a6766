// The VR device of the render device: the eye views and projections a stereo
// frame is drawn with, the eye positions and the head orientation, the two
// eye render targets, the override sets of the passes that draw with their
// own eyes, and the records of the tracked devices. cXBaseVR does the
// runtime-free work (eye targets, eye positions, the camera of an eye);
// cXOpenVR (openvr_device.h) talks to the runtime.
//
// Matrices are row-vector MATRIX4s; eye 0 is the left eye, 1 the right one.
// Main thread only, inside the render device's frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/vr_device.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cObjectEntry;
class cRenderTarget;

// Button bits of the runtime used here.
inline constexpr uint64_t kVRButtonMenu = 1ull << 1;
inline constexpr uint64_t kVRButtonGrip = 1ull << 2;
inline constexpr uint64_t kVRButtonTrackpad = 1ull << 32;
inline constexpr uint64_t kVRButtonTrigger = 1ull << 33;

// What an eye target is cleared to (red, green, blue, alpha).
inline constexpr float kVRClearColour[4] = {0.15f, 0.15f, 0.18f, 0.0f};

// The state of one tracked device (head set, controller, base station).
struct sVRController {
  // Indexed by the runtime's axis type.
  enum { kAxisNone = 0, kAxisTrackpad = 1, kAxisJoystick = 2, kAxisTrigger = 3, kAxisTypes = 4 };

  MATRIX4 pose{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};  // game space: rows x, y, z axes, position
  bool connected = false;                                          // connected with a valid pose at the last update
  int8_t deviceIndex = -1;
  int32_t kind = '?';  // 'I' invalid, 'H' head set, 'C' controller, 'T' tracking reference, '?' other
  int32_t hand = 0;    // controllers: 1 left, 2 right, 0 none
  uint32_t packetNumber = 0;
  uint64_t pressed = 0;  // bit n: the runtime's button n
  uint64_t touched = 0;
  uint64_t previousPressed = 0;
  uint64_t previousTouched = 0;
  float hapticRequest = 0.0f;  // above 0: one pulse at the next update
  std::vector<VECTOR2> axisSamples[kAxisTypes];
  VECTOR3 position{0, 0, 0};
  VECTOR3 forward{0, 0, 0};
  VECTOR3 pointer{0, 0, 0};  // the pointing ray, device-local (0, -0.6, 0.8)
  std::string renderModelName;

  // Edge codes of the buttons in the mask: pressed 1 went down, 2 held,
  // 4 went up, 8 up; plus touched 16, 32, 64, 128 the same way.
  int32_t GetButtonState(uint64_t mask) const;
  bool IsPressed(uint64_t mask) const { return (pressed & mask) != 0; }
  bool IsTouched(uint64_t mask) const { return (touched & mask) != 0; }
  // Places a hand model at the pose and poses its parts from the buttons
  // and axes: trigger, status light, grippers, menu button, trackpad and
  // the ball on it.
  void PoseHandModel(cObjectEntry* handObject) const;
};

class cXBaseVR : public iVRDevice {
 public:
  static constexpr int32_t kDeviceRecords = 64;

  cXBaseVR();
  ~cXBaseVR() override;
  cXBaseVR(const cXBaseVR&) = delete;
  cXBaseVR& operator=(const cXBaseVR&) = delete;

  // The full-size target with the full-resolution flag, else the quarter-size one (may be null).
  virtual cRenderTarget* GetEyeTarget();
  // Clears the target and marks the runtime's hidden area in the stencil.
  virtual int32_t ClearWithHiddenArea(cRenderTarget* target) = 0;
  // Fades the compositor's view to the colour in the time; flag false fades the background as well.
  virtual void FadeToColor(float seconds, float r, float g, float b, float a, bool flag) = 0;
  // Derives the eye positions, their centre and the head orientation from
  // the eye views and sets the submit-ready flag; the runtime's device
  // refreshes the poses and the eye views first.
  virtual void Update();
  virtual void DrawDevice(sVRController* device) = 0;
  virtual void DrawDevices() = 0;
  void BeginEye() override;
  virtual MATRIX4* GetSeatedZeroPose(MATRIX4* out) = 0;

  // Creates the eye target of a mode on demand: 0 full size, 1 quarter size.
  void EnsureEyeTarget(int32_t mode);

  const VECTOR3& GetEyePosition(int32_t eye) override;
  const MATRIX4& GetEyeMatrix(int32_t eye) override;
  const MATRIX4& GetProjectionMatrix(int32_t eye) override;
  VECTOR3 GetCentreEyePosition();
  const QUATERNION& GetHeadOrientation();
  void SetEyeOverride(const MATRIX4& left, const MATRIX4& right) override;
  void SetProjectionOverride(const MATRIX4& left, const MATRIX4& right) override;

  // How tracking space meets the game world (the options' VR page): the
  // eye setting is the separation factor, the scale is tracking units per
  // game unit and the origin the game-space place of the tracking origin.
  void SetEyeSetting(float value) { separationFactor = value; }
  void SetWorldScale(float scale) { worldScale = scale; }
  void SetOrigin(const VECTOR3& position) { trackingOrigin = position; }

  // The first connected record of that device index; the second argument has no effect.
  sVRController* FindDevice(int32_t deviceIndex, int32_t second);
  // The connected devices of the last update, refreshed first unless skipUpdate.
  const std::vector<sVRController*>& GetDevices(bool skipUpdate);

  // --- The eyes ---
  MATRIX4 eyeView[2];          // world to eye, written by Update
  bool fullResolution = true;  // false: the quarter-size eye target
  int32_t sampleCount = 0;     // multisampling of the full-size target
  QUATERNION headOrientation{0, 0, 0, 1};
  VECTOR3 centreEyePosition{0, 0, 0};
  VECTOR3 eyePosition[2]{};
  MATRIX4 overrideEyeView[2];
  VECTOR3 overrideEyePosition[2]{};
  MATRIX4 overrideProjection[2];
  MATRIX4 headView;      // inverse of the head set's pose, tracking space
  MATRIX4 headToEye[2];  // inverse of each eye-to-head transform
  MATRIX4 projection[2];

  // --- The frame ---
  bool submitReady = false;  // set by Update, cleared by a submission
  bool updateDue = true;     // the poses are refreshed at most once a frame
  int32_t fadeCountdown = 0;
  int32_t standing = 1;                               // 0 seated play
  cRenderTarget* eyeTargets[2] = {nullptr, nullptr};  // full size, quarter size; the manager's
  uint32_t eyeWidth = 512;
  uint32_t eyeHeight = 512;

  // --- The tracked devices ---
  std::vector<sVRController> deviceRecords;  // one per device index once updated
  std::vector<sVRController*> deviceList;    // the connected ones, in index order
};

}  // namespace zqv
