// The device on a real OpenGL context: a hidden GLFW window on the display
// (Xvfb with Mesa on test machines). Skipped when there is no display.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/device_resources.h"
#include "gfx/image/image_formats.h"
#include "gfx/manager_collect.h"
#include "gfx/render_device.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "recording_gl.h"
#include "support/log_capture.h"
#include "x11_destroy.h"

using namespace zqv;

namespace {

using Calls = std::vector<std::string>;

struct ResidentTexture : iResidentTexture {
  void MakeNonResident() override { ++released; }
  int released = 0;
};

struct NamedTexture : iDeviceTexture {
  void Update() override {}
  bool IsCube() const override { return false; }
  uint32_t GetGLName() const override { return 0; }
};

std::vector<std::string>* g_events = nullptr;

void RecordCollect(void*) { g_events->push_back("collect"); }

size_t Count(const Calls& calls, const std::string& call) {
  size_t n = 0;
  for (const std::string& c : calls) n += c == call ? 1 : 0;
  return n;
}

struct GLDeviceFixture : testing::Test {
  cXKernel kernel;
  RecordingGL gl{true};  // records and forwards to the context
  std::unique_ptr<cXD3D> device;
  std::unique_ptr<cManCamera> camera;
  std::vector<std::string> events;

  void SetUp() override {
    g_events = &events;
    kernel.m_variableTable = new cVariableTable();
    kernel.m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
    kernel.m_clock = new cXClock();
    kernel.m_window = new cXWindow(&kernel);
    device = std::make_unique<cXD3D>(&kernel);
    device->SetGLCalls(&gl);
    camera = std::make_unique<cManCamera>(&kernel);
    kernel.m_d3d = device.get();
    kernel.m_manCamera = camera.get();
  }
  void TearDown() override {
    kernel.m_d3d = nullptr;
    kernel.m_manCamera = nullptr;
    camera.reset();
    device.reset();
    delete kernel.m_window;
    kernel.m_window = nullptr;
    delete kernel.m_clock;
    kernel.m_clock = nullptr;
    delete kernel.m_variableTable;
    kernel.m_variableTable = nullptr;
    g_events = nullptr;
  }
  bool OpenWindow(int32_t width = 320, int32_t height = 240) {
    if (!kernel.m_window->IsReady()) return false;
    sWindowSettings settings;
    settings.Set("main", "gfx test", width, height);
    settings.visible = 0;
    kernel.m_window->Configure(settings);
    return kernel.m_window->GetWindowCount() > 0 && kernel.m_window->GetCurrentWindow() != nullptr;
  }
};

#define REQUIRE_WINDOW() \
  if (!OpenWindow()) GTEST_SKIP() << "no display for GLFW"

TEST_F(GLDeviceFixture, StartsOnTheCompatibilityContextWithItsDefaults) {
  REQUIRE_WINDOW();
  LogCapture capture(LOG_INFO);
  ASSERT_TRUE(device->Init());
  const std::string log = capture.Take();

  EXPECT_EQ(device->GetDeviceId(), CXD3D_DEVICEID_PC);
  EXPECT_EQ(device->UsesShaders(), 1);
  EXPECT_EQ(device->GetApiLevel(), 2);
  EXPECT_GE(device->GetGLVersion(), 210);
  if (device->GetGLVersion() >= 320) {
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0) << "GLFW's default context keeps the old entry points";
  }
  EXPECT_FALSE(device->GetVendor().empty());
  EXPECT_NE(log.find("Vendor: " + device->GetVendor()), std::string::npos);
  EXPECT_NE(log.find("maxVertUniformsVect: "), std::string::npos);
  EXPECT_TRUE(device->HasExtension("GL_ARB_framebuffer_object") || device->GetGLVersion() >= 300);
  EXPECT_NE(device->GetCaps() & CXD3D_CAPS_CORE, 0u);
  EXPECT_EQ(device->GetCapValue(CXD3D_CAPS_ANISOTROPIC),
            device->HasExtension("GL_EXT_texture_filter_anisotropic") ? 4 : 0);

