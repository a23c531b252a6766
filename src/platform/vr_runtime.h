// Our own layer over a VR runtime: the eight exported calls the VR device
// starts and stops the runtime with, its three interfaces (system,
// compositor, render models) as abstract classes, the records they pass, and
// the process-wide cache of the interface pointers.
//
// There is no vendor runtime on this system. The back end comes from
// ZQV_VR_RUNTIME (or SetRuntimeBackend): "none" (the default) has no runtime
// installed, so the game runs without VR; "simulated" is the headset of
// vr_simulated.h. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

namespace zqv::platform::vr {

// The runtime's matrices, column-vector convention: three rows of four with
// the translation in the fourth column, and a 4 x 4 projection.
struct sMatrix34 {
  float m[3][4];
};
struct sMatrix44 {
  float m[4][4];
};

inline constexpr uint32_t kMaxTrackedDevices = 64;
inline constexpr uint32_t kControllerAxes = 5;
// The string property that names a device's render model.
inline constexpr int32_t kPropRenderModelName = 1003;
// Axis k's type is the int32 property kPropAxisType0 + k.
inline constexpr int32_t kPropAxisType0 = 3002;
inline constexpr int32_t kApplicationScene = 1;

// Tracked-device classes.
enum eDeviceClass : int32_t {
  kClassInvalid = 0,
  kClassHeadset = 1,
  kClassController = 2,
  kClassTracker = 3,
  kClassTrackingReference = 4,
};
// Controller roles.
enum eControllerRole : int32_t { kRoleNone = 0, kRoleLeftHand = 1, kRoleRightHand = 2 };
// Axis types.
enum eAxisType : int32_t { kAxisNone = 0, kAxisTrackpad = 1, kAxisJoystick = 2, kAxisTrigger = 3 };
// Tracking spaces.
enum eTrackingSpace : int32_t { kSpaceSeated = 0, kSpaceStanding = 1 };
// Start-up errors the layer itself gives.
enum eInitError : int32_t {
  kInitNone = 0,
  kInitNoRuntime = 100,
  kInitInterfaceNotFound = 105,
  kInitNoHeadset = 108,
};
// Answers of the render-model loads.
enum eModelAnswer : int32_t { kModelReady = 0, kModelLoading = 100, kModelFailed = 300 };
// Component property bit: shown.
inline constexpr uint32_t kComponentVisible = 0x2;

struct sTrackedPose {
  sMatrix34 deviceToTracking;
  float velocity[3];
  float angularVelocity[3];
  bool poseValid;
  bool deviceConnected;
};

struct sControllerAxis {
  float x, y;
};

// 64 bytes, the size the device passes.
struct sControllerState {
  uint32_t packetNumber;
  uint64_t pressed;  // bit n: button n
  uint64_t touched;
  sControllerAxis axes[kControllerAxes];
};
static_assert(sizeof(sControllerState) == 64, "the controller state is 64 bytes");

struct sPoint2 {
  float x, y;
};

// Triangles in 0..1 across an eye's image, three corners each.
struct sHiddenAreaMesh {
  const sPoint2* vertices;
  uint32_t triangleCount;
};

// An eye image handed to the compositor.
enum eTextureType : int32_t { kTextureOpenGL = 1 };
enum eColourSpace : int32_t { kColourGamma = 1 };
struct sEyeTexture {
  uint64_t handle;  // the GL texture name
  int32_t type;
  int32_t colourSpace;
};
struct sTextureBounds {
  float uMin, vMin, uMax, vMax;
};

// Render models.
struct sRenderModelVertex {
  float position[3];
  float normal[3];
  float texCoord[2];
};
struct sRenderModel {
  const sRenderModelVertex* vertices;
  uint32_t vertexCount;
  const uint16_t* indices;  // three a triangle
  uint32_t triangleCount;
  int32_t diffuseTextureId;  // negative: none
};
struct sRenderModelTexture {
  uint16_t width;
  uint16_t height;
  const uint8_t* rgba;  // width x height x 4 bytes, first row first
};
struct sComponentState {
  sMatrix34 trackingToComponentRenderModel;
  sMatrix34 trackingToComponentLocal;
  uint32_t properties;
};
struct sControllerModeState {
  bool scrollWheelVisible;
};

class IVRSystem {
 public:
  virtual void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) = 0;
  virtual sMatrix44 GetProjectionMatrix(int32_t eye, float nearZ, float farZ) = 0;
  virtual sMatrix34 GetEyeToHeadTransform(int32_t eye) = 0;
  virtual void ResetSeatedZeroPose() = 0;
  virtual sMatrix34 GetRawZeroPoseToStandingAbsoluteTrackingPose() = 0;
  virtual int32_t GetTrackedDeviceClass(uint32_t device) = 0;
  virtual int32_t GetControllerRoleForTrackedDeviceIndex(uint32_t device) = 0;
  // The length with the terminating zero; with a null buffer (or one too
  // small) nothing is written and the length is still given.
  virtual uint32_t GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer, uint32_t size) = 0;
  virtual int32_t GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) = 0;
  // False (the state untouched) for a device without a state or a size
  // other than the record's.
  virtual bool GetControllerState(uint32_t device, sControllerState* state, uint32_t size) = 0;
  virtual void TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds) = 0;
  virtual sHiddenAreaMesh GetHiddenAreaMesh(int32_t eye, int32_t type) = 0;

 protected:
  ~IVRSystem() = default;
};

