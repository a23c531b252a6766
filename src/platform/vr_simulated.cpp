#include "platform/vr_simulated.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zqv::platform::vr {

namespace {

// The head set at index 0, the hands at 1 and 2, a base station at 3.
constexpr uint32_t kHead = 0;
constexpr uint32_t kLeftHand = 1;
constexpr uint32_t kRightHand = 2;
constexpr uint32_t kStation = 3;
constexpr float kVerticalFov = 1.5707963f;  // 90 degrees

// The length with the zero; the text is written only when it fits.
uint32_t CopyOut(const std::string& text, char* buffer, uint32_t size) {
  const auto length = static_cast<uint32_t>(text.size() + 1);
  if (buffer != nullptr && size >= length) std::memcpy(buffer, text.c_str(), length);
  return length;
}

}  // namespace

sMatrix34 PoseAt(float x, float y, float z) {
  sMatrix34 m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

cSimulatedVR& Simulated() {
  static cSimulatedVR simulated;
  return simulated;
}

void cSimulatedVR::Reset() {
  installed = true;
  headsetPresent = true;
  throwOnQuery = false;
  initError = kInitNone;
  systemInterface = true;
  compositor = true;
  lowResources = false;
  recommendedWidth = 640;
  recommendedHeight = 720;
  eyeOffset = 0.032f;
  seatedZeroPose = PoseAt(0.0f, 1.2f, 0.0f);
  // A corner triangle in each corner of the eye's image.
  hiddenArea = {{0.0f, 0.0f}, {0.2f, 0.0f}, {0.0f, 0.2f}, {1.0f, 0.0f}, {1.0f, 0.2f}, {0.8f, 0.0f},
                {0.0f, 1.0f}, {0.0f, 0.8f}, {0.2f, 1.0f}, {1.0f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.8f}};
  for (sSimulatedDevice& device : devices) device = sSimulatedDevice();
  submitCodes.clear();
  script = nullptr;

  sSimulatedDevice& head = devices[kHead];
  head.deviceClass = kClassHeadset;
  head.connected = true;
  head.pose = PoseAt(0.0f, 1.7f, 0.0f);
  head.renderModelName = "sim_headset";
  const float hands[2][3] = {{-0.2f, 1.3f, -0.5f}, {0.2f, 1.3f, -0.5f}};
  for (uint32_t hand = 0; hand < 2; ++hand) {
    sSimulatedDevice& controller = devices[kLeftHand + hand];
    controller.deviceClass = kClassController;
    controller.role = hand == 0 ? kRoleLeftHand : kRoleRightHand;
    controller.connected = true;
    controller.pose = PoseAt(hands[hand][0], hands[hand][1], hands[hand][2]);
    controller.renderModelName = "sim_controller";
    controller.state.packetNumber = 1;
    controller.axisTypes[0] = kAxisTrackpad;
    controller.axisTypes[1] = kAxisTrigger;
  }
  sSimulatedDevice& station = devices[kStation];
  station.deviceClass = kClassTrackingReference;
  station.connected = true;
  station.pose = PoseAt(1.5f, 2.2f, -1.5f);
  station.renderModelName = "sim_basestation";

  running = false;
  frame = 0;
  seatedResets = 0;
  calls.clear();
  haptics.clear();
}

int32_t cSimulatedVR::CountCalls(const std::string& name) const {
  return static_cast<int32_t>(
      std::count_if(calls.begin(), calls.end(), [&](const sCompositorCall& call) { return call.name == name; }));
}

const sSimulatedDevice* cSimulatedVR::Device(uint32_t index) const {
  return index < kMaxTrackedDevices ? &devices[index] : nullptr;
}

// --- The exports -------------------------------------------------------------

bool cSimulatedVR::IsRuntimeInstalled() {
  if (throwOnQuery) throw std::runtime_error("simulated runtime fault");
  return installed;
}

bool cSimulatedVR::IsHmdPresent() {
  if (throwOnQuery) throw std::runtime_error("simulated runtime fault");
  return headsetPresent;
}

uint32_t cSimulatedVR::Init(int32_t* error) {
  *error = !installed ? kInitNoRuntime : !headsetPresent ? kInitNoHeadset : initError;
  if (*error != kInitNone) return 0;
  running = true;
  return ++token;
}

bool cSimulatedVR::IsInterfaceVersionValid(const char* version) {
  if (!running) return false;
  if (std::strcmp(version, kSystemVersion) == 0) return systemInterface;
  return std::strcmp(version, kCompositorVersion) == 0 || std::strcmp(version, kRenderModelsVersion) == 0;
}

void* cSimulatedVR::GetGenericInterface(const char* version, int32_t* error) {
  *error = kInitInterfaceNotFound;
  if (!running) return nullptr;
  void* found = nullptr;
  if (std::strcmp(version, kSystemVersion) == 0 && systemInterface) found = static_cast<IVRSystem*>(this);
  if (std::strcmp(version, kCompositorVersion) == 0 && compositor) found = static_cast<IVRCompositor*>(this);
  if (std::strcmp(version, kRenderModelsVersion) == 0) found = static_cast<IVRRenderModels*>(this);
  if (found != nullptr) *error = kInitNone;
  return found;
}

void cSimulatedVR::Shutdown() { running = false; }

// --- System ------------------------------------------------------------------

void cSimulatedVR::GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) {
  *width = recommendedWidth;
  *height = recommendedHeight;
}

sMatrix44 cSimulatedVR::GetProjectionMatrix(int32_t, float nearZ, float farZ) {
  // Right-handed, looking down -z, depth 0 at the near plane and 1 at the far one.
  const float f = 1.0f / std::tan(kVerticalFov * 0.5f);
  const float aspect = recommendedHeight != 0 ? static_cast<float>(recommendedWidth) / recommendedHeight : 1.0f;
  sMatrix44 p{};
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  p.m[2][2] = farZ / (nearZ - farZ);
  p.m[2][3] = nearZ * farZ / (nearZ - farZ);
  p.m[3][2] = -1.0f;
  return p;
}

