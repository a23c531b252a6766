// Mesh picking under Xvfb: two quads side by side drawn into the pick
// target in their index colours, a click with the second mouse button read
// back the next frame, each mode keeping its own choice; and the device
// view's wireframe state given back.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "draw2d/draw2d_test_support.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_fixture.h"
#include "model/object_gl_fixture.h"
#include "table/debug_views.h"
#include "table/load_jobs.h"
#include "table/table.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_world.h"

namespace zqv {
namespace {

struct DebugViewsGL : ObjectGLFixture {
  test2d::MemoryFiles files;
  std::unique_ptr<cRivovidTable> table;
  cObjectEntry* parts = nullptr;
  cMesh* left = nullptr;
  cMesh* right = nullptr;

  void SetUp() override {
    ObjectGLFixture::SetUp();
    log.reset();
    for (const char* name : {"select", "standard_normal", "line"}) {
      files.Add(std::string("shader/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    }
    for (const char* name : {"color", "color_uniform"}) {
      files.Add(std::string("shader/posteffect/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/posteffect/") + name + ".cxsh"));
    }
    RegisterTablePhysics();
  }
  void TearDown() override {
    table.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
    ObjectGLFixture::TearDown();
  }
  bool Start() {
    if (!KernelGLFixture::Start("debug views test")) return false;
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_controll = new cXControll(kernel);
    shaders->GetShader("shader/", "select", 1);
    table = std::make_unique<cRivovidTable>(kernel);
    setupPhysicsJob(table.get());
    parts = objects->Create("parts", 0);
    left = Quad("left", -0.8f, -0.2f);
    right = Quad("right", 0.2f, 0.8f);
    Quad("top", -0.2f, 0.2f, 0.6f, 0.9f);
    // Only the right one collides: mode 2 counts it first.
    right->l_pPhySettings.Physics = MESH_PHYSICS_STATIC;
    right->RecreatePhysics(table->world);
    table->content.batchObjects = {parts};
    return true;
  }
  cMesh* Quad(const std::string& name, float x0, float x1, float y0 = -0.5f, float y1 = 0.5f) {
    std::vector<GFXVertexBuffer> corners;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
      corners.push_back(model_test::Vertex(x, y, 0.5f));
    }
    cMesh* mesh = parts->AddMesh(name, model_test::MakePair(corners, {0, 1, 2, 0, 2, 3}));
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    return mesh;
  }
  // One frame; a click of the second mouse button at (x, y) when asked.
  std::deque<std::string> Frame(bool click = false, float x = 0.0f, float y = 0.0f) {
    if (click) {
      kernel->m_controll->QueuePointer(x, y);
      kernel->m_controll->QueueMouseButton(1);
    }
    kernel->m_controll->Update(0.016);
    device->BeginScene(0);
    IdentityCamera();
    table->renderDebugView();
    device->EndScene();
    return kernel->m_debug->TakeDebugText();
  }
  int32_t Selection(int32_t mode) { return table->debugViews.Selection(mode); }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(DebugViewsGL, AClickPicksTheMeshUnderItForTheFollowingFrames) {
  REQUIRE_CONTEXT();
  ASSERT_NE(right->GetPhysics(), nullptr);
  table->settings.debugViewMode = 1;
  EXPECT_TRUE(Frame().empty()) << "the first frame makes the pick target and chooses nothing";
  ASSERT_NE(kernel->m_manRenderTarget->Search("select_debug"), nullptr);

  Frame(true, 0.75f, 0.5f);
  EXPECT_EQ(Selection(1), 1) << "the right quad is the second mesh";
  std::deque<std::string> lines = Frame();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "MESH_NAME: right");
  EXPECT_EQ(lines[1], "MESH_PARENT_NAME: parts");

  Frame(true, 0.25f, 0.5f);
  EXPECT_EQ(Selection(1), 0);
  EXPECT_EQ(Frame().front(), "MESH_NAME: left");
  Frame(true, 0.5f, 0.95f);
  EXPECT_EQ(Selection(1), 0) << "empty space reads the clear colour: the first mesh";
  Frame();

  // Pointer y runs down the screen: a click near the top finds a quad
  // drawn near the top.
  Frame(true, 0.5f, 0.1f);
  EXPECT_EQ(Selection(1), 2);
  Frame();

  // Mode 2 counts only meshes with physics: the right quad is its first.
  table->settings.debugViewMode = 2;
  EXPECT_TRUE(Frame().empty()) << "nothing chosen in mode 2 yet";
  Frame(true, 0.75f, 0.5f);
  EXPECT_EQ(Selection(2), 0);
  EXPECT_EQ(Frame(), std::deque<std::string>{"MESH_NAME: right"});
  Frame(true, 0.25f, 0.5f);
  EXPECT_EQ(Selection(2), 0) << "the left quad is not drawn: the clear colour";

  table->settings.debugViewMode = 3;
  EXPECT_TRUE(Frame().empty()) << "the button let go; nothing chosen in mode 3 yet";
  Frame(true, 0.75f, 0.5f);
  EXPECT_EQ(Selection(3), 1);
  EXPECT_EQ(Frame(), std::deque<std::string>{"MESH_NAME: right"});

  table->settings.debugViewMode = 1;
  Frame(true, 0.25f, 0.5f);
  EXPECT_EQ(Frame().front(), "MESH_NAME: left") << "mode 1 kept its own choice";
  EXPECT_EQ(Selection(3), 1);
  EXPECT_EQ(device->GetRenderState(25), 0) << "the highlight gives the wireframe back";
}

TEST_F(DebugViewsGL, DeviceViewAndOutlinesGiveTheirStatesBack) {
  REQUIRE_CONTEXT();
  table->content.tableModel = parts;
  left->l_pPhySettings.Device = 3;
  device->BeginScene(0);
  IdentityCamera();
  table->renderPhysicsDebug();
  EXPECT_EQ(device->GetRenderState(25), 0);
  table->content.tableModel = nullptr;
  table->renderPhysicsDebug();
  EXPECT_EQ(device->GetRenderState(25), 0) << "without devices too";

  // An empty batch still pushes and pops the camera level.
  table->settings.debugViewMode = 4;
  const int32_t level = camera->Push(0, 1);
  camera->Pop();
  table->renderDebugView();
  EXPECT_EQ(camera->Push(0, 1), level);
  camera->Pop();
  device->EndScene();
}

}  // namespace
}  // namespace zqv
