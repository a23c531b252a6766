#include "platform/vr_simulated.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/services.h"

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

// A box of the given half sizes around centre, four corners a face, each
// face with its normal and the whole texture.
sSimulatedModel Box(float hx, float hy, float hz, float cx, float cy, float cz, int32_t textureId) {
  sSimulatedModel model;
  model.textureId = textureId;
  const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float half[3] = {hx, hy, hz};
  const float centre[3] = {cx, cy, cz};
  for (const auto& n : normals) {
    // Two axes across the face, ordered so that the corners turn about n.
    const int32_t axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
    const int32_t u = (axis + 1) % 3;
    const int32_t v = (axis + 2) % 3;
    const float sign = n[axis];
    const auto first = static_cast<uint16_t>(model.vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int32_t k = 0; k < 4; ++k) {
      sRenderModelVertex vertex{};
      vertex.position[axis] = centre[axis] + sign * half[axis];
      vertex.position[u] = centre[u] + corners[k][0] * sign * half[u];
      vertex.position[v] = centre[v] + corners[k][1] * half[v];
      for (int32_t c = 0; c < 3; ++c) vertex.normal[c] = n[c];
      vertex.texCoord[0] = uv[k][0];
      vertex.texCoord[1] = uv[k][1];
      model.vertices.push_back(vertex);
    }
    for (uint16_t index : {0, 1, 2, 0, 2, 3}) model.indices.push_back(static_cast<uint16_t>(first + index));
  }
  return model;
}

// A texture whose texel (x, y) reads (x, y, x + y, 255 - x), bytes wrapped.
sSimulatedTexture Pattern(uint16_t width, uint16_t height) {
  sSimulatedTexture texture;
  texture.width = width;
  texture.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      texture.rgba.insert(texture.rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                               static_cast<uint8_t>(x + y), static_cast<uint8_t>(255 - x)});
    }
  }
  return texture;
}