class IVRCompositor {
 public:
  virtual void SetTrackingSpace(int32_t space) = 0;
  // Blocks until the poses of the coming frame are known.
  virtual int32_t WaitGetPoses(sTrackedPose* poses, uint32_t count, sTrackedPose* gamePoses, uint32_t gameCount) = 0;
  // 0 on success, else an error code.
  virtual int32_t Submit(int32_t eye, const sEyeTexture* texture, const sTextureBounds* bounds, int32_t flags) = 0;
  virtual void PostPresentHandoff() = 0;
  virtual void FadeToColor(float seconds, float r, float g, float b, float a, bool background) = 0;
  virtual bool ShouldAppRenderWithLowResources() = 0;

 protected:
  ~IVRCompositor() = default;
};

class IVRRenderModels {
 public:
  // kModelReady with *model set, kModelLoading while it is being read, any
  // other answer a failure. The model stays the runtime's until freed.
  virtual int32_t LoadRenderModel_Async(const char* name, sRenderModel** model) = 0;
  virtual void FreeRenderModel(sRenderModel* model) = 0;
  virtual int32_t LoadTexture_Async(int32_t id, sRenderModelTexture** texture) = 0;
  virtual void FreeTexture(sRenderModelTexture* texture) = 0;
  virtual uint32_t GetComponentCount(const char* model) = 0;
  // Lengths with the terminating zero, as the string property.
  virtual uint32_t GetComponentName(const char* model, uint32_t component, char* buffer, uint32_t size) = 0;
  virtual uint32_t GetComponentRenderModelName(const char* model, const char* component, char* buffer,
                                               uint32_t size) = 0;
  // True when the runtime knows the component.
  virtual bool GetComponentState(const char* model, const char* component, const sControllerState* state,
                                 const sControllerModeState* mode, sComponentState* out) = 0;

 protected:
  ~IVRRenderModels() = default;
};

inline constexpr const char* kSystemVersion = "IVRSystem_021";
inline constexpr const char* kCompositorVersion = "IVRCompositor_024";
inline constexpr const char* kRenderModelsVersion = "IVRRenderModels_006";

// --- The exports ---
bool VR_IsRuntimeInstalled();
bool VR_IsHmdPresent();
// The init token; *error 0 on success.
uint32_t VR_InitInternal2(int32_t* error, int32_t applicationType, const char* startupInfo);
bool VR_IsInterfaceVersionValid(const char* version);
// The interface of that version (IVRSystem, IVRCompositor or
// IVRRenderModels), null with *error set when there is none.
void* VR_GetGenericInterface(const char* version, int32_t* error);
uint32_t VR_GetInitToken();
const char* VR_GetVRInitErrorAsEnglishDescription(int32_t error);
void VR_ShutdownInternal();

// --- The interface cache ---
// One process-wide record of the three pointers and the init token they
// belong to: every access first compares the runtime's token with it and
// empties the record when it changed; a missing pointer is asked for again.
IVRSystem* VRSystem();
IVRCompositor* VRCompositor();
IVRRenderModels* VRRenderModels();
void ClearInterfaceCache();

// --- The back end ---
// "none" or "simulated"; the first call reads ZQV_VR_RUNTIME.
const char* GetRuntimeBackend();
// Another name than the two is taken as "none".
void SetRuntimeBackend(const std::string& name);

}  // namespace zqv::platform::vr