sMatrix34 cSimulatedVR::GetEyeToHeadTransform(int32_t eye) {
  return PoseAt(eye == 0 ? -eyeOffset : eyeOffset, 0.0f, 0.0f);
}

void cSimulatedVR::ResetSeatedZeroPose() { ++seatedResets; }

sMatrix34 cSimulatedVR::GetRawZeroPoseToStandingAbsoluteTrackingPose() { return seatedZeroPose; }

int32_t cSimulatedVR::GetTrackedDeviceClass(uint32_t device) {
  const sSimulatedDevice* d = Device(device);
  return d != nullptr ? d->deviceClass : kClassInvalid;
}

int32_t cSimulatedVR::GetControllerRoleForTrackedDeviceIndex(uint32_t device) {
  const sSimulatedDevice* d = Device(device);
  return d != nullptr ? d->role : kRoleNone;
}

uint32_t cSimulatedVR::GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer, uint32_t size) {
  const sSimulatedDevice* d = Device(device);
  if (d == nullptr || property != kPropRenderModelName || d->renderModelName.empty()) return 0;
  return CopyOut(d->renderModelName, buffer, size);
}

int32_t cSimulatedVR::GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) {
  const sSimulatedDevice* d = Device(device);
  const int32_t axis = property - kPropAxisType0;
  if (d == nullptr || axis < 0 || axis >= static_cast<int32_t>(kControllerAxes)) return 0;
  return d->axisTypes[axis];
}

bool cSimulatedVR::GetControllerState(uint32_t device, sControllerState* state, uint32_t size) {
  const sSimulatedDevice* d = Device(device);
  if (d == nullptr || state == nullptr || size != sizeof(sControllerState) || d->deviceClass != kClassController) {
    return false;
  }
  *state = d->state;
  return true;
}

void cSimulatedVR::TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds) {
  haptics.push_back({device, axis, microseconds});
}

sHiddenAreaMesh cSimulatedVR::GetHiddenAreaMesh(int32_t, int32_t type) {
  if (type != 0 || hiddenArea.size() < 3) return {nullptr, 0};
  return {hiddenArea.data(), static_cast<uint32_t>(hiddenArea.size() / 3)};
}

// --- Compositor --------------------------------------------------------------

void cSimulatedVR::SetTrackingSpace(int32_t space) {
  sCompositorCall call;
  call.name = "SetTrackingSpace";
  call.value = space;
  calls.push_back(call);
}

int32_t cSimulatedVR::WaitGetPoses(sTrackedPose* poses, uint32_t count, sTrackedPose*, uint32_t) {
  sCompositorCall call;
  call.name = "WaitGetPoses";
  calls.push_back(call);
  if (script) script(*this, frame);
  ++frame;
  for (uint32_t i = 0; i < count && i < kMaxTrackedDevices; ++i) {
    const sSimulatedDevice& d = devices[i];
    poses[i] = sTrackedPose{};
    poses[i].deviceToTracking = d.pose;
    poses[i].deviceConnected = d.connected;
    poses[i].poseValid = d.connected && d.poseValid;
  }
  return 0;
}

int32_t cSimulatedVR::Submit(int32_t eye, const sEyeTexture* texture, const sTextureBounds* bounds, int32_t) {
  sCompositorCall call;
  call.name = "Submit";
  call.value = eye;
  if (texture != nullptr) call.texture = texture->handle;
  if (bounds != nullptr) {
    call.numbers[0] = bounds->uMin;
    call.numbers[1] = bounds->vMin;
    call.numbers[2] = bounds->uMax;
    call.numbers[3] = bounds->vMax;
  }
  calls.push_back(call);
  if (submitCodes.empty()) return 0;
  const int32_t code = submitCodes.front();
  submitCodes.pop_front();
  return code;
}

void cSimulatedVR::PostPresentHandoff() {
  sCompositorCall call;
  call.name = "PostPresentHandoff";
  calls.push_back(call);
}

void cSimulatedVR::FadeToColor(float seconds, float r, float g, float b, float a, bool background) {
  sCompositorCall call;
  call.name = "FadeToColor";
  call.value = background ? 1 : 0;
  call.numbers[0] = seconds;
  call.numbers[1] = r;
  call.numbers[2] = g;
  call.numbers[3] = b;
  call.numbers[4] = a;
  calls.push_back(call);
}

bool cSimulatedVR::ShouldAppRenderWithLowResources() { return lowResources; }

// --- Render models -----------------------------------------------------------

int32_t cSimulatedVR::LoadRenderModel_Async(const char*, sRenderModel** model) {
  if (model != nullptr) *model = nullptr;
  return kModelFailed;
}

void cSimulatedVR::FreeRenderModel(sRenderModel*) {}

int32_t cSimulatedVR::LoadTexture_Async(int32_t, sRenderModelTexture** texture) {
  if (texture != nullptr) *texture = nullptr;
  return kModelFailed;
}

void cSimulatedVR::FreeTexture(sRenderModelTexture*) {}

uint32_t cSimulatedVR::GetComponentCount(const char*) { return 0; }

uint32_t cSimulatedVR::GetComponentName(const char*, uint32_t, char*, uint32_t) { return 0; }

uint32_t cSimulatedVR::GetComponentRenderModelName(const char*, const char*, char*, uint32_t) { return 0; }

bool cSimulatedVR::GetComponentState(const char*, const char*, const sControllerState*, const sControllerModeState*,
                                     sComponentState*) {
  return false;
}

}  // namespace zqv::platform::vr
