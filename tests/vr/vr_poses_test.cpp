// The once-a-frame refresh of the poses and the tracked devices, without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "vr/openvr_device.h"
#include "vr_test_support.h"

using namespace zqv;
using namespace zqv::vrtest;
namespace vrrt = zqv::platform::vr;

namespace {

constexpr uint32_t kLeft = 1;
constexpr uint32_t kRight = 2;
constexpr uint32_t kStation = 3;

struct PoseRig : testing::Test {
  SimulatedRuntime runtime;
  DeviceRig rig;
  std::unique_ptr<cXOpenVR> vr = std::make_unique<cXOpenVR>();

  // The next frame's first read of the device list.
  const std::vector<sVRController*>& Frame() {
    vr->updateDue = true;
    return vr->GetDevices(false);
  }
  sVRController& Record(uint32_t index) { return vr->deviceRecords[index]; }
  vrrt::sSimulatedDevice& Sim(uint32_t index) { return runtime->devices[index]; }
  // A new packet with these masks and axes.
  void Packet(uint32_t index, uint64_t pressed, uint64_t touched,
              std::initializer_list<vrrt::sControllerAxis> axes = {}) {
    vrrt::sControllerState& state = Sim(index).state;
    ++state.packetNumber;
    state.pressed = pressed;
    state.touched = touched;
    int32_t k = 0;
    for (const vrrt::sControllerAxis& axis : axes) state.axes[k++] = axis;
  }
};

void ExpectNear(const VECTOR3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

TEST_F(PoseRig, TheWorldScaleAndOriginPlaceTrackedDevicesInTheGame) {
  Sim(kLeft).pose = vrrt::PoseAt(0.0f, 0.0f, -1.0f);
  const std::vector<sVRController*>& devices = Frame();
  ASSERT_EQ(devices.size(), 4u) << "head set, two hands, a base station";
  EXPECT_EQ(devices[0]->kind, 'H');
  EXPECT_EQ(devices[1], &Record(kLeft));
  ExpectNear(Record(kLeft).position, 0.0f, 0.0f, 0.01f, "1 m along -z at scale 100");
  EXPECT_EQ(Record(kLeft).kind, 'C');
  EXPECT_EQ(Record(kLeft).hand, 1);
  EXPECT_EQ(Record(kRight).hand, 2);
  EXPECT_EQ(Record(kLeft).deviceIndex, 1);
  // The model mirror turns the device's own z; its axes and rays follow.
  ExpectNear(Record(kLeft).forward, 0.0f, 0.0f, 1.0f, "forward");
  ExpectNear(Record(kLeft).pointer, 0.0f, -0.6f, 0.8f, "pointer");

  vr->worldScale = 50.0f;
  vr->trackingOrigin = {1.0f, 2.0f, 3.0f};
  Frame();
  ExpectNear(Record(kLeft).position, 1.0f, 2.0f, 3.02f, "scale 50 from the origin");
}

TEST_F(PoseRig, TheSeparationFactorBlendsTheMeasuredEyes) {
  struct Case {
    float factor;
    float leftX;
  };
  // The head at 1.7 m, the eyes 0.032 m either side, at scale 100.
  for (const Case& c : {Case{1.0f, -0.00032f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.00032f}}) {
    vr->separationFactor = c.factor;
    vr->updateDue = true;
    ExpectNear(vr->GetEyePosition(0), c.leftX, 0.017f, 0.0f, "left eye");
    ExpectNear(vr->GetEyePosition(1), -c.leftX, 0.017f, 0.0f, "right eye");
    ExpectNear(vr->GetCentreEyePosition(), 0.0f, 0.017f, 0.0f, "centre");
  }
  // The eye views see the measured eyes; the projections are the runtime's,
  // transposed, with the camera's planes times the scale.
  ExpectNear(EyePositionOfView(vr->eyeView[0]), -0.00032f, 0.017f, 0.0f, "left view");
  const vrrt::sMatrix44 p = runtime->GetProjectionMatrix(0, 1.0f, 100000.0f);
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(vr->projection[0].m[4 * r + c], p.m[c][r]) << r << c;
  }
}

TEST_F(PoseRig, ButtonEdgesFollowPacketsAndHoldBetweenThem) {
  Frame();
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger), 8 | 128) << "all masks zero";
  Packet(kLeft, kVRButtonTrigger, kVRButtonTrigger);
  Frame();
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger), 1 | 16);
  Frame();  // no new packet
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger), 2 | 32) << "held";
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger | kVRButtonGrip), 2 | 32) << "any bit of the mask";
  Packet(kLeft, 0, kVRButtonTrigger);
  Frame();
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger), 4 | 32);
  Packet(kLeft, 0, 0);
  Frame();
  EXPECT_EQ(Record(kLeft).GetButtonState(kVRButtonTrigger), 8 | 64);
}