sMatrix34 RotationX(float angle) {
  sMatrix34 m = PoseAt(0.0f, 0.0f, 0.0f);
  m.m[1][1] = m.m[2][2] = std::cos(angle);
  m.m[1][2] = -std::sin(angle);
  m.m[2][1] = std::sin(angle);
  return m;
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

namespace {

struct sSimulatedHeadset : iServicePart {
  cSimulatedVR headset;
};

}  // namespace

cSimulatedVR& Simulated() { return Service<sSimulatedHeadset>().headset; }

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

  // A controller 4 cm wide and 14 cm long pointing along -z, its parts in metres.
  models.clear();
  models["sim_controller"].components = {{"body", "sim_controller_body"},
                                         {"trigger", "sim_controller_trigger"},
                                         {"trackpad", "sim_controller_trackpad"},
                                         {"status", "sim_controller_status"},
                                         {"tip", ""}};
  models["sim_controller_body"] = Box(0.02f, 0.015f, 0.07f, 0.0f, 0.0f, 0.0f, 1);
  models["sim_controller_trigger"] = Box(0.008f, 0.012f, 0.01f, 0.0f, -0.022f, -0.04f, -1);
  models["sim_controller_trackpad"] = Box(0.015f, 0.002f, 0.015f, 0.0f, 0.016f, -0.035f, 1);
  models["sim_controller_status"] = Box(0.004f, 0.002f, 0.004f, 0.0f, 0.016f, 0.0f, -1);
  models["sim_basestation"] = Box(0.04f, 0.04f, 0.03f, 0.0f, 0.0f, 0.0f, 2);
  textures.clear();
  textures[1] = Pattern(256, 128);
  textures[2] = Pattern(4, 4);
  loadingAnswers = 2;
  m_modelsOut.clear();
  m_texturesOut.clear();
  m_modelLoading.clear();
  m_textureLoading.clear();
  modelRequests.clear();
  textureRequests.clear();
  modelsHeld = 0;
  texturesHeld = 0;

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

const sSimulatedComponent* cSimulatedVR::Component(const char* model, const char* component) const {
  if (model == nullptr || component == nullptr) return nullptr;
  auto found = models.find(model);
  if (found == models.end()) return nullptr;
  for (const sSimulatedComponent& entry : found->second.components) {
    if (entry.name == component) return &entry;
  }
  return nullptr;
}

int32_t cSimulatedVR::LoadRenderModel_Async(const char* name, sRenderModel** model) {
  if (model == nullptr || name == nullptr) return kModelFailed;
  *model = nullptr;
  modelRequests.push_back(name);
  auto found = models.find(name);
  if (found == models.end() || found->second.fails) return kModelFailed;
  auto out = m_modelsOut.find(name);
  if (out == m_modelsOut.end()) {
    // Asked anew: a few loading answers first.
    auto loading = m_modelLoading.try_emplace(name, loadingAnswers).first;
    if (loading->second > 0) {
      --loading->second;
      return kModelLoading;
    }
    m_modelLoading.erase(loading);
    const sSimulatedModel& source = found->second;
    auto handed = std::make_unique<sRenderModel>();
    if (!source.withoutData) {
      handed->vertices = source.vertices.data();
      handed->vertexCount = static_cast<uint32_t>(source.vertices.size());
      handed->indices = source.indices.data();
      handed->triangleCount = static_cast<uint32_t>(source.indices.size() / 3);
    }
    handed->diffuseTextureId = source.textureId;
    out = m_modelsOut.emplace(name, std::move(handed)).first;
    ++modelsHeld;
  }
  *model = out->second.get();
  return kModelReady;
}

void cSimulatedVR::FreeRenderModel(sRenderModel* model) {
  for (auto it = m_modelsOut.begin(); it != m_modelsOut.end(); ++it) {
    if (it->second.get() != model) continue;
    m_modelsOut.erase(it);
    --modelsHeld;
    return;
  }
}

int32_t cSimulatedVR::LoadTexture_Async(int32_t id, sRenderModelTexture** texture) {
  if (texture == nullptr) return kModelFailed;
  *texture = nullptr;
  textureRequests.push_back(id);
  auto found = textures.find(id);
  if (found == textures.end() || found->second.fails) return kModelFailed;
  auto out = m_texturesOut.find(id);
  if (out == m_texturesOut.end()) {
    auto loading = m_textureLoading.try_emplace(id, loadingAnswers).first;
    if (loading->second > 0) {
      --loading->second;
      return kModelLoading;
    }
    m_textureLoading.erase(loading);
    const sSimulatedTexture& source = found->second;
    auto handed = std::make_unique<sRenderModelTexture>();
    handed->width = source.width;
    handed->height = source.height;
    handed->rgba = source.rgba.empty() ? nullptr : source.rgba.data();
    out = m_texturesOut.emplace(id, std::move(handed)).first;
    ++texturesHeld;
  }
  *texture = out->second.get();
  return kModelReady;
}

void cSimulatedVR::FreeTexture(sRenderModelTexture* texture) {
  for (auto it = m_texturesOut.begin(); it != m_texturesOut.end(); ++it) {
    if (it->second.get() != texture) continue;
    m_texturesOut.erase(it);
    --texturesHeld;
    return;
  }
}

uint32_t cSimulatedVR::GetComponentCount(const char* model) {
  auto found = model != nullptr ? models.find(model) : models.end();
  return found != models.end() ? static_cast<uint32_t>(found->second.components.size()) : 0;
}

uint32_t cSimulatedVR::GetComponentName(const char* model, uint32_t component, char* buffer, uint32_t size) {
  auto found = model != nullptr ? models.find(model) : models.end();
  if (found == models.end() || component >= found->second.components.size()) return 0;
  return CopyOut(found->second.components[component].name, buffer, size);
}

uint32_t cSimulatedVR::GetComponentRenderModelName(const char* model, const char* component, char* buffer,
                                                   uint32_t size) {
  const sSimulatedComponent* entry = Component(model, component);
  if (entry == nullptr || entry->renderModel.empty()) return 0;
  return CopyOut(entry->renderModel, buffer, size);
}

bool cSimulatedVR::GetComponentState(const char* model, const char* component, const sControllerState* state,
                                     const sControllerModeState*, sComponentState* out) {
  const sSimulatedComponent* entry = Component(model, component);
  if (entry == nullptr || out == nullptr) return false;
  const sControllerState none{};
  const sControllerState& s = state != nullptr ? *state : none;
  *out = sComponentState{};
  out->trackingToComponentRenderModel = PoseAt(0.0f, 0.0f, 0.0f);
  out->properties = kComponentVisible;
  // The trigger turns with its pull, the trackpad sinks while pressed, the
  // status light shows while the menu button is down.
  if (entry->name == "trigger") out->trackingToComponentRenderModel = RotationX(0.3f * s.axes[1].x);
  if (entry->name == "trackpad" && (s.pressed & (1ull << 32)) != 0) {
    out->trackingToComponentRenderModel.m[1][3] = -0.002f;
  }
  if (entry->name == "status" && (s.pressed & (1ull << 1)) == 0) out->properties = 0;
  out->trackingToComponentLocal = out->trackingToComponentRenderModel;
  return true;
}

}  // namespace zqv::platform::vr
