#include "platform/vr_runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/vr_simulated.h"

using namespace zqv;
namespace vrrt = zqv::platform::vr;

namespace {

// The simulated headset as freshly scripted; "none" again afterwards.
struct SimulatedRuntime {
  SimulatedRuntime() {
    vrrt::SetRuntimeBackend("simulated");
    vrrt::Simulated().Reset();
  }
  ~SimulatedRuntime() {
    vrrt::Simulated().Reset();
    vrrt::SetRuntimeBackend("none");
  }
  vrrt::cSimulatedVR& operator*() const { return vrrt::Simulated(); }
  vrrt::cSimulatedVR* operator->() const { return &vrrt::Simulated(); }
};

TEST(VRRuntime, TheNoneBackendHasNoRuntime) {
  vrrt::SetRuntimeBackend("none");
  EXPECT_STREQ(vrrt::GetRuntimeBackend(), "none");
  EXPECT_FALSE(vrrt::VR_IsRuntimeInstalled());
  EXPECT_FALSE(vrrt::VR_IsHmdPresent());
  int32_t error = 0;
  EXPECT_EQ(vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr), 0u);
  EXPECT_EQ(error, vrrt::kInitNoRuntime);
  EXPECT_FALSE(vrrt::VR_IsInterfaceVersionValid(vrrt::kSystemVersion));
  EXPECT_EQ(vrrt::VR_GetGenericInterface(vrrt::kSystemVersion, &error), nullptr);
  EXPECT_EQ(vrrt::VRSystem(), nullptr);
  EXPECT_STREQ(vrrt::VR_GetVRInitErrorAsEnglishDescription(vrrt::kInitNoRuntime), "No VR runtime is installed");
  vrrt::SetRuntimeBackend("anything else");
  EXPECT_STREQ(vrrt::GetRuntimeBackend(), "none");
}

TEST(VRRuntime, TheInterfaceCacheFollowsTheInitToken) {
  SimulatedRuntime runtime;
  EXPECT_EQ(vrrt::VRSystem(), nullptr) << "nothing before the start";
  int32_t error = -1;
  const uint32_t first = vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(vrrt::VR_GetInitToken(), first);
  vrrt::IVRSystem* system = vrrt::VRSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system, static_cast<vrrt::IVRSystem*>(&*runtime));
  EXPECT_EQ(vrrt::VRCompositor(), static_cast<vrrt::IVRCompositor*>(&*runtime));
  EXPECT_EQ(vrrt::VRRenderModels(), static_cast<vrrt::IVRRenderModels*>(&*runtime));

  // A compositor that was missing is asked for again; a new start empties the cache.
  vrrt::VR_ShutdownInternal();
  runtime->compositor = false;
  vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr);
  EXPECT_NE(vrrt::VR_GetInitToken(), first);
  EXPECT_EQ(vrrt::VRCompositor(), nullptr);
  runtime->compositor = true;
  EXPECT_NE(vrrt::VRCompositor(), nullptr);
  vrrt::VR_ShutdownInternal();

  vrrt::SetRuntimeBackend("none");
  EXPECT_FALSE(vrrt::VR_IsRuntimeInstalled());
  EXPECT_EQ(vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr), 0u);
  EXPECT_NE(error, 0);
  EXPECT_EQ(vrrt::VRSystem(), nullptr);
}

