// Whole frames of the render device with the simulated headset: the eye
// targets, the submission of both eyes, the fades, the desktop mirror and
// the hidden-area clear. Run under xvfb-run.
#include "draw2d/draw2d_gl_support.h"
// GLEW first.
#include <memory>
#include <string>
#include <vector>

#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "model/device_hooks.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/procedural_mesh.h"
#include "vr/openvr_device.h"
#include "vr_test_support.h"

using namespace zqv;
using namespace zqv::test2d;
using namespace zqv::vrtest;
namespace vrrt = zqv::platform::vr;

namespace {

// The window's middle pixel and those a quarter from its top and bottom as
// the frame end leaves them, read just before the swap (where the debug
// overlay would draw).
std::vector<uint8_t> g_windowPixel;
std::vector<uint8_t> g_windowTop;
std::vector<uint8_t> g_windowBottom;
std::vector<uint8_t> g_window;  // every pixel, rows from the top

struct VRFrames : Draw2DGL {
  SimulatedRuntime runtime;
  std::unique_ptr<cManObject> objects;

  void SetUp() override {
    Draw2DGL::SetUp();
    objects = std::make_unique<cManObject>();
    kernel->m_manObject = objects.get();
    InstallObjectDeviceHooks(device.get());
    device->SetVRDeviceFactory(&CreateOpenVRDevice);
    device->Hooks().drawDebugOverlay = [](cXKernel*) {
      g_windowPixel = Pixel(kWidth / 2, kHeight / 2);
      g_windowTop = Pixel(kWidth / 2, kHeight / 4);
      g_windowBottom = Pixel(kWidth / 2, kHeight * 3 / 4);
      g_window = Pixels();
    };
  }
  void TearDown() override {
    device->SetVRDevice(nullptr);
    kernel->m_manObject = nullptr;
    objects.reset();
    Draw2DGL::TearDown();
  }
  cXOpenVR* VR() const { return dynamic_cast<cXOpenVR*>(device->GetVRDevice()); }
  // One frame; read: the frame reads an eye matrix as the scene would.
  void Frame(bool read = true) {
    device->BeginScene(0);
    if (read && VR() != nullptr) VR()->GetEyeMatrix(0);
    device->EndScene();
  }
  int32_t Calls(const char* name) const { return runtime->CountCalls(name); }
  static std::vector<uint8_t> ClearColour() { return RGBA(38, 38, 46, 0); }
};

#define REQUIRE_VR_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(VRFrames, BothEyesAreSubmittedFromOneDoubleWidthTarget) {
  REQUIRE_VR_CONTEXT();
  Frame();
  EXPECT_EQ(device->GetVRDevice(), nullptr) << "no device while VR rendering is off";

  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  ASSERT_TRUE(vr->IsReady());
  cRenderTarget* target = vr->eyeTargets[0];
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetName().rfind("VR_EYE ", 0), 0u) << target->GetName();
  EXPECT_EQ(target->GetWidth(), 1280);
  EXPECT_EQ(target->GetHeight(), 720);
  EXPECT_FALSE(target->IsFlipped());
  EXPECT_EQ(target->m_resolveOnUnbind, 0);

  std::vector<vrrt::sCompositorCall> submits;
  for (const vrrt::sCompositorCall& call : runtime->calls) {
    if (call.name == "Submit") submits.push_back(call);
  }
  ASSERT_EQ(submits.size(), 2u);
  const float bounds[2][4] = {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}};
  for (int32_t eye = 0; eye < 2; ++eye) {
    EXPECT_EQ(submits[eye].value, eye);
    EXPECT_EQ(submits[eye].texture, target->GetColorTexture()->GetTextureGL()->GetHandle());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(submits[eye].numbers[i], bounds[eye][i]) << eye << " " << i;
  }
  EXPECT_EQ(runtime->calls.back().name, "PostPresentHandoff");
  EXPECT_EQ(Calls("WaitGetPoses"), 1);
  EXPECT_EQ(device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT), 1) << "VR rendering goes on";
  EXPECT_EQ(device->GetRenderTarget(), device->GetOriginalRenderTarget());
  EXPECT_FALSE(vr->submitReady);
  EXPECT_TRUE(vr->updateDue);
}

