// The developer views without a context: what the device view draws and
// with which block, the axes and ball numbers, the overlay lines of a
// chosen mesh and the batch outline's rectangle.
#include "table/debug_views.h"

#include <gtest/gtest.h>

#include <cmath>

#include "draw_test_support.h"
#include "kernel/debug.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh_bone.h"
#include "tablephy/physics_object.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

// A draw with the words this view changes and the flat colour at the time.
struct sViewDraw {
  std::string name;
  int32_t visible = 0, optimized = 0, zwrite = 0, depthTest = 0, zorder = 0;
  cShader* shader = nullptr;
  float colour[4] = {};
};

class ViewDrawList : public iMeshDrawList {
 public:
  void AddMesh(cMesh* mesh) override {
    const sMeshRenderState& block = *mesh->ActiveRenderState;
    sViewDraw draw;
    draw.name = mesh->GetName();
    draw.visible = sMeshRenderState::Read(block.Visible);
    draw.optimized = sMeshRenderState::Read(block.Optimized);
    draw.zwrite = sMeshRenderState::Read(block.ZWrite);
    draw.depthTest = sMeshRenderState::Read(block.DepthTest);
    draw.zorder = sMeshRenderState::Read(block.ZOrder);
    draw.shader = block.Shader;
    if (cShaderVariable* colour = block.Shader != nullptr ? block.Shader->findVariable("color") : nullptr) {
      colour->getFloat4(draw.colour, 0);
    }
    draws.push_back(draw);
  }
  std::vector<sViewDraw> draws;
};

constexpr char kColourUniform[] =
    "<shader><uniforms><vec4 name=\"color\"/></uniforms>"
    "<vertex>gl_Position = vec4(get_position, 1.0);</vertex><pixel>gl_FragColor = color;</pixel></shader>";

class DebugViews : public DrawFixture {
 protected:
  DebugViews() { kernel->m_manObject->SetDrawQueryList(&views); }
  ~DebugViews() override { kernel->m_manObject->SetDrawQueryList(nullptr); }

  ViewDrawList views;
};

TEST_F(DebugViews, DeviceViewDrawsTheFourDeviceKindsInTheirColoursOverEverything) {
  AddFile("shader/posteffect/color_uniform.cxsh", kColourUniform);
  cObjectEntry* model = Model("demo", {"hole", "wall", "spot", "drop", "sensor", "kicker"});
  const int32_t devices[] = {3, 0, 33, 28, 6, 10};
  int i = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    mesh->l_pPhySettings.Device = devices[i++];
    sMeshRenderState::Write(mesh->RenderState->ZWrite, 1);
    sMeshRenderState::Write(mesh->RenderState->DepthTest, 1);
    sMeshRenderState::Write(mesh->RenderState->Optimized, 2);
  }
  table->content.tableModel = model;

  table->renderPhysicsDebug();
  ASSERT_EQ(views.draws.size(), 4u);
  struct Expected {
    const char* name;
    float r, g, b;
  };
  const Expected expected[] = {{"hole", 1.0f, 0.0f, 0.0f},
                               {"spot", 1.0f, 0.82f, 0.7f},
                               {"drop", 0.83f, 0.92f, 0.76f},
                               {"sensor", 0.44f, 0.07f, 0.5f}};
  cShader* flat = kernel->m_manShader->Search("color_uniform");
  ASSERT_NE(flat, nullptr) << "loaded from the post-effect folder on first use";
  for (size_t n = 0; n < 4; ++n) {
    const sViewDraw& draw = views.draws[n];
    EXPECT_EQ(draw.name, expected[n].name);
    EXPECT_EQ(draw.shader, flat);
    EXPECT_FLOAT_EQ(draw.colour[0], expected[n].r) << draw.name;
    EXPECT_FLOAT_EQ(draw.colour[1], expected[n].g) << draw.name;
    EXPECT_FLOAT_EQ(draw.colour[2], expected[n].b) << draw.name;
    EXPECT_FLOAT_EQ(draw.colour[3], 1.0f) << draw.name;
    EXPECT_EQ(draw.visible, 1);
    EXPECT_EQ(draw.optimized, 0);
    EXPECT_EQ(draw.zwrite, 0);
    EXPECT_EQ(draw.depthTest, 0);
    EXPECT_EQ(draw.zorder, 1000);
  }
  cMesh* hole = model->GetFirstMesh();
  EXPECT_EQ(sMeshRenderState::Read(hole->RenderState->ZWrite), 1) << "the mesh's own block is untouched";
  EXPECT_EQ(hole->RenderState->Shader, nullptr);
}

TEST_F(DebugViews, DeviceViewWithoutItsShaderDrawsNoDevice) {
  cObjectEntry* model = Model("demo", {"hole"});
  model->GetFirstMesh()->l_pPhySettings.Device = 3;
  table->content.tableModel = model;
  table->renderPhysicsDebug();
  EXPECT_TRUE(views.draws.empty());
}

TEST_F(DebugViews, DeviceAxesAreUnitRowsOfTheBaseRotationFourLong) {
  cObjectEntry* model = Model("demo", {"hole"});
  cMesh* hole = model->GetFirstMesh();
  // Rotated a quarter turn about y, scaled by 3, at (1, 2, 3).
  MATRIX4 base{{0, 0, -3, 0, 0, 3, 0, 0, 3, 0, 0, 0, 1, 2, 3, 1}};
  hole->SetBaseMatrix(base);
  const auto axes = tabledebug::DeviceAxes(*hole);
  const VECTOR3 ends[3] = {{1, 2, -1}, {1, 6, 3}, {5, 2, 3}};
  const uint32_t colours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  for (int n = 0; n < 3; ++n) {
    EXPECT_FLOAT_EQ(axes[n].from.x, 1.0f);
    EXPECT_FLOAT_EQ(axes[n].from.y, 2.0f);
    EXPECT_FLOAT_EQ(axes[n].from.z, 3.0f);
    EXPECT_NEAR(axes[n].to.x, ends[n].x, 1e-5f) << n;
    EXPECT_NEAR(axes[n].to.y, ends[n].y, 1e-5f) << n;
    EXPECT_NEAR(axes[n].to.z, ends[n].z, 1e-5f) << n;
    EXPECT_EQ(axes[n].colour, colours[n]);
  }
}

