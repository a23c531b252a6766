// The simulated headset behind the runtime layer's "simulated" back end: a
// head set standing at 1.7 m, two hand controllers in front of it and a base
// station, with a recommended eye size, symmetric projections, the eyes
// 0.032 m either side of the head and a hidden-area mesh. Everything it is
// asked is recorded, and every answer can be changed: tests and the
// benchmark script it through Simulated().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vr_runtime.h"

namespace zqv::platform::vr {

// One tracked device as the simulated runtime reports it.
struct sSimulatedDevice {
  int32_t deviceClass = kClassInvalid;
  int32_t role = kRoleNone;
  bool connected = false;
  bool poseValid = true;
  sMatrix34 pose{};  // device to tracking
  std::string renderModelName;
  sControllerState state{};
  int32_t axisTypes[kControllerAxes] = {};
};

// One call the compositor received.
struct sCompositorCall {
  std::string name;       // "SetTrackingSpace", "WaitGetPoses", "Submit", "PostPresentHandoff", "FadeToColor"
  int32_t value = 0;      // the space, the eye, or the fade's background flag
  uint64_t texture = 0;   // Submit's texture
  float numbers[5] = {};  // Submit: the bounds; FadeToColor: seconds, r, g, b, a
};

// A render model of the simulated runtime: its geometry, its diffuse texture
// and its components (a component without a render model of its own is a
// reference point).
struct sSimulatedComponent {
  std::string name;
  std::string renderModel;
};
struct sSimulatedModel {
  std::vector<sRenderModelVertex> vertices;
  std::vector<uint16_t> indices;
  int32_t textureId = -1;
  std::vector<sSimulatedComponent> components;
  bool fails = false;        // the load answers a failure
  bool withoutData = false;  // ready, but without vertex and index data
};
struct sSimulatedTexture {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> rgba;  // empty: no pixel data
  bool fails = false;
};

struct sHapticPulse {
  uint32_t device;
  uint32_t axis;
  uint16_t microseconds;
};

class cSimulatedVR : public IVRSystem, public IVRCompositor, public IVRRenderModels {
 public:
  cSimulatedVR() { Reset(); }

  // Back to the scripted headset, stopped, with empty records.
  void Reset();

  // --- What the start-up finds ---
  bool installed = true;
  bool headsetPresent = true;
  bool throwOnQuery = false;  // the installed and head-set questions throw
  int32_t initError = kInitNone;
  bool systemInterface = true;  // false: the system version is not valid
  bool compositor = true;       // false: no compositor interface
  bool lowResources = false;

  // --- The headset ---
  uint32_t recommendedWidth = 640;
  uint32_t recommendedHeight = 720;
  float eyeOffset = 0.032f;         // metres either side of the head
  sMatrix34 seatedZeroPose{};       // where seated play has its origin
  std::vector<sPoint2> hiddenArea;  // both eyes; empty: no mesh
  sSimulatedDevice devices[kMaxTrackedDevices];
  std::deque<int32_t> submitCodes;  // each Submit answers the front one (0 when empty)
  // Called by every pose wait before the poses are read.
  std::function<void(cSimulatedVR&, uint32_t frame)> script;
  // The render models: "sim_controller" (components "body", "trigger",
  // "trackpad" and "status" with models of their own, "tip" a reference
  // point), its parts, and "sim_basestation" (no components); textures 1
  // (256 x 128, the controller's body and trackpad) and 2.
  std::map<std::string, sSimulatedModel> models;
  std::map<int32_t, sSimulatedTexture> textures;
  // "Loading" answers a model or texture gives before it is ready.
  int32_t loadingAnswers = 2;

  // --- What it was asked ---
  bool running = false;
  uint32_t token = 0;
  uint32_t frame = 0;
  int32_t seatedResets = 0;
  std::vector<sCompositorCall> calls;
  std::vector<sHapticPulse> haptics;
  std::vector<std::string> modelRequests;  // every LoadRenderModel_Async, by name
  std::vector<int32_t> textureRequests;    // every LoadTexture_Async, by id
  int32_t modelsHeld = 0;                  // handed out and not freed yet
  int32_t texturesHeld = 0;
  int32_t CountCalls(const std::string& name) const;

  // --- The exports of the back end ---
  bool IsRuntimeInstalled();
  bool IsHmdPresent();
  uint32_t Init(int32_t* error);
  bool IsInterfaceVersionValid(const char* version);
  void* GetGenericInterface(const char* version, int32_t* error);
  void Shutdown();

  // --- IVRSystem ---
  void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) override;
  sMatrix44 GetProjectionMatrix(int32_t eye, float nearZ, float farZ) override;
  sMatrix34 GetEyeToHeadTransform(int32_t eye) override;
  void ResetSeatedZeroPose() override;
  sMatrix34 GetRawZeroPoseToStandingAbsoluteTrackingPose() override;
  int32_t GetTrackedDeviceClass(uint32_t device) override;
  int32_t GetControllerRoleForTrackedDeviceIndex(uint32_t device) override;
  uint32_t GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer, uint32_t size) override;
  int32_t GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) override;
  bool GetControllerState(uint32_t device, sControllerState* state, uint32_t size) override;
  void TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds) override;
  sHiddenAreaMesh GetHiddenAreaMesh(int32_t eye, int32_t type) override;

  // --- IVRCompositor ---
  void SetTrackingSpace(int32_t space) override;
  int32_t WaitGetPoses(sTrackedPose* poses, uint32_t count, sTrackedPose* gamePoses, uint32_t gameCount) override;
  int32_t Submit(int32_t eye, const sEyeTexture* texture, const sTextureBounds* bounds, int32_t flags) override;
  void PostPresentHandoff() override;
  void FadeToColor(float seconds, float r, float g, float b, float a, bool background) override;
  bool ShouldAppRenderWithLowResources() override;

  // --- IVRRenderModels ---
  int32_t LoadRenderModel_Async(const char* name, sRenderModel** model) override;
  void FreeRenderModel(sRenderModel* model) override;
  int32_t LoadTexture_Async(int32_t id, sRenderModelTexture** texture) override;
  void FreeTexture(sRenderModelTexture* texture) override;
  uint32_t GetComponentCount(const char* model) override;
  uint32_t GetComponentName(const char* model, uint32_t component, char* buffer, uint32_t size) override;
  uint32_t GetComponentRenderModelName(const char* model, const char* component, char* buffer, uint32_t size) override;
  bool GetComponentState(const char* model, const char* component, const sControllerState* state,
                         const sControllerModeState* mode, sComponentState* out) override;

 private:
  const sSimulatedDevice* Device(uint32_t index) const;
  // The component of a model, null when the model or it is not known.
  const sSimulatedComponent* Component(const char* model, const char* component) const;

  // What was handed out, by name and id, and the loading answers left.
  std::map<std::string, std::unique_ptr<sRenderModel>> m_modelsOut;
  std::map<int32_t, std::unique_ptr<sRenderModelTexture>> m_texturesOut;
  std::map<std::string, int32_t> m_modelLoading;
  std::map<int32_t, int32_t> m_textureLoading;
};

// The process-wide simulated headset (one, as there is one runtime).
cSimulatedVR& Simulated();

// A pose with no rotation at (x, y, z) metres.
sMatrix34 PoseAt(float x, float y, float z);

}  // namespace zqv::platform::vr
