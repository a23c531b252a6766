// The once-a-frame refresh of the poses: the pose wait, the device records
// with their game-space poses, buttons, axes and pointing rays, the head view,
// the projections, the head-to-eye matrices and from them the eye views.
#include <algorithm>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "vr/openvr_device.h"

namespace zqv {

namespace vrrt = platform::vr;

namespace {

// Longer than any property a runtime gives: a longer answer is refused
// rather than allocated.
constexpr uint32_t kMaxPropertyLength = 32768;

const MATRIX4 kMirrorZ{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};

MATRIX4 Scaling(float s) {
  MATRIX4 m;
  MatrixScaling(&m, s, s, s);
  return m;
}

MATRIX4 Translation(const VECTOR3& v) {
  MATRIX4 m;
  MatrixTranslation(&m, v.x, v.y, v.z);
  return m;
}

MATRIX4 Inverse(const MATRIX4& m) {
  MATRIX4 out;
  MatrixInverse(&out, m);
  return out;
}

int32_t KindOfClass(int32_t deviceClass) {
  switch (deviceClass) {
    case vrrt::kClassInvalid: return 'I';
    case vrrt::kClassHeadset: return 'H';
    case vrrt::kClassController: return 'C';
    case vrrt::kClassTrackingReference: return 'T';
    default: return '?';
  }
}

VECTOR3 Row(const MATRIX4& m, int32_t row) { return {m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2]}; }

// Trackpad and joystick pushed past half way read as direction buttons:
// up 0x10, down 0x40, right 0x20, left 0x08, pressed or touched with the pad.
void AddDirectionButtons(sVRController* device) {
  const bool pressed = device->IsPressed(kVRButtonTrackpad);
  const bool touched = device->IsTouched(kVRButtonTrackpad);
  for (int32_t type : {sVRController::kAxisTrackpad, sVRController::kAxisJoystick}) {
    for (const VECTOR2& sample : device->axisSamples[type]) {
      uint64_t bits = 0;
      if (sample.y > 0.5f) {
        bits |= 1ull << 4;
      } else if (sample.y < -0.5f) {
        bits |= 1ull << 6;
      }
      if (sample.x > 0.5f) {
        bits |= 1ull << 5;
      } else if (sample.x < -0.5f) {
        bits |= 1ull << 3;
      }
      if (pressed) device->pressed |= bits;
      if (touched) device->touched |= bits;
    }
  }
}

void UpdateController(vrrt::IVRSystem* system, uint32_t index, sVRController* device) {
  vrrt::sControllerState state{};
  system->GetControllerState(index, &state, sizeof(state));
  if (device->hapticRequest > 0.0f) {
    // The integer part as a 16-bit count of microseconds; a request beyond
    // the longest pulse gives the longest.
    const double micros = std::min(static_cast<double>(device->hapticRequest * 3999.0f), 65535.0);
    const auto duration = static_cast<uint16_t>(micros);
    system->TriggerHapticPulse(index, 0, duration);
    device->hapticRequest = 0.0f;
  }
  device->previousPressed = device->pressed;
  device->previousTouched = device->touched;
  const int32_t role = system->GetControllerRoleForTrackedDeviceIndex(index);
  device->hand = role == vrrt::kRoleLeftHand ? 1 : role == vrrt::kRoleRightHand ? 2 : 0;
  if (state.packetNumber != device->packetNumber) {
    device->packetNumber = state.packetNumber;
    device->pressed = state.pressed;
    device->touched = state.touched;
    for (std::vector<VECTOR2>& samples : device->axisSamples) samples.clear();
    for (uint32_t axis = 0; axis < vrrt::kControllerAxes; ++axis) {
      const int32_t type =
          system->GetInt32TrackedDeviceProperty(index, vrrt::kPropAxisType0 + static_cast<int32_t>(axis));
      if (type < sVRController::kAxisTrackpad || type > sVRController::kAxisTrigger) continue;
      device->axisSamples[type].push_back({state.axes[axis].x, state.axes[axis].y});
    }
  }
  AddDirectionButtons(device);
  device->position = Row(device->pose, 3);
  device->forward = Row(device->pose, 2).Normalized();
  device->pointer = Row(device->pose, 1).Scale(-0.6f).Add(Row(device->pose, 2).Scale(0.8f)).Normalized();
}

void ClearInput(sVRController* device) {
  device->pressed = device->touched = 0;
  device->previousPressed = device->previousTouched = 0;
  for (std::vector<VECTOR2>& samples : device->axisSamples) samples.clear();
}

}  // namespace

MATRIX4 ConvertPoseMatrix(const vrrt::sMatrix34& m) {
  MATRIX4 out;
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[c][r];
    out.m[4 * r + 3] = 0.0f;
  }
  out.m[12] = m.m[0][3];
  out.m[13] = m.m[1][3];
  out.m[14] = m.m[2][3];
  out.m[15] = 1.0f;
  return out;
}

std::string ReadDeviceStringProperty(vrrt::IVRSystem* system, int32_t deviceIndex, int32_t property) {
  if (system == nullptr || deviceIndex < 0) return std::string();
  const auto index = static_cast<uint32_t>(deviceIndex);
  const uint32_t length = system->GetStringTrackedDeviceProperty(index, property, nullptr, 0);
  if (length == 0) return std::string();
  if (length > kMaxPropertyLength) {
    XLog(LOG_WARNING, "cXOpenVR", "Property %d of device %d is %u bytes long, refused", property, deviceIndex, length);
    return std::string();
  }
  std::vector<char> buffer(length, '\0');
  system->GetStringTrackedDeviceProperty(index, property, buffer.data(), length);
  buffer.back() = '\0';  // whatever the runtime wrote, the text ends inside the buffer
  return std::string(buffer.data());
}