  const bool bindless = device->HasExtension("GL_ARB_bindless_texture") ||
                        (device->HasExtension("GL_NV_bindless_texture") && device->HasExtension("GL_NV_gpu_shader5"));
  EXPECT_EQ((device->GetCaps() & CXD3D_CAPS_BINDLESS) != 0, bindless);
  if (device->GetRenderer().find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(device->GetCapValue(CXD3D_CAPS_BINDLESS), 0) << "Mesa's software renderer has no bindless textures";
  }

  struct Expect {
    int32_t index;
    int32_t value;
  };
  for (const Expect& e : {Expect{1, 1}, Expect{11, 1}, Expect{12, 0}, Expect{13, 0}, Expect{16, 1}, Expect{17, 1},
                          Expect{20, 1}, Expect{21, 1}, Expect{24, 1}, Expect{25, 0}, Expect{26, 3}, Expect{27, 1},
                          Expect{28, 0}, Expect{29, 2}, Expect{30, 1}, Expect{31, 1}, Expect{34, 1}, Expect{46, 2}}) {
    EXPECT_EQ(device->GetRenderState(e.index), e.value) << "state " << e.index;
  }
  EXPECT_GE(device->GetRenderState(CXD3D_RS_MAXANISOTROPY), 1);
  EXPECT_GT(device->GetRenderState(CXD3D_RS_MAXVERTEXUNIFORMS), 0);
  EXPECT_GT(device->GetRenderState(CXD3D_RS_MAXTEXTUREUNITS), 0);

  EXPECT_EQ(device->GetWidth(), kernel.m_window->GetWindowSettings()->width);
  EXPECT_EQ(device->GetHeight(), kernel.m_window->GetWindowSettings()->height);
  EXPECT_NE(device->GetOriginalRenderTarget(), nullptr);
  EXPECT_EQ(device->GetRenderTarget(), device->GetOriginalRenderTarget());
  EXPECT_EQ(camera->GetLevel(), 0) << "the device pushed the 2D level";
  const Calls calls = gl.Take();
  EXPECT_EQ(Count(calls, "SwapBuffers"), 1u) << "a first black frame";
  Calls intervals;
  for (const std::string& c : calls) {
    if (c.rfind("SwapInterval", 0) == 0) intervals.push_back(c);
  }
  EXPECT_EQ(intervals, (Calls{"SwapInterval 1", "SwapInterval 0", "SwapInterval 1", "SwapInterval 1"}))
      << "set to 1, 0 and 1, then once more by the full re-application";
  EXPECT_EQ(device->GetSceneDepth(), 0);

  std::string error;
  EXPECT_TRUE(device->GetGLErrorName(&error)) << error;
}

TEST_F(GLDeviceFixture, ClearReachesThePixelsAndTheStatesReachGL) {
  REQUIRE_WINDOW();
  ASSERT_TRUE(device->Init());
  device->BeginScene(0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "start-up ends with culling off";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], device->GetWidth());
  EXPECT_EQ(viewport[3], device->GetHeight());

  device->Clear(1, 1.0f, 0.0f, 0.0f, 1.0f);
  unsigned char pixel[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);

  // With colour writes off the clear leaves the pixels as they are.
  device->UnsetRenderState(CXD3D_RS_COLORWRITE, 0);
  device->Clear(1, 0.0f, 0.0f, 1.0f, 1.0f);
  glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[2], 0);
  device->SetRenderState(CXD3D_RS_COLORWRITE, 1);
  device->SetRenderState(CXD3D_RS_BLEND, 4);
  device->SetRenderState(CXD3D_RS_CULLCW, 1);
  device->FlushRenderStates();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CCW);
  device->EndScene();
  std::string error;
  EXPECT_TRUE(device->GetGLErrorName(&error)) << error;

  LogCapture capture(LOG_FATAL);
  glEnable(0x1234);
  EXPECT_FALSE(device->CheckGLError("Draw", "scene.cpp", 12));
  EXPECT_NE(capture.Take().find("\nFunction:\nDraw\n\nFile:\nscene.cpp:12\n\nValue:\nGL_INVALID_ENUM 0x500"),
            std::string::npos);
}

