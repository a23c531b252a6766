// The polygon mesh builders: names, widths, colours and the welded groups,
// over curve files held in memory and an object manager of the kernel.
#include <gtest/gtest.h>

#include <memory>

#include "editor/editor.h"
#include "editor/poly_shape.h"
#include "editor_fixture.h"
#include "fs/mem_file.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

using editortest::MakeEditor;
using editortest::Printed;

// A 100 x 100 square path.
const char* kSquareCurve = R"(<svg><curve>
  <point value="M"/><point value="0"/><point value="0"/><point value="L"/><point value="100"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="100"/><point value="L"/><point value="0"/><point value="100"/>
  <point value="Z"/></curve></svg>)";

const char* kPolyLibrary = R"(<library><group id="rivovid"><entry file="t"/></group>
  <paint id="shape" path="shapes"><entry file="square"/><entry file="missing"/></paint>
  <paint id="gradient" path="gradients"><entry file="g1"/></paint></library>)";

struct PolyMeshTest : testing::Test {
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cEditor> editor;

  void SetUp() override {
    GetKernel()->m_manObject = objects.get();
    cFileMan_MemData::RegisterCopy("object/editor/shapes/square.sv", kSquareCurve);
    editor = MakeEditor(kPolyLibrary);
  }
  void TearDown() override {
    editor.reset();
    cFileMan_MemData::Unregister("object/editor/shapes/square.sv");
    GetKernel()->m_manObject = nullptr;
  }