std::string ReadDeviceStringProperty(int32_t deviceIndex, int32_t property) {
  return ReadDeviceStringProperty(vrrt::VRSystem(), deviceIndex, property);
}

MATRIX4 cXOpenVRConnection::GetProjection(int32_t eye, float nearZ, float farZ) {
  MATRIX4 out;
  MatrixIdentity(&out);
  if (system == nullptr) return out;
  const vrrt::sMatrix44 p = system->GetProjectionMatrix(eye, nearZ, farZ);
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) out.m[4 * r + c] = p.m[c][r];
  }
  return out;
}

void cXOpenVRConnection::UpdateDevices() {
  if (system == nullptr) return;
  cXOpenVR& vr = *owner;
  // The records are made once; the device list points into them.
  if (vr.deviceRecords.size() != static_cast<size_t>(cXBaseVR::kDeviceRecords)) {
    vr.deviceRecords.resize(cXBaseVR::kDeviceRecords);
  }
  for (vrrt::sTrackedPose& pose : m_poses) pose = vrrt::sTrackedPose{};
  // Without a compositor there is no pose wait, so no device is seen.
  if (vrrt::IVRCompositor* compositor = vrrt::VRCompositor()) {
    compositor->SetTrackingSpace(vr.standing == 1 ? vrrt::kSpaceStanding : vrrt::kSpaceSeated);
    compositor->WaitGetPoses(m_poses, vrrt::kMaxTrackedDevices, nullptr, 0);
  }

  const float s = vr.worldScale;
  const MATRIX4 toGame = kMirrorZ * Scaling(1.0f / s) * Translation(vr.trackingOrigin);
  vr.deviceList.clear();
  for (uint32_t i = 0; i < vrrt::kMaxTrackedDevices; ++i) {
    sVRController& device = vr.deviceRecords[i];
    const vrrt::sTrackedPose& pose = m_poses[i];
    device.connected = pose.poseValid && pose.deviceConnected;
    if (!device.connected) continue;
    const std::string modelName = ReadDeviceStringProperty(system, static_cast<int32_t>(i), vrrt::kPropRenderModelName);
    device.deviceIndex = static_cast<int8_t>(i);
    MATRIX4 tracking = ConvertPoseMatrix(pose.deviceToTracking);
    device.kind = KindOfClass(system->GetTrackedDeviceClass(i));
    // A controller's model is loaded, on this thread, when its name is new.
    if (device.kind == 'C' && device.renderModelName != modelName) {
      device.renderModelName = modelName;
      LoadDeviceModel(modelName);
    }
    if (i == 0) vr.headView = Inverse(tracking);
    device.pose = kMirrorZ * (tracking * toGame);
    if (device.kind == 'C') {
      UpdateController(system, i, &device);
    } else {
      ClearInput(&device);
    }
    vr.deviceList.push_back(&device);
  }

  cManCamera* camera = GetKernel()->m_manCamera;
  const float nearZ = camera != nullptr ? camera->GetNear() : 0.01f;
  const float farZ = camera != nullptr ? camera->GetFar() : 1000.0f;
  for (int32_t eye = 0; eye < 2; ++eye) {
    vr.projection[eye] = GetProjection(eye, nearZ * s, farZ * s);
    vr.headToEye[eye] = Inverse(ConvertPoseMatrix(system->GetEyeToHeadTransform(eye)));
  }
}

void cXOpenVR::Update() {
  if (!updateDue) return;
  updateDue = false;
  cXD3D* device = GetKernel()->m_d3d;
  if (device == nullptr || device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) == 0) return;
  if (connection != nullptr) connection->UpdateDevices();
  const MATRIX4 toTracking = Translation(trackingOrigin.Scale(-1.0f)) * Scaling(worldScale) * kMirrorZ;
  for (int32_t eye = 0; eye < 2; ++eye) eyeView[eye] = toTracking * headView * headToEye[eye];
  cXBaseVR::Update();
}

void ListInputDevices(iVRDevice* device, std::vector<sVRInputDevice>* out) {
  out->clear();
  auto* vr = dynamic_cast<cXBaseVR*>(device);
  if (vr == nullptr) return;
  for (sVRController* record : vr->GetDevices(false)) {
    sVRInputDevice input;
    input.valid = record->connected;
    input.classCode = record->kind;
    input.role = record->hand;
    input.buttons = record->pressed;
    for (const VECTOR2& v : record->axisSamples[sVRController::kAxisTrackpad]) input.first.push_back({v.x, v.y});
    for (const VECTOR2& v : record->axisSamples[sVRController::kAxisJoystick]) input.second.push_back({v.x, v.y});
    input.firstPress = input.secondPress = record->IsPressed(kVRButtonTrackpad) ? 1u : 0u;
    for (const VECTOR2& v : record->axisSamples[sVRController::kAxisTrigger]) input.triggers.push_back(v.x);
    input.hapticStrength = &record->hapticRequest;
    out->push_back(std::move(input));
  }
}

}  // namespace zqv