TEST_F(GLDeviceFixture, ATextureUploadedAgainAfterItsBindIsBoundUnderItsNewName) {
  REQUIRE_WINDOW();
  ASSERT_TRUE(device->Init());
  device->BeginScene(0);
  cTexture texture;
  texture.Create(TEXTURE_FORMAT_IMAGE, 8, 8, "written");
  device->SetTexture(1, &texture);
  ASSERT_NE(texture.GetGLName(), 0u);

  // Other code gives it new pixels and uploads them (a load finishing, a
  // quality change): the old name is deleted, which unbinds it.
  texture.Create(TEXTURE_FORMAT_IMAGE, 16, 16, "written");
  texture.Update();
  const GLuint uploaded = texture.GetGLName();
  device->SetTexture(1, &texture);
  glActiveTexture(GL_TEXTURE1);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), uploaded);

  // With nothing uploaded since, binding it again costs no GL call.
  gl.Take();
  device->SetTexture(1, &texture);
  EXPECT_TRUE(gl.Take().empty());
  device->EndScene();
}

TEST_F(GLDeviceFixture, MainWindowFrameEndRunsTheEngineWork) {
  REQUIRE_WINDOW();
  ASSERT_TRUE(device->Init());
  int dummy = 0;
  AddManagerCollector(COLLECT_TEXTURES, &dummy, &RecordCollect);
  device->Hooks().drawDebugOverlay = [](cXKernel*) { g_events->push_back("debug"); };
  XThreadTask::AddToList(XThreadTask::MainQueue(), [] { g_events->push_back("task"); });
  gl.Take();

  device->BeginScene(0);
  device->EndScene();
  RemoveManagerCollector(&dummy);
  EXPECT_EQ(events, (std::vector<std::string>{"collect", "task", "debug"}));
  EXPECT_EQ(XThreadTask::GetFrameStart(), device->GetFrameStartTime());
  for (const char* timer : {"Scene", "BeginScene", "EndScene", "openVR", "SetOriginalRenderTarget", "Debug", "flush",
                            "ForceDraw", "cXD3D::ForceDraw[swap]"}) {
    EXPECT_GT(kernel.m_clock->GetTimer(timer)->GetStarts(), 0) << timer;
  }
  EXPECT_EQ(Count(gl.Take(), "SwapBuffers"), 1u);
}

TEST_F(GLDeviceFixture, NestedFramesAndASecondWindow) {
  REQUIRE_WINDOW();
  ASSERT_TRUE(device->Init());
  device->Hooks().drawDebugOverlay = [](cXKernel*) { g_events->push_back("debug"); };
  gl.Take();

  // The inner begin does not re-read the window size; the inner end presents.
  device->BeginScene(0);
  sWindowSettings* settings = kernel.m_window->GetWindowSettings();
  const int32_t width = device->GetWidth();
  settings->width = width + 10;
  device->RequestResize();
  device->BeginScene(0);
  EXPECT_EQ(device->GetWidth(), width);
  device->EndScene();
  EXPECT_EQ(Count(gl.Take(), "SwapBuffers"), 1u);
  device->EndScene();
  device->BeginScene(0);
  EXPECT_EQ(device->GetWidth(), width + 10) << "the next outermost begin takes the new size";
  device->EndScene();
  settings->width = width;

  sWindowSettings second;
  second.Set("second", "second", 200, 150);
  second.visible = 0;
  kernel.m_window->Configure(second);
  ASSERT_EQ(kernel.m_window->GetWindowCount(), 2u);
  kernel.m_window->SelectWindow(1);
  ResidentTexture texture;
  device->KeepResident(&texture);
  NamedTexture stageTexture;
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) device->SetTexture(stage, &stageTexture);
  device->SetRenderState(CXD3D_RS_ARRAYBUFFER, 3);
  device->FlushRenderStates();
  XThreadTask::AddToList(XThreadTask::MainQueue(), [] { g_events->push_back("task"); });
  events.clear();
  gl.Take();

  device->BeginScene(0);
  EXPECT_EQ(device->GetRenderState(CXD3D_RS_ARRAYBUFFER), 0) << "a new context starts with no buffer bound";
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
    EXPECT_EQ(device->GetTexture(stage), nullptr) << "stage " << stage << " is emptied";
  }
  EXPECT_EQ(device->GetWidth(), kernel.m_window->GetWindowSettings()->width);
  device->EndScene();
  EXPECT_TRUE(events.empty()) << "no task, overlay or collection for a second window";
  EXPECT_EQ(Count(gl.Take(), "SwapBuffers"), 1u);
  EXPECT_TRUE(device->IsResident(&texture));
  for (int i = 0; i < 9; ++i) device->EndScene();
  EXPECT_EQ(texture.released, 1) << "the residency list counts down in every window";

  kernel.m_window->SelectWindow(0);
  device->EndScene();
  EXPECT_EQ(events, (std::vector<std::string>{"task", "debug"}));
}