TEST_F(DebugViews, BallNumbersOnlyForBallsInPlayInFrontSizedByDepth) {
  MakeWorld();
  const float depths[] = {1.0f, 20.0f, -5.0f, 30.0f};
  for (float z : depths) {
    AddBall()->setMatrix(Translation(0.5f, -0.5f, z));
  }
  table->world->storeTransforms();
  table->ballCount = 4;
  Var("ball_usage[0]")->SetInt(0);
  Var("ball_usage[1]")->SetInt(0);
  Var("ball_usage[2]")->SetInt(0);
  Var("ball_usage[3]")->SetInt(1);  // parked
  // w = z, screen x and y as given, depth 1 / z.
  const float viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};

  const auto labels = tabledebug::BallLabels(*table, viewProjection);
  ASSERT_EQ(labels.size(), 2u) << "ball 2 is behind the camera, ball 3 not in play";
  EXPECT_EQ(labels[0].text, "0");
  EXPECT_EQ(labels[0].size, 7) << "far: the smallest size";
  EXPECT_FLOAT_EQ(labels[0].x, 0.5f);
  MATRIX4 drawn;
  table->getBallMatrix(&drawn, 0);
  EXPECT_FLOAT_EQ(labels[0].y, drawn.m[13] / drawn.m[14]) << "at the ball's drawn place";
  EXPECT_EQ(labels[1].text, "1");
  EXPECT_EQ(labels[1].size, 27) << "depth 0.05 counts as 0.1";
  EXPECT_FLOAT_EQ(labels[1].x, 0.5f / 20.0f);

  table->ballCount = 0;
  EXPECT_TRUE(tabledebug::BallLabels(*table, viewProjection).empty());
}

TEST(DebugViewsPick, IndexColoursRoundTripThroughTheirPixel) {
  for (int32_t n : {0, 1, 255, 256, 4660, 65535}) {
    const VECTOR4 c = tabledebug::IndexColour(n);
    const uint32_t pixel = static_cast<uint32_t>(std::lround(c.x * 255.0f)) |
                           (static_cast<uint32_t>(std::lround(c.y * 255.0f)) << 8) | 0xFF000000u;
    EXPECT_EQ(tabledebug::IndexFromPixel(pixel), n);
  }
  EXPECT_EQ(tabledebug::IndexFromPixel(0), 0) << "the clear colour names the first mesh";
  EXPECT_EQ(tabledebug::PhysicsKindName(0), "PHY_OBJECT_STATIC = 0");
  EXPECT_EQ(tabledebug::PhysicsKindName(1), " PHY_OBJECT_KINEMATICS");
  EXPECT_EQ(tabledebug::PhysicsKindName(5), " PHY_OBJECT_DETECTOR_INVISIBLE");
  EXPECT_EQ(tabledebug::PhysicsKindName(6), "");
}

TEST_F(DebugViews, OverlayLinesDescribeTheChosenMesh) {
  cObjectEntry* model = Model("flipper", {"plain", "textured"});
  cMesh* plain = model->GetFirstMesh();
  cMesh* textured = plain->Next;
  textured->SetShader(Shader("lightmap", {}));
  textured->SetTexture(0, Texture("wood"));
  textured->SetTexture(3, Texture("light"));
  sMeshRenderState::Write(textured->RenderState->Alpha, 1);
  sMeshRenderState::Write(textured->RenderState->DepthTest, 0);
  sMeshRenderState::Write(textured->RenderState->DepthFunc, 7);

  const std::vector<std::string> bare = {
      "MESH_NAME: plain", "MESH_PARENT_NAME: flipper", "MESH_SHADER: ",     "MESH_OPTIMALIZATION: 0", "MESH_ALPHA: 0",
      "MESH_BLEND: 0",    "MESH_DEPTH_TEST: 1",        "MESH_DEPTH_FUNC: 3"};
  EXPECT_EQ(tabledebug::MeshInfoLines(plain), bare);
  const std::vector<std::string> dressed = {
      "MESH_NAME: textured",         "MESH_PARENT_NAME: flipper", "MESH_SHADER: lightmap", "MESH_TEXTURE_NAME[0]: wood",
      "MESH_TEXTURE_NAME[3]: light", "MESH_OPTIMALIZATION: 0",    "MESH_ALPHA: 1",         "MESH_BLEND: 0",
      "MESH_DEPTH_TEST: 0",          "MESH_DEPTH_FUNC: 7"};
  EXPECT_EQ(tabledebug::MeshInfoLines(textured), dressed);
}

TEST(DebugViewsOutline, ABoxSeenThroughAKnownCameraGivesItsRectangle) {
  // x and y scaled by a half, w = 2: the box (-2..2, -1..1) covers screen
  // x -0.5..0.5 and y -0.25..0.25.
  const float m[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2};
  const auto r = tabledebug::ScreenRect(m, {-2, -1, -1}, {2, 1, 1});
  EXPECT_FLOAT_EQ(r[0], 0.25f);
  EXPECT_FLOAT_EQ(r[1], 1.0f - 0.375f);
  EXPECT_FLOAT_EQ(r[2], 0.75f);
  EXPECT_FLOAT_EQ(r[3], 1.0f - 0.625f);
}

}  // namespace
