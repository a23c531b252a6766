// Starting the runtime: what a device finds, what it says when the runtime
// fails, and what a started one asks of the compositor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "vr/openvr_device.h"
#include "vr_test_support.h"

using namespace zqv;
using namespace zqv::vrtest;
namespace vrrt = zqv::platform::vr;

namespace {

TEST(VRStart, TheNoneRuntimeLeavesTheGameWithoutVRAndSilent) {
  vrrt::SetRuntimeBackend("none");
  BoxCapture boxes;
  cXOpenVR vr;
  EXPECT_STREQ(vr.GetRuntimeName(), "none");
  EXPECT_FALSE(vr.IsReady());
  EXPECT_EQ(vr.connection, nullptr);
  EXPECT_TRUE(vr.GetDevices(true).empty());
  EXPECT_TRUE(boxes.Take().empty());
}

TEST(VRStart, FailuresAreToldInABoxAndLeaveNoConnection) {
  struct Case {
    const char* what;
    void (*inject)(vrrt::cSimulatedVR&);
    std::vector<std::string> boxes;
    bool connected;
    bool ready;
  };
  const Case cases[] = {
      {"no runtime", [](vrrt::cSimulatedVR& s) { s.installed = false; }, {}, false, false},
      {"no head set", [](vrrt::cSimulatedVR& s) { s.headsetPresent = false; }, {}, false, false},
      {"an exception",
       [](vrrt::cSimulatedVR& s) { s.throwOnQuery = true; },
       {"VR_Init Failed: An exception occurred."},
       false,
       false},
      {"an init error",
       [](vrrt::cSimulatedVR& s) { s.initError = 126; },
       {"VR_Init Failed: Unable to init VR runtime: The VR runtime failed to start"},
       false,
       false},
      {"no system interface",
       [](vrrt::cSimulatedVR& s) { s.systemInterface = false; },
       {"VR_Init Failed: Unable to init VR runtime: The VR runtime does not offer the interface asked for"},
       false,
       false},
      {"no compositor",
       [](vrrt::cSimulatedVR& s) { s.compositor = false; },
       {"VR_Init Failed: Compositor initialization failed."},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedRuntime runtime;
    c.inject(*runtime);
    BoxCapture boxes;
    {
      cXOpenVR vr;
      EXPECT_EQ(vr.connection != nullptr, c.connected);
      EXPECT_EQ(vr.IsReady(), c.ready);
      EXPECT_EQ(boxes.Take(), c.boxes);
      EXPECT_EQ(runtime->CountCalls("FadeToColor"), 0) << "no fade without a compositor";
      if (c.connected) {
        EXPECT_EQ(vr.eyeWidth, 512u) << "the base's size without a compositor";
        EXPECT_EQ(vr.hiddenArea[0], nullptr);
      }
    }
    EXPECT_FALSE(runtime->running) << "a failed start or the device's end stops the runtime";
  }
}

TEST(VRStart, AStartedDeviceTakesTheRuntimesSizeMasksAndFadesInFromBlack) {
  for (bool low : {false, true}) {
    SimulatedRuntime runtime;
    runtime->lowResources = low;
    runtime->recommendedWidth = 1512;
    runtime->recommendedHeight = 1680;
    BoxCapture boxes;
    cXOpenVR vr;
    EXPECT_TRUE(boxes.Take().empty());
    ASSERT_TRUE(vr.IsReady());
    EXPECT_STREQ(vr.GetRuntimeName(), "simulated");
    EXPECT_EQ(vr.eyeWidth, 1512u);
    EXPECT_EQ(vr.eyeHeight, 1680u);
    EXPECT_EQ(vr.fullResolution, !low);
    EXPECT_EQ(vr.worldScale, 100.0f);
    EXPECT_EQ(vr.separationFactor, 1.0f);
    EXPECT_EQ(vr.standing, 1);
    EXPECT_EQ(vr.sampleCount, 0);
    EXPECT_EQ(vr.fadeCountdown, cXOpenVR::kFadeFrames);
    ASSERT_EQ(runtime->CountCalls("FadeToColor"), 1);
    const vrrt::sCompositorCall& fade = runtime->calls.back();
    EXPECT_EQ(fade.numbers[0], 0.2f);
    EXPECT_EQ(fade.numbers[4], 1.0f) << "opaque black";
    EXPECT_EQ(fade.value, 0) << "not the background";
    for (int32_t eye = 0; eye < 2; ++eye) {
      ASSERT_NE(vr.hiddenArea[eye], nullptr);
      EXPECT_EQ(vr.hiddenArea[eye]->GetFirstMesh()->GetName(), eye == 0 ? "leftHidden" : "rightHidden");
    }
  }
}

TEST(VRStart, AHiddenAreaBecomesAClipSpaceObjectWithoutCullingOrDepth) {
  const vrrt::sPoint2 corners[6] = {{0, 0}, {0.5f, 0}, {0, 0.25f}, {1, 1}, {0.75f, 1}, {1, 0.5f}};
  EXPECT_EQ(cXOpenVRConnection::CreateHiddenAreaObject("empty", {nullptr, 2}), nullptr);
  EXPECT_EQ(cXOpenVRConnection::CreateHiddenAreaObject("empty", {corners, 0}), nullptr);
  std::unique_ptr<cObjectEntry> object(cXOpenVRConnection::CreateHiddenAreaObject("mask", {corners, 2}));
  ASSERT_NE(object, nullptr);
  cMesh* mesh = object->GetFirstMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->Next, nullptr);
  EXPECT_EQ(mesh->GetName(), "mask");
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Culling), 0);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->ZWrite), 0);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->DepthTest), 0);
  auto* vertices = static_cast<GFXVertexBuffer*>(mesh->GetVertexBuffer()->Lock(1));
  ASSERT_NE(vertices, nullptr);
  const float expected[6][3] = {{-1, -1, 5}, {0, -1, 5}, {-1, -0.5f, 5}, {1, 1, 5}, {0.5f, 1, 5}, {1, 0, 5}};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(vertices[i].x, expected[i][0]) << i;
    EXPECT_EQ(vertices[i].y, expected[i][1]) << i;
    EXPECT_EQ(vertices[i].z, expected[i][2]) << i;
  }
  mesh->GetVertexBuffer()->Unlock();
}

