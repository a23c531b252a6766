// The grid page kept per panel type, the item lookup and the lamp measure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "../ui/dialog_fixture.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {
namespace {

struct ArtworkPages : DialogFixture {
  std::unique_ptr<cEditor2> editor;
  void SetUp() override {
    DialogFixture::SetUp();
    editor = std::make_unique<cEditor2>("none", "none");
  }
  void TearDown() override {
    editor.reset();
    DialogFixture::TearDown();
  }
  cVariable* Var(const char* name) { return m_kernel->m_variableTable->Get(name); }
  void Show(int32_t type) {
    Var("polytype")->SetInt(type);
    editor->syncPolyBase();
  }
};

TEST_F(ArtworkPages, EachPanelTypeComesBackToItsPage) {
  Var("polybase")->SetInt(77);
  Show(3);
  EXPECT_EQ(Var("polybase")->GetInt(), 0) << "nothing saved from before, type 3's page is 0";
  Var("polybase")->SetInt(144);
  Show(5);
  EXPECT_EQ(Var("polybase")->GetInt(), 0);
  Show(3);
  EXPECT_EQ(Var("polybase")->GetInt(), 144);

  // Types outside 0..19 are remembered but neither save nor restore.
  Show(20);
  EXPECT_EQ(Var("polybase")->GetInt(), 144);
  Var("polybase")->SetInt(9);
  Show(-1);
  EXPECT_EQ(Var("polybase")->GetInt(), 9);
  Show(3);
  EXPECT_EQ(Var("polybase")->GetInt(), 144);
  Var("polybase")->SetInt(500);
  Show(3);
  EXPECT_EQ(Var("polybase")->GetInt(), 500) << "the same type again changes nothing";
}

TEST_F(ArtworkPages, ItemLookupNamesFileAndFolder) {
  editor->paints["shape"] = {"shapes", {"a", "b"}};
  std::string name = "keep", folder = "keep";
  editor->findItemTexture("shape", 1, name, folder);
  EXPECT_EQ(name, "b");
  EXPECT_EQ(folder, "object/artwork/txedit/shapes/");
  name = folder = "keep";
  editor->findItemTexture("shape", 2, name, folder);
  editor->findItemTexture("none", 0, name, folder);
  EXPECT_EQ(name, "keep");
  EXPECT_EQ(folder, "keep");
}

// A flat 10 x 10 quad in x and z, texture coordinates over the whole
// texture, indexed in the given order.
struct Quad {
  std::vector<VECTOR3> positions{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
  int32_t width = 64;
  sLampQuad Get() const {
    sLampQuad quad;
    quad.indices = indices.data();
    quad.indexCount = indices.size();
    quad.positions = positions.data();
    quad.uvs = uvs;
    quad.vertexCount = positions.size();
    quad.textureWidth = width;
    return quad;
  }
};

uint32_t Disc(float u, float v, float cu, float cv, float r) { return std::hypot(u - cu, v - cv) <= r ? 0xFF : 0; }

TEST(ArtworkLampMeasure, CentredDiscTransparentAndOffCentre) {
  Quad quad;
  for (auto order : {std::vector<uint32_t>{0, 1, 2, 0, 2, 3}, std::vector<uint32_t>{0, 1, 3, 1, 2, 3},
                     std::vector<uint32_t>{3, 0, 1, 1, 2, 3}}) {
    quad.indices = order;
    const sLampSize centred =
        MeasureLampQuad(quad.Get(), [](float u, float v) { return Disc(u, v, 0.5f, 0.5f, 0.3f); });
    EXPECT_NEAR(centred.x, 6.0f, 0.5f);
    EXPECT_NEAR(centred.y, 6.0f, 0.5f);
    EXPECT_NEAR(centred.z, 0.0f, 0.2f);
    EXPECT_NEAR(centred.w, 0.0f, 0.2f);
  }
  quad.indices = {0, 1, 2, 0, 2, 3};
  const sLampSize clear = MeasureLampQuad(quad.Get(), [](float, float) { return 0u; });
  EXPECT_EQ(std::make_tuple(clear.x, clear.y, clear.z, clear.w), std::make_tuple(0.0f, 0.0f, 0.0f, 0.0f));

  // A disc moved towards high u lands towards high x: its offset says so.
  const sLampSize moved = MeasureLampQuad(quad.Get(), [](float u, float v) { return Disc(u, v, 0.7f, 0.5f, 0.2f); });
  EXPECT_GT(std::fabs(moved.z) + std::fabs(moved.w), 1.0f);
}

TEST(ArtworkLampMeasure, SampleCountFollowsTheTextureWidth) {
  Quad quad;
  for (const auto& [width, n] : {std::pair{5, 64}, {9, 64}, {300, 300}, {2000, 1024}}) {
    quad.width = width;
    int64_t calls = 0;
    MeasureLampQuad(quad.Get(), [&](float, float) {
      ++calls;
      return 0u;
    });
    // A clear texture scans every sample twice in each direction.
    EXPECT_EQ(calls, 4LL * n * n) << width;
  }
}

TEST(ArtworkLampMeasure, BrokenQuadsMeasureNothing) {
  Quad quad;
  quad.indices = {0, 1, 2, 0, 2};
  auto opaque = [](float, float) { return 0xFFu; };
  sLampSize size = MeasureLampQuad(quad.Get(), opaque);
  EXPECT_EQ(size.x + size.y + size.z + size.w, 0.0f);
  quad.indices = {0, 1, 2, 0, 2, 9};
  size = MeasureLampQuad(quad.Get(), opaque);
  EXPECT_EQ(size.x + size.y + size.z + size.w, 0.0f);
}

}  // namespace
}  // namespace zqv