TEST_F(VRFrames, AFrameThatReadsNoMatrixSubmitsNothingButHandsOffFadesAndMirrors) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame(false);
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  EXPECT_EQ(Calls("Submit"), 0);
  EXPECT_EQ(Calls("WaitGetPoses"), 0);
  EXPECT_EQ(Calls("PostPresentHandoff"), 1);
  EXPECT_EQ(vr->fadeCountdown, cXOpenVR::kFadeFrames - 1);
  EXPECT_EQ(g_windowPixel, ClearColour()) << "the mirror shows the cleared eye";
}

TEST_F(VRFrames, TheFadeBackComesWithThe120thSubmissionAfterTheLastFade) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  EXPECT_EQ(Calls("FadeToColor"), 1) << "the start's fade to black";
  for (int32_t i = 2; i <= 30; ++i) Frame();
  vr->FadeToColor(0.2f, 0.0f, 0.0f, 0.0f, 1.0f, true);
  vr->FadeToColor(0.2f, 0.0f, 0.0f, 0.0f, 1.0f, true);  // the countdown starts again
  EXPECT_EQ(Calls("FadeToColor"), 3);
  for (int32_t submitted = 1; submitted <= 119; ++submitted) Frame(submitted % 2 == 0);
  EXPECT_EQ(Calls("FadeToColor"), 3);
  EXPECT_EQ(vr->fadeCountdown, 1);
  Frame();
  ASSERT_EQ(Calls("FadeToColor"), 4);
  const vrrt::sCompositorCall* fade = nullptr;
  for (const vrrt::sCompositorCall& call : runtime->calls) {
    if (call.name == "FadeToColor") fade = &call;
  }
  EXPECT_EQ(fade->numbers[0], 0.3f);
  EXPECT_EQ(fade->numbers[4], 0.0f) << "transparent";
  EXPECT_EQ(fade->value, 0);
  EXPECT_EQ(vr->fadeCountdown, 0);
  Frame();
  EXPECT_EQ(Calls("FadeToColor"), 4);
}

TEST_F(VRFrames, ANewRecommendedSizeReleasesBothTargetsAndTheNextFrameMakesThem) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  const std::string first = vr->eyeTargets[0]->GetName();
  runtime->recommendedWidth = 400;
  runtime->recommendedHeight = 300;
  Frame();
  EXPECT_EQ(vr->eyeTargets[0], nullptr);
  EXPECT_EQ(vr->eyeTargets[1], nullptr);
  EXPECT_EQ(vr->eyeWidth, 400u);
  device->BeginScene(0);
  ASSERT_NE(vr->eyeTargets[0], nullptr);
  EXPECT_EQ(vr->eyeTargets[0]->GetWidth(), 800);
  EXPECT_EQ(vr->eyeTargets[0]->GetHeight(), 300);
  EXPECT_NE(vr->eyeTargets[0]->GetName(), first);
  EXPECT_EQ(device->GetRenderTarget(), vr->eyeTargets[0]);
  device->EndScene();
}

TEST_F(VRFrames, TheQuarterSizeTargetTakesTheNextNumberAndTheFullOneGoes) {
  REQUIRE_VR_CONTEXT();
  runtime->recommendedWidth = 1512;
  runtime->recommendedHeight = 1680;
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  const std::string full = vr->eyeTargets[0]->GetName();
  ASSERT_EQ(full.rfind("VR_EYE ", 0), 0u);
  const int32_t number = std::stoi(full.substr(7));

  vr->fullResolution = false;
  device->BeginScene(0);
  cRenderTarget* low = vr->eyeTargets[1];
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->GetName(), "VR_EYE_LOW " + std::to_string(number + 1));
  EXPECT_EQ(low->GetWidth(), 756);
  EXPECT_EQ(low->GetHeight(), 420);
  EXPECT_EQ(device->GetRenderTarget(), low);
  EXPECT_NE(vr->eyeTargets[0], nullptr) << "kept until the submission";
  VR()->GetEyeMatrix(0);
  device->EndScene();
  EXPECT_EQ(vr->eyeTargets[0], nullptr);
  EXPECT_EQ(vr->eyeTargets[1], low);
  EXPECT_EQ(Calls("Submit"), 4);
}