TEST_F(PoseRig, PadsPushedPastHalfWayAreDirectionButtons) {
  Sim(kLeft).axisTypes[2] = vrrt::kAxisJoystick;
  struct Case {
    float x, y;
    bool press;
    uint64_t bits;
  };
  const uint64_t directions = 0x78;
  for (const Case& c : {Case{0.5f, -0.7f, false, 0x40}, Case{0.5f, -0.7f, true, 0x40}, Case{0.5f, 0.5f, true, 0},
                        Case{0.51f, 0.9f, false, 0x30}, Case{-0.6f, 0.0f, true, 0x08}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.press ? " pressed" : " touched"));
    Packet(kLeft, c.press ? kVRButtonTrackpad : 0, kVRButtonTrackpad, {{c.x, c.y}, {0.0f, 0.0f}, {0.0f, 0.0f}});
    Frame();
    EXPECT_EQ(Record(kLeft).touched & directions, c.bits);
    EXPECT_EQ(Record(kLeft).pressed & directions, c.press ? c.bits : 0u);
    ASSERT_EQ(Record(kLeft).axisSamples[sVRController::kAxisTrackpad].size(), 1u);
    EXPECT_EQ(Record(kLeft).axisSamples[sVRController::kAxisJoystick].size(), 1u);
    EXPECT_EQ(Record(kLeft).axisSamples[sVRController::kAxisTrigger].size(), 1u);
  }
  // The joystick counts too, with the trackpad's press and touch.
  Packet(kLeft, 0, kVRButtonTrackpad, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.8f}});
  Frame();
  EXPECT_EQ(Record(kLeft).touched & directions, 0x10u);
}

TEST_F(PoseRig, AHapticRequestSendsOnePulse) {
  Frame();
  Record(kRight).hapticRequest = 0.5f;
  Frame();
  ASSERT_EQ(runtime->haptics.size(), 1u);
  EXPECT_EQ(runtime->haptics[0].device, kRight);
  EXPECT_EQ(runtime->haptics[0].axis, 0u);
  EXPECT_EQ(runtime->haptics[0].microseconds, 1999);
  EXPECT_EQ(Record(kRight).hapticRequest, 0.0f);
  Frame();
  EXPECT_EQ(runtime->haptics.size(), 1u);
}

TEST_F(PoseRig, ABaseStationHasNoInputAndADisconnectedDeviceLeavesTheList) {
  Frame();
  sVRController& station = Record(kStation);
  EXPECT_EQ(station.kind, 'T');
  station.pressed = station.touched = 0xFF;  // whatever was there
  station.axisSamples[sVRController::kAxisTrackpad].push_back({1.0f, 1.0f});
  Frame();
  EXPECT_EQ(station.pressed, 0u);
  EXPECT_EQ(station.touched, 0u);
  EXPECT_EQ(station.GetButtonState(~0ull), 8 | 128);
  EXPECT_TRUE(station.axisSamples[sVRController::kAxisTrackpad].empty());
  ExpectNear(station.pointer, 0.0f, 0.0f, 0.0f, "no pointing ray");
  EXPECT_TRUE(station.renderModelName.empty()) << "only controllers keep their model's name";

  Packet(kRight, kVRButtonGrip, 0);
  Frame();
  const VECTOR3 kept = Record(kRight).position;
  Sim(kRight).connected = false;
  const std::vector<sVRController*>& devices = Frame();
  EXPECT_EQ(devices.size(), 3u);
  for (sVRController* device : devices) EXPECT_NE(device, &Record(kRight));
  EXPECT_FALSE(Record(kRight).connected);
  EXPECT_EQ(Record(kRight).pressed, kVRButtonGrip) << "the record keeps its last state";
  ExpectNear(Record(kRight).position, kept.x, kept.y, kept.z, "and its last pose");
  EXPECT_EQ(vr->FindDevice(kRight, 0), nullptr);
  EXPECT_EQ(vr->FindDevice(kLeft, 0), &Record(kLeft));
}

TEST_F(PoseRig, AControllersModelNameIsKeptAndReplacedWhenItChanges) {
  Frame();
  EXPECT_EQ(Record(kLeft).renderModelName, "sim_controller");
  Sim(kLeft).renderModelName = "other_controller";
  Frame();
  EXPECT_EQ(Record(kLeft).renderModelName, "other_controller");
}

