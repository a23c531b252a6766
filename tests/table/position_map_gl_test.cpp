// The ball position map under Xvfb: which lamp-lit meshes reach "ballRender"
// and with which position shader, the table's main object drawn last, and
// the VR viewport state given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "draw2d/draw2d_test_support.h"
#include "draw2d/sprite_manager.h"
#include "gfx/render_target.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_fixture.h"
#include "model/object_gl_fixture.h"
#include "table/table.h"
#include "table/table_links.h"

namespace zqv {
namespace {

// Lends the position map its list of lamp-lit meshes.
class ListedLightmap : public iTableLampLightmap {
 public:
  void RemoveAllMeshes() override {}
  void SetDirt(float) override {}
  void SetLightForce(float) override {}
  std::vector<cMesh*> GetMeshes() const override { return meshes; }
  std::vector<cMesh*> meshes;
};

// Ten slots across the target, each 0.2 wide, all of them across the middle row.
constexpr int32_t kSlots = 10;
constexpr int32_t kSize = 512;

struct PositionMapGL : ObjectGLFixture {
  test2d::MemoryFiles files;
  std::unique_ptr<cRivovidTable> table;
  ListedLightmap* lightmap = nullptr;

  void SetUp() override {
    ObjectGLFixture::SetUp();
    log.reset();  // failures print as usual
    for (const char* name : {"posdeffered", "posdeffered_clear", "standard"}) {
      files.Add(std::string("shader/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    }
    // Told apart from the plain one by its colour.
    files.Add("shader/posdeffered_skinning.cxsh",
              "<shader><vertex>gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));</vertex>"
              "<pixel>gl_FragColor = vec4(0.0, 0.0, 0.75, 1.0);</pixel></shader>");
    // The meshes' own shaders: only their names matter here.
    for (const char* name : {"lightmap", "lightmap_dynamics", "reflection_glass", "rubber", "reflection"}) {
      files.Add(std::string("shader/") + name + ".cxsh", test2d::ReadSourceFile("content/shader/posdeffered.cxsh"));
    }
  }
  void TearDown() override {
    table.reset();
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    ObjectGLFixture::TearDown();
  }
  bool Start() {
    if (!KernelGLFixture::Start("position map test")) return false;
    kernel->m_manSprite = new cManSprite(kernel);
    for (const char* name : {"posdeffered", "posdeffered_clear", "posdeffered_skinning"}) {
      shaders->GetShader("shader/", name, 1);
    }
    table = std::make_unique<cRivovidTable>(kernel);
    auto owned = std::make_unique<ListedLightmap>();
    lightmap = owned.get();
    table->lampLightmaps[0] = owned.release();
    table->createBallRenderTarget();
    return true;
  }

  // A quad over slot s at depth z, drawn with the named shader, listed as lamp-lit.
  cMesh* Quad(cObjectEntry* object, const std::string& name, int32_t slot, float z, const char* shader) {
    const float x0 = -1.0f + 0.2f * static_cast<float>(slot) + 0.02f;
    const float x1 = x0 + 0.16f;
    std::vector<GFXVertexBuffer> corners;
    for (const auto& [x, y] : {std::pair{x0, -0.2f}, {x1, -0.2f}, {x1, 0.2f}, {x0, 0.2f}}) {
      corners.push_back(model_test::Vertex(x, y, z));
    }
    cMesh* mesh = object->AddMesh(name, model_test::MakePair(corners, {0, 1, 2, 0, 2, 3}));
    if (shader != nullptr) mesh->SetShader(shaders->GetShader("shader/", shader, 1));
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    sMeshRenderState::Write(mesh->RenderState->Textured, 1);
    // Depth never decides: what is drawn later covers what came before.
    sMeshRenderState::Write(mesh->RenderState->DepthTest, 1);
    sMeshRenderState::Write(mesh->RenderState->DepthFunc, 7);
    lightmap->meshes.push_back(mesh);
    return mesh;
  }
  // Blue (the depth the shader wrote) at the centre of each slot.
  std::vector<float> SlotDepths() {
    cRenderTarget* target = kernel->m_manRenderTarget->Search("ballRender");
    EXPECT_NE(target, nullptr);
    std::vector<float> depths;
    if (target == nullptr) return depths;
    device->SetRenderTarget(target);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      float rgba[4] = {0, 0, 0, 0};
      const int32_t x = static_cast<int32_t>((0.2f * static_cast<float>(slot) + 0.1f) * kSize / 2);
      glReadPixels(x, kSize / 2, 1, 1, GL_RGBA, GL_FLOAT, rgba);
      depths.push_back(rgba[2]);
    }
    device->RestorePreviousRenderTarget();
    return depths;
  }
  std::vector<float> Draw() {
    device->BeginScene(0);
    IdentityCamera();
    table->drawPositionMap();
    std::vector<float> depths = SlotDepths();
    device->EndScene();
    return depths;
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(PositionMapGL, OnlyLampLitSurfacesAreDrawnAndTheTableItselfLast) {
  REQUIRE_CONTEXT();
  cObjectEntry* parts = objects->Create("parts", 0);
  cObjectEntry* env = objects->Create("env", 0);
  // Named to sort first: only being the table's own object puts it last.
  cObjectEntry* main = objects->Create("a_main", 0);
  Quad(parts, "lit", 0, 0.5f, "lightmap");
  Quad(parts, "moving", 1, 0.5f, "lightmap_dynamics");
  Quad(parts, "glassy", 2, 0.5f, "reflection_glass");
  Quad(parts, "bulb", 3, 0.5f, "rubber")->l_pPhySettings.Device = 21;  // a big lamp
  Quad(parts, "playfield_stage_1", 4, 0.5f, "reflection");
  sMeshRenderState::Write(Quad(parts, "hidden", 5, 0.5f, "reflection")->RenderState->Visible, 0);
  Quad(env, "room", 6, 0.5f, "lightmap");
  Quad(parts, "under", 7, 0.5f, "rubber");
  cMesh* skinned = Quad(parts, "skin", 8, 0.5f, "lightmap");
  skinned->SkinnedVertexBuffer = new cVertexBuffer(kernel, 4, 2);
  Quad(parts, "bare", 9, 0.5f, nullptr);
  Quad(main, "top", 7, 0.25f, "reflection");
  lightmap->meshes.push_back(nullptr);

  // A main object the manager does not know is passed over; "a_main" is
  // then one of the others and drawn first.
  table->tableId = "missing";
  device->SetRenderState(28, 1);
  std::vector<float> depths = Draw();
  EXPECT_EQ(device->GetRenderState(28), 1) << "the VR viewport state is given back";
  device->SetRenderState(28, 0);
  const std::vector<float> withoutMain = {0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.75f, 0};
  ASSERT_EQ(depths.size(), withoutMain.size());
  for (int32_t slot = 0; slot < kSlots; ++slot) EXPECT_FLOAT_EQ(depths[slot], withoutMain[slot]) << "slot " << slot;

  table->tableId = "a_main";
  depths = Draw();
  EXPECT_EQ(device->GetRenderState(28), 0);
  EXPECT_FLOAT_EQ(depths[7], 0.25f) << "the table's own object over the others";
  EXPECT_FLOAT_EQ(depths[0], 0.5f);

  // The meshes' own blocks are untouched.
  EXPECT_EQ(sMeshRenderState::Read(skinned->RenderState->Textured), 1);
  EXPECT_EQ(skinned->GetShader(), shaders->Search("lightmap"));
  for (cObjectEntry* object : {parts, env, main}) {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->RenderState->Clear();
  }
}

TEST_F(PositionMapGL, WithoutTheTargetNothingIsDrawnAndTheStateIsStillRestored) {
  REQUIRE_CONTEXT();
  cRenderTarget* target = kernel->m_manRenderTarget->Search("ballRender");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetWidth(), kSize);
  kernel->m_manRenderTarget->ClearUp(target);
  kernel->m_manRenderTarget->GC();
  device->SetRenderState(28, 1);
  device->BeginScene(0);
  table->drawPositionMap();
  device->EndScene();
  EXPECT_EQ(device->GetRenderState(28), 1);
}

}  // namespace
}  // namespace zqv