// Another client (a window manager's forced close) destroys the window
// between two frames: the next frame binds no context to it and presents
// nothing, and the main loop closes it.
TEST_F(GLDeviceFixture, AWindowDestroyedByAnotherClientGetsNoContextAndNoSwap) {
  REQUIRE_WINDOW();
  ASSERT_TRUE(device->Init());
  cXWindow* window = kernel.m_window;
  cWindow* main = window->GetCurrentWindow();
  gl.Take();
  device->BeginScene(0);
  device->EndScene();
  EXPECT_EQ(Count(gl.Take(), "SwapBuffers"), 1u);
  EXPECT_FALSE(window->IsCurrentWindowGone(true));

  ASSERT_TRUE(DestroyFromAnotherClient(main->GetNativeHandle()));
  std::string log;
  Calls atStart;
  GLFWwindow* context = nullptr;
  {
    LogCapture capture(LOG_INFO);
    device->BeginScene(0);
    atStart = gl.Take();
    context = glfwGetCurrentContext();
    device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 1.0f);
    device->EndScene();
    log = capture.Take();
  }
  EXPECT_EQ(Count(atStart, "MakeContextCurrent"), 1u) << "the frame's start lets the context go";
  EXPECT_EQ(context, nullptr) << "the frame draws on no context";
  EXPECT_EQ(Count(gl.Take(), "SwapBuffers"), 0u);
  EXPECT_NE(log.find("Window destroyed by another client"), std::string::npos);

  window->MakeCurrent(main);
  EXPECT_EQ(glfwGetCurrentContext(), nullptr) << "a destroyed window's context is not bound again";
  EXPECT_TRUE(window->Step());
  EXPECT_EQ(window->GetWindowCount(), 0u) << "closed as after a close request";
}

TEST_F(GLDeviceFixture, GlewFailureStopsTheStartUpWithALogLine) {
  if (!kernel.m_window->IsReady()) GTEST_SKIP() << "no display for GLFW";
  // A window component without a window: there is no context for GLEW.
  LogCapture capture(LOG_ERROR);
  EXPECT_FALSE(device->Init());
  const std::string text = capture.Take();
  EXPECT_NE(text.find("Failed to initialize GLEW"), std::string::npos);
  EXPECT_NE(text.find("GLEW failed, the render device does not start"), std::string::npos);
  EXPECT_EQ(device->GetDeviceId(), CXD3D_DEVICEID_UNKNOW) << "nothing after GLEW ran";
  EXPECT_EQ(camera->GetLevel(), -1);

  cXKernel windowless;
  cXD3D alone(&windowless);
  EXPECT_FALSE(alone.Init());
}

}  // namespace

TEST(GLDeviceNoContext, GlewFailureReportedByTheLoaderStopsTheStartUp) {
  cXKernel kernel;
  kernel.m_window = new cXWindow(&kernel);
  RecordingGL gl;
  gl.extensionsStart = false;
  cXD3D device(&kernel);
  device.SetGLCalls(&gl);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(device.Init());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to initialize GLEW\n"), std::string::npos);
  EXPECT_EQ(gl.Take(), (Calls{"MakeContextCurrent", "InitExtensions"})) << "no GL call without entry points";
  delete kernel.m_window;
  kernel.m_window = nullptr;
}