TEST(VRRuntime, TheSimulatedHeadsetAnswersAsScripted) {
  SimulatedRuntime runtime;
  int32_t error = -1;
  vrrt::VR_InitInternal2(&error, vrrt::kApplicationScene, nullptr);
  vrrt::IVRSystem* system = vrrt::VRSystem();
  ASSERT_NE(system, nullptr);

  uint32_t width = 0, height = 0;
  system->GetRecommendedRenderTargetSize(&width, &height);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 720u);
  // Symmetric: the same projection for both eyes, centred.
  const vrrt::sMatrix44 left = system->GetProjectionMatrix(0, 0.1f, 100.0f);
  const vrrt::sMatrix44 right = system->GetProjectionMatrix(1, 0.1f, 100.0f);
  EXPECT_EQ(std::memcmp(&left, &right, sizeof(left)), 0);
  EXPECT_EQ(left.m[0][2], 0.0f);
  EXPECT_EQ(left.m[3][2], -1.0f);
  EXPECT_EQ(system->GetEyeToHeadTransform(0).m[0][3], -0.032f);
  EXPECT_EQ(system->GetEyeToHeadTransform(1).m[0][3], 0.032f);
  const vrrt::sHiddenAreaMesh mesh = system->GetHiddenAreaMesh(0, 0);
  EXPECT_GT(mesh.triangleCount, 0u);
  EXPECT_EQ(system->GetHiddenAreaMesh(0, 1).triangleCount, 0u) << "only the standard mask";

  struct Device {
    uint32_t index;
    int32_t deviceClass;
    int32_t role;
    float y;
  };
  for (const Device& d : {Device{0, vrrt::kClassHeadset, 0, 1.7f}, Device{1, vrrt::kClassController, 1, 1.3f},
                          Device{2, vrrt::kClassController, 2, 1.3f}, Device{3, vrrt::kClassTrackingReference, 0, 2.2f},
                          Device{4, vrrt::kClassInvalid, 0, 0.0f}}) {
    EXPECT_EQ(system->GetTrackedDeviceClass(d.index), d.deviceClass) << d.index;
    EXPECT_EQ(system->GetControllerRoleForTrackedDeviceIndex(d.index), d.role) << d.index;
    EXPECT_EQ(runtime->devices[d.index].pose.m[1][3], d.y) << d.index;
  }
  // String properties give their length with the zero, written only when it fits.
  char text[32] = "untouched";
  EXPECT_EQ(system->GetStringTrackedDeviceProperty(1, vrrt::kPropRenderModelName, nullptr, 0), 15u);
  EXPECT_EQ(system->GetStringTrackedDeviceProperty(1, vrrt::kPropRenderModelName, text, 4), 15u);
  EXPECT_STREQ(text, "untouched");
  system->GetStringTrackedDeviceProperty(1, vrrt::kPropRenderModelName, text, sizeof(text));
  EXPECT_STREQ(text, "sim_controller");
  EXPECT_EQ(system->GetInt32TrackedDeviceProperty(1, vrrt::kPropAxisType0), vrrt::kAxisTrackpad);
  EXPECT_EQ(system->GetInt32TrackedDeviceProperty(1, vrrt::kPropAxisType0 + 1), vrrt::kAxisTrigger);
  vrrt::sControllerState state{};
  EXPECT_TRUE(system->GetControllerState(1, &state, sizeof(state)));
  EXPECT_FALSE(system->GetControllerState(1, &state, 60)) << "another record size";
  EXPECT_FALSE(system->GetControllerState(3, &state, sizeof(state))) << "a base station has no state";

  // The compositor records what it is asked and answers the scripted codes.
  vrrt::IVRCompositor* compositor = vrrt::VRCompositor();
  runtime->submitCodes = {105};
  const vrrt::sEyeTexture texture{7, vrrt::kTextureOpenGL, vrrt::kColourGamma};
  const vrrt::sTextureBounds bounds{0.0f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(compositor->Submit(0, &texture, &bounds, 0), 105);
  EXPECT_EQ(compositor->Submit(1, &texture, &bounds, 0), 0);
  vrrt::sTrackedPose poses[vrrt::kMaxTrackedDevices];
  runtime->devices[2].connected = false;
  compositor->WaitGetPoses(poses, vrrt::kMaxTrackedDevices, nullptr, 0);
  EXPECT_TRUE(poses[1].poseValid && poses[1].deviceConnected);
  EXPECT_FALSE(poses[2].poseValid || poses[2].deviceConnected);
  ASSERT_EQ(runtime->calls.size(), 3u);
  EXPECT_EQ(runtime->calls[0].texture, 7u);
  EXPECT_EQ(runtime->calls[0].numbers[2], 0.5f);
  EXPECT_EQ(runtime->calls[2].name, "WaitGetPoses");
  vrrt::VR_ShutdownInternal();
  EXPECT_EQ(vrrt::VR_GetGenericInterface(vrrt::kSystemVersion, &error), nullptr) << "stopped";
  EXPECT_NE(error, 0);
}

}  // namespace