TEST_F(VRFrames, TheWindowMirrorsTheLeftEyeUpright) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  device->BeginScene(0);
  const int32_t half = device->GetWidth() / 2;
  const int32_t height = device->GetHeight();
  auto fill = [&](int32_t x, int32_t y, int32_t w, int32_t h, float r, float g, float b) {
    glScissor(x, y, w, h);
    device->Clear(1, r, g, b, 1.0f);
  };
  glEnable(GL_SCISSOR_TEST);
  fill(0, 0, half, height, 1.0f, 0.0f, 0.0f);
  fill(half, 0, half, height, 0.0f, 1.0f, 0.0f);
  glDisable(GL_SCISSOR_TEST);
  VR()->GetEyeMatrix(0);
  device->EndScene();
  EXPECT_EQ(g_windowPixel, RGBA(255, 0, 0)) << "red left, green right: the window is red";

  // The left eye's upper half blue (GL rows grow upwards): the window's top.
  device->BeginScene(0);
  glEnable(GL_SCISSOR_TEST);
  fill(0, 0, half, height, 1.0f, 0.0f, 0.0f);
  fill(0, height / 2, half, height / 2, 0.0f, 0.0f, 1.0f);
  glDisable(GL_SCISSOR_TEST);
  VR()->GetEyeMatrix(0);
  device->EndScene();
  EXPECT_EQ(g_windowTop, RGBA(0, 0, 255));
  EXPECT_EQ(g_windowBottom, RGBA(255, 0, 0));
}

TEST_F(VRFrames, ClearingWithTheHiddenAreaRestoresTheStatesItUses) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  ASSERT_NE(vr->hiddenArea[0], nullptr);
  cRenderTarget* target = kernel->m_manRenderTarget->Add("hidden", 64, 32, 0x82);
  for (int32_t eye : {0, 1, 2}) {
    device->SetRenderState(CXD3D_RS_STEREOEYE, eye);
    EXPECT_EQ(vr->ClearWithHiddenArea(target), 1);
    EXPECT_EQ(device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT), 1);
    EXPECT_EQ(device->GetRenderState(CXD3D_RS_STEREOEYE), eye);
    EXPECT_EQ(device->GetRenderState(CXD3D_RS_STENCILENABLE), 0);
    device->FlushRenderStates();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(device->GetRenderTarget(), target);
  }
  device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  vr->ClearWithHiddenArea(target);
  EXPECT_EQ(device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT), 0);
  device->RestoreOriginalRenderTarget();
}

TEST_F(VRFrames, WithoutACompositorNothingIsSubmittedButTheMirrorDraws) {
  REQUIRE_VR_CONTEXT();
  runtime->compositor = false;
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  {
    BoxCapture boxes;
    Frame();
    EXPECT_EQ(boxes.Take(), std::vector<std::string>{"VR_Init Failed: Compositor initialization failed."});
  }
  ASSERT_NE(VR(), nullptr);
  EXPECT_TRUE(VR()->IsReady());
  Frame();
  EXPECT_TRUE(runtime->calls.empty());
  EXPECT_TRUE(VR()->GetDevices(true).empty());
  EXPECT_EQ(g_windowPixel, ClearColour());
}