TEST(VRStart, CompositorErrorsShowTheirTextAndSuccessIsSilent) {
  struct Case {
    int32_t code;
    const char* text;  // null: no box
  };
  const Case cases[] = {
      {0, nullptr},
      {101, nullptr},
      {110, nullptr},
      {-1, nullptr},
      {1, "VRCompositorError_RequestFailed"},
      {100, "VRCompositorError_IncompatibleVersion"},
      {102, "VRCompositorError_InvalidTexture (usually means bad arguments passed in)"},
      {103, "VRCompositorError_IsNotSceneApplication (make sure to call VR_Init with VRApplicaiton_Scene)"},
      {104,
       "VRCompositorError_TextureIsOnWrongDevice (application did not use proper AdapterIndex - see "
       "IVRSystem.GetDXGIOutputInfo)"},
      {105,
       "VRCompositorError_TextureUsesUnsupportedFormat (scene textures must be compatible with DXGI sharing rules - "
       "e.g. uncompressed, no mips, etc.)"},
      {106,
       "VRCompositorError_SharedTexturesNotSupported (application needs to call CreateDXGIFactory1 or later before "
       "creating DX device)"},
      {107, "VRCompositorError_IndexOutOfRange"},
      {108,
       "VRCompositorError_AlreadySubmitted (app has submitted two left textures or two right textures in a single "
       "frame - i.e. before calling WaitGetPoses again)"},
      {109, "VRCompositorError_InvalidBounds"},
  };
  for (const Case& c : cases) {
    BoxCapture boxes;
    ShowCompositorError(c.code);
    const std::vector<std::string> shown = boxes.Take();
    if (c.text == nullptr) {
      EXPECT_TRUE(shown.empty()) << c.code;
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{std::string("An exception occurred.: ") + c.text}) << c.code;
    }
  }
}

}  // namespace