TEST_F(PoseRig, PosesAreRefreshedOnceAFrameAndNeverUnderAnOverride) {
  vr->GetEyeMatrix(0);
  vr->GetEyeMatrix(1);
  vr->GetProjectionMatrix(0);
  vr->GetDevices(false);
  EXPECT_EQ(runtime->CountCalls("WaitGetPoses"), 1);
  EXPECT_TRUE(vr->submitReady);

  vr->updateDue = true;
  MATRIX4 identity;
  MatrixIdentity(&identity);
  vr->SetEyeOverride(identity, identity);
  vr->SetProjectionOverride(identity, identity);
  vr->GetEyeMatrix(0);
  vr->GetEyePosition(1);
  vr->GetProjectionMatrix(1);
  vr->GetCentreEyePosition();
  EXPECT_EQ(runtime->CountCalls("WaitGetPoses"), 1) << "the override set is read, nothing refreshed";
  vr->eyeOverrideActive = false;
  vr->projectionOverrideActive = false;
  vr->GetEyeMatrix(0);
  vr->GetEyeMatrix(0);
  EXPECT_EQ(runtime->CountCalls("WaitGetPoses"), 2);

  // Without VR rendering nothing is refreshed.
  rig.device->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  Frame();
  EXPECT_EQ(runtime->CountCalls("WaitGetPoses"), 2);
}

TEST_F(PoseRig, SeatedPlayWaitsInTheSeatedSpaceAndRecentres) {
  MATRIX4 pose;
  runtime->calls.clear();
  Frame();
  EXPECT_EQ(runtime->calls.front().name, "SetTrackingSpace");
  EXPECT_EQ(runtime->calls.front().value, 1) << "standing";
  vr->ResetSeatedPose();
  EXPECT_EQ(runtime->seatedResets, 0) << "standing play has nothing to recentre";
  EXPECT_EQ(vr->GetSeatedZeroPose(&pose)->m[13], 0.0f) << "identity while standing";

  vr->standing = 0;
  runtime->calls.clear();
  Frame();
  EXPECT_EQ(runtime->calls.front().value, 0) << "seated";
  runtime->calls.clear();
  vr->ResetSeatedPose();
  EXPECT_EQ(runtime->seatedResets, 1);
  ASSERT_EQ(runtime->calls.size(), 1u);
  EXPECT_EQ(runtime->calls[0].name, "SetTrackingSpace");
  EXPECT_EQ(runtime->calls[0].value, 0);
  EXPECT_EQ(vr->GetSeatedZeroPose(&pose)->m[13], 1.2f) << "the runtime's seated origin";

  // Without a connection: the identity, and no recentring.
  runtime->installed = false;
  cXOpenVR unconnected;
  unconnected.standing = 0;
  unconnected.ResetSeatedPose();
  EXPECT_EQ(runtime->seatedResets, 1);
  EXPECT_EQ(unconnected.GetSeatedZeroPose(&pose)->m[13], 0.0f);
  EXPECT_EQ(pose.m[0], 1.0f);
  unconnected.updateDue = true;
  EXPECT_TRUE(unconnected.GetDevices(false).empty());
}

// A runtime that answers string properties as the test says.
struct StringSystem : vrrt::cSimulatedVR {
  uint32_t length = 0;
  std::string text;
  uint32_t GetStringTrackedDeviceProperty(uint32_t, int32_t, char* buffer, uint32_t size) override {
    if (buffer != nullptr) std::memcpy(buffer, text.data(), std::min<size_t>(size, text.size()));
    return length;
  }
};

TEST(VRConversions, StringPropertiesAreReadToTheirZeroAndHugeOnesRefused) {
  StringSystem system;
  struct Case {
    uint32_t length;
    std::string text;
    std::string expected;
  };
  for (const Case& c : {Case{0, "x", ""}, Case{4, std::string("abc\0", 4), "abc"}, Case{4, "abcdef", "abc"},
                        Case{6, std::string("ab\0cd\0", 6), "ab"}, Case{0xFFFFFFFFu, "huge", ""}}) {
    system.length = c.length;
    system.text = c.text;
    EXPECT_EQ(ReadDeviceStringProperty(&system, 1, vrrt::kPropRenderModelName), c.expected) << c.length;
  }
  EXPECT_EQ(ReadDeviceStringProperty(nullptr, 1, 1003), "");
  EXPECT_EQ(ReadDeviceStringProperty(&system, -1, 1003), "");
}

TEST(VRConversions, APoseMatrixIsTransposedIntoARowVectorMatrix) {
  vrrt::sMatrix34 m;
  for (int32_t r = 0; r < 3; ++r) {
    for (int32_t c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c);
  }
  const MATRIX4 out = ConvertPoseMatrix(m);
  const float expected[16] = {0, 10, 20, 0, 1, 11, 21, 0, 2, 12, 22, 0, 3, 13, 23, 1};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], expected[i]) << i;
}

}  // namespace