TEST_F(VRFrames, ASubmissionErrorIsToldOnce) {
  REQUIRE_VR_CONTEXT();
  runtime->submitCodes = {102, 0};
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  BoxCapture boxes;
  Frame();
  Frame();
  EXPECT_EQ(boxes.Take(), std::vector<std::string>{"An exception occurred.: VRCompositorError_InvalidTexture "
                                                   "(usually means bad arguments passed in)"});
  EXPECT_EQ(Calls("Submit"), 4);
}

}  // namespace

namespace {

TEST_F(VRFrames, BothEyesDrawTheSceneIntoTheirHalfOfTheEyeTarget) {
  REQUIRE_VR_CONTEXT();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  vr->worldScale = 1.0f;  // the head 1.7 units up, looking along +z
  camera->SetNearFar(0.01f, 100.0f);
  // A white wall two units ahead of the head.
  cObjectEntry wall;
  const std::vector<VECTOR3> corners = {{-2, 0, 2}, {2, 0, 2}, {2, 4, 2}, {-2, 4, 2}};
  const std::vector<VECTOR3> normals(4, VECTOR3{0, 0, -1});
  const std::vector<sMeshTexCoord> uv(4, sMeshTexCoord{0.5f, 0.5f});
  const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
  cMesh* mesh = CreateMeshFromArrays(&wall, "wall", corners, normals, uv, indices);
  ASSERT_NE(mesh, nullptr);
  mesh->SetShader(shaders->GetShader("shader/", "standard", 1));
  mesh->SetTexture(0, SolidTexture("white", 255, 255, 255));
  sMeshRenderState::Write(mesh->RenderState->Culling, 0);

  device->SetRenderState(CXD3D_RS_STEREOEYE, 2);
  device->BeginScene(0);
  wall.Render();
  const int32_t width = device->GetWidth();
  const int32_t height = device->GetHeight();
  EXPECT_EQ(Pixel(width / 4, height / 2, height), RGBA(255, 255, 255)) << "left eye";
  EXPECT_EQ(Pixel(width * 3 / 4, height / 2, height), RGBA(255, 255, 255)) << "right eye";
  device->EndScene();
}

}  // namespace

namespace {

// Pixels of the rows-from-the-top image that are not the eye's clear
// colour, in the columns [from, to).
int32_t Drawn(const std::vector<uint8_t>& rgba, int32_t width, int32_t from, int32_t to) {
  int32_t count = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const auto x = static_cast<int32_t>((i / 4) % static_cast<size_t>(width));
    if (x < from || x >= to) continue;
    if (rgba[i] != 38 || rgba[i + 1] != 38 || rgba[i + 2] != 46) ++count;
  }
  return count;
}

TEST_F(VRFrames, DrawnDevicesShowBothControllersInTheMirroredEye) {
  REQUIRE_VR_CONTEXT();
  shaders->GetShader("shader/", "standard", 1);
  runtime->loadingAnswers = 0;
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  Frame();  // the first refresh loads the controllers' model
  cXOpenVR* vr = VR();
  ASSERT_NE(vr, nullptr);
  ASSERT_NE(objects->Lookup("openvr_obj_sim_controller"), nullptr);
  vr->worldScale = 1.0f;  // metres as game units: the hands half a metre ahead
  camera->SetNearFar(0.01f, 100.0f);

  device->BeginScene(0);
  vr->GetDevices(false);
  vr->DrawDevices();
  const int32_t width = device->GetWidth();
  const int32_t height = device->GetHeight();
  const std::vector<uint8_t> eyes = Pixels(width, height);
  device->EndScene();
  EXPECT_GT(Drawn(eyes, width, 0, width / 2), 100) << "the left eye sees the controllers";
  EXPECT_GT(Drawn(eyes, width, width / 2, width), 100) << "so does the right one";
  // Mirrored: the left hand left of the middle, the right one right of it.
  EXPECT_GT(Drawn(g_window, kWidth, 0, kWidth / 2), 20);
  EXPECT_GT(Drawn(g_window, kWidth, kWidth / 2, kWidth), 20);
}

}  // namespace