  // The x extent and first colour of an object's vertices.
  struct Seen {
    float minX = 1e30f, maxX = -1e30f;
    float r = 0, g = 0, b = 0, a = 0;
    int32_t vertices = 0;
  };
  Seen Look(const std::string& name) {
    Seen seen;
    cObjectEntry* object = objects->Lookup(name);
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return seen;
    cMesh* mesh = object->GetFirstMesh();
    EXPECT_EQ(mesh->Name, name + "_msh");
    seen.vertices = mesh->VertexCount;
    cLockedElements<GFXVertexBuffer> v(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
    for (int32_t k = 0; k < seen.vertices && v; ++k) {
      seen.minX = std::min(seen.minX, v[k].x);
      seen.maxX = std::max(seen.maxX, v[k].x);
    }
    if (v && seen.vertices > 0) {
      seen.r = v[0].r;
      seen.g = v[0].g;
      seen.b = v[0].b;
      seen.a = v[0].a;
    }
    return seen;
  }
};

TEST_F(PolyMeshTest, AShapeBuildsItsFillAndARibbonNarrowedByItsScale) {
  std::string fill, outline;
  std::string printed = Printed([&] { editor->buildShapeMesh(0, fill, outline, 0x00FF0000u, 2.0f, false); });
  EXPECT_EQ(fill, "poly0");
  EXPECT_EQ(outline, "poly0_stroke_2");
  EXPECT_NE(printed.find("poly0 poly0_stroke_2 \n"), std::string::npos);
  const Seen filled = Look(fill);
  EXPECT_NEAR(filled.minX, -0.5f, 1e-5f);  // recentred, 0.01 world units per curve unit
  EXPECT_NEAR(filled.maxX, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(filled.r, 1.0f);
  EXPECT_FLOAT_EQ(filled.a, 1.0f);  // alpha forced opaque
  EXPECT_EQ(sMeshRenderState::Read(objects->Lookup(fill)->GetFirstMesh()->RenderState->Culling), 0);
  const Seen ribbon = Look(outline);
  EXPECT_NEAR(ribbon.maxX, 0.5f + 0.15f, 1e-5f);  // 30 / 2 curve units
  EXPECT_FLOAT_EQ(ribbon.g, 1.0f);
  EXPECT_FLOAT_EQ(ribbon.b, 0.0f);
  EXPECT_EQ(sMeshRenderState::Read(objects->Lookup(outline)->GetFirstMesh()->RenderState->Textured), 0);

  // The same shape again in another colour keeps the first fill; a new
  // scale gives a new outline only.
  printed = Printed([&] { editor->buildShapeMesh(0, fill, outline, 0x000000FFu, 2.0f, false); });
  EXPECT_EQ(printed.find("poly0 poly0_stroke_2 \n"), std::string::npos);
  Printed([&] { editor->buildShapeMesh(0, fill, outline, 0x000000FFu, 1.0f, false); });
  EXPECT_FLOAT_EQ(Look("poly0").r, 1.0f);
  EXPECT_NEAR(Look("poly0_stroke_1").maxX, 0.8f, 1e-5f);
}

TEST_F(PolyMeshTest, AMissingCurveFileBuildsNothing) {
  std::string fill, outline;
  for (uint32_t index : {1u, 7u}) {
    // No curve to read (past the set's files, or its file missing): no mesh.
    Printed([&] { editor->buildShapeMesh(index, fill, outline, 0, 1.0f, false); });
    EXPECT_EQ(objects->Lookup(fill), nullptr);
    EXPECT_EQ(objects->Lookup(outline), nullptr);
  }
}

TEST_F(PolyMeshTest, AScaleOfNothingMakesNoRibbon) {
  std::string fill, outline;
  Printed([&] { editor->buildShapeMesh(0, fill, outline, 0, 0.0f, false); });
  EXPECT_NE(objects->Lookup(fill), nullptr);
  EXPECT_EQ(objects->Lookup(outline), nullptr);
  Printed([&] { editor->buildShapeMesh(0, fill, outline, 0, 3e38f, false); });
  EXPECT_EQ(outline, "poly0_stroke_2147483647");
}

TEST_F(PolyMeshTest, AWeldedGroupIsBuiltOnceByItsFirstMemberWithAFullRibbon) {
  qvector<sPolyEntry>& list = editor->editedTx["w"];
  for (int i = 0; i < 3; ++i) {
    sPolyEntry poly = NewPolyEntry();
    poly.linkGroup = i < 2 ? 4 : 0;
    poly.position = {static_cast<float>(i) * 0.5f, 0, 0};
    poly.scale = 3.0f;
    list.push_back(poly);
  }
  editor->currentPolys = &list;
  bool built = true;
  std::string fill, outline;
  EXPECT_FALSE(editor->buildWeldedMesh(list[1], built, fill, outline, false));
  EXPECT_FALSE(built);
  EXPECT_TRUE(fill.empty());
  Printed([&] { editor->buildWeldedMesh(list[0], built, fill, outline, false); });
  EXPECT_TRUE(built);
  const std::string id = std::to_string(list[0].polyID);
  EXPECT_EQ(fill, "polymulti2" + id + "notx");
  EXPECT_EQ(outline, "polymulti2" + id + "_strokemulti_3");
  // Two squares of 300 units, the second 50 units to the right (shifted 10
  // more by the union): 0.01 world units per curve unit.
  const Seen filled = Look(fill);
  EXPECT_NEAR(filled.maxX - filled.minX, (300.0f + 50.0f + 10.0f) * 0.01f, 0.011f);
  const Seen ribbon = Look(outline);
  EXPECT_NEAR((ribbon.maxX - ribbon.minX) - (filled.maxX - filled.minX), 2 * 0.30f, 1e-3f);
  std::vector<int32_t> none;
  EXPECT_FALSE(editor->buildMultiShapeMesh(1, none, fill, outline, 0, 1, nullptr, nullptr, false));
}

TEST_F(PolyMeshTest, NameTokenAndPaintFiles) {
  EXPECT_EQ(cEditor::nameToken("pf_512x1024_stars.png"), "512x1024");
  EXPECT_EQ(cEditor::nameToken("pf_256x256"), "256x256");
  EXPECT_EQ(cEditor::nameToken("plain"), "");
  std::string file = "kept", folder = "kept";
  editor->getPaintFile("shape", 2, file, folder);
  EXPECT_EQ(file, "kept");
  editor->getPaintFile("shape", -1, file, folder);
  EXPECT_EQ(file, "kept");
  editor->getPaintFile("shape", 1, file, folder);
  EXPECT_EQ(file, "missing");
  EXPECT_EQ(folder, "object/editor/shapes/");
  editor->getPaintFile("nothing", 0, file, folder);
  EXPECT_EQ(editor->paints.count("nothing"), 1u);
}

TEST_F(PolyMeshTest, FillWritesTrianglesReversedWithTheColourBytes) {
  qvector<VECTOR3> points;
  points.push_back({0, 0, 0});
  points.push_back({100, 0, 0});
  points.push_back({0, 100, 0});
  editor->fillPolyMesh(points, {0, 1, 2}, "tri", 0x80204060u, 0.01f);
  cMesh* mesh = objects->Lookup("tri")->GetFirstMesh();
  cLockedElements<GFXVertexBuffer> v(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
  cLockedElements<uint32_t> i(mesh->GetIndexBuffer(), BUFFER_LOCK_READ);
  ASSERT_TRUE(v && i);
  EXPECT_EQ(i[0], 2u);
  EXPECT_EQ(i[2], 0u);
  EXPECT_FLOAT_EQ(v[2].z, -1.0f);
  EXPECT_FLOAT_EQ(v[1].x, 1.0f);
  EXPECT_FLOAT_EQ(v[0].r, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(v[0].g, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(v[0].b, 0x60 / 255.0f);
  EXPECT_FLOAT_EQ(v[0].a, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(v[1].u, 0.51f);
  EXPECT_FLOAT_EQ(v[2].v, 0.51f);
}

}  // namespace
}  // namespace zqv
