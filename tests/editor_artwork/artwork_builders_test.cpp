// The artwork's shape builders over the table editor's polygon mesh
// builder: the library lookup, the wood rule and the link groups.
#include <gtest/gtest.h>

#include <memory>

#include "../editor/editor_fixture.h"
#include "editor/artwork/artwork_editor.h"
#include "fs/mem_file.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {
namespace {

const char* kSquareCurve = R"(<svg><curve>
  <point value="M"/><point value="0"/><point value="0"/><point value="L"/><point value="100"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="100"/><point value="L"/><point value="0"/><point value="100"/>
  <point value="Z"/></curve></svg>)";

struct ArtworkBuilders : testing::Test {
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cEditor2> editor;

  void SetUp() override {
    GetKernel()->m_manObject = objects.get();
    cFileMan_MemData::RegisterCopy("object/artwork/txedit/shapes/square.sv", kSquareCurve);
    editor = std::make_unique<cEditor2>("none", "none");
    editor->paints["shape"] = {"shapes", {"square"}};
  }
  void TearDown() override {
    editor.reset();
    cFileMan_MemData::Unregister("object/artwork/txedit/shapes/square.sv");
    GetKernel()->m_manObject = nullptr;
  }
  cMesh* First(const std::string& name) {
    cObjectEntry* object = objects->Lookup(name);
    return object != nullptr ? object->GetFirstMesh() : nullptr;
  }
};

TEST_F(ArtworkBuilders, PlainShapesAreTexturedWithWoodToo) {
  std::string fill, border;
  bool wood = true;
  editortest::Printed([&] { wood = editor->buildShape(0, fill, border, 0xFF00FF00u, 2.0f, false); });
  EXPECT_FALSE(wood);
  EXPECT_EQ(fill, "poly0");
  EXPECT_EQ(border, "poly0_stroke_2");
  ASSERT_NE(First(fill), nullptr);
  ASSERT_NE(First(border), nullptr);
  EXPECT_EQ(sMeshRenderState::Read(First(fill)->RenderState->Textured), 1);

  editortest::Printed([&] { wood = editor->buildShape(0, fill, border, 0xFF00FF00u, 1.0f, true); });
  EXPECT_TRUE(wood);
  editortest::Printed([&] { wood = editor->buildShape(5, fill, border, 0xFF00FF00u, 1.0f, true); });
  EXPECT_FALSE(wood) << "a shape the library lacks";
}

TEST_F(ArtworkBuilders, LinkGroupsBuildByTheirFirstMemberAndRebuildOnRequest) {
  qvector<sArtworkPoly> polys;
  for (int32_t i = 0; i < 3; ++i) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.linkGroup = i == 1 ? 0 : 4;
    poly.position = {static_cast<float>(i), 0, 0};
    polys.push_back(poly);
  }
  std::string fill, border;
  bool built = true, first = true;
  editor->buildLinkGroup(polys.at(2), built, first, fill, border, false, polys, false);
  EXPECT_FALSE(built);
  EXPECT_FALSE(first);

  editortest::Printed([&] { editor->buildLinkGroup(polys.at(0), built, first, fill, border, false, polys, false); });
  EXPECT_TRUE(built);
  EXPECT_TRUE(first);
  EXPECT_EQ(fill, "polymulti2" + std::to_string(polys.at(0).polyID) + "notx");
  cMesh* before = First(fill);
  ASSERT_NE(before, nullptr);
  editortest::Printed([&] { editor->buildLinkGroup(polys.at(0), built, first, fill, border, false, polys, false); });
  EXPECT_EQ(First(fill), before) << "kept without the rebuild flag";
  const std::string printed =
      editortest::Printed([&] { editor->buildLinkGroup(polys.at(0), built, first, fill, border, false, polys, true); });
  EXPECT_NE(printed.find(fill), std::string::npos) << "built again with the flag";
  EXPECT_NE(First(fill), nullptr);
}

TEST_F(ArtworkBuilders, TextsAreSizeFifteenAndKeepTheGivenSizeInTheBorderName) {
  cFileMan_MemData::RegisterCopy("object/artwork/txedit/letters/a.sv", kSquareCurve);
  editor->paints["text"] = {"letters", {"a"}};
  std::string fill, border;
  VECTOR3 size{10, 10, 10};
  bool textured = true;
  editortest::Printed([&] { textured = editor->buildText(0, fill, border, 0xFFFFFFFFu, size); });
  cFileMan_MemData::Unregister("object/artwork/txedit/letters/a.sv");
  EXPECT_FALSE(textured);
  EXPECT_EQ(size.x, 15.0f);
  EXPECT_EQ(size.z, 15.0f);
  EXPECT_EQ(fill, "polytext0");
  EXPECT_EQ(border, "polytext0_stroke_10");
  ASSERT_NE(First(fill), nullptr);
  EXPECT_EQ(sMeshRenderState::Read(First(fill)->RenderState->Textured), 1);
}

TEST_F(ArtworkBuilders, PicturesNeedTheirFile) {
  editor->paints["playfield"] = {"pictures", {"pf_512x512_star"}};
  std::string fill;
  VECTOR3 size{};
  EXPECT_TRUE(editor->buildArtwork(0, fill, size));
  EXPECT_EQ(fill, "simpleQuad512x512");
  EXPECT_EQ(size.x, 9.0f);
  fill.clear();
  EXPECT_FALSE(editor->buildArtwork(1, fill, size));
  EXPECT_TRUE(fill.empty());
}

// A box's top face (up) and its four walls, each face with its own
// vertices, from height low to high.
void AddBox(std::vector<GFXVertexBuffer>& v, std::vector<uint32_t>& i, float x0, float z0, float x1, float z1,
            float low, float high) {
  auto quad = [&](VECTOR3 a, VECTOR3 b, VECTOR3 c, VECTOR3 d, float ny) {
    const auto base = static_cast<uint32_t>(v.size());
    for (const VECTOR3& p : {a, b, c, d}) {
      GFXVertexBuffer vertex{};
      vertex.x = p.x, vertex.y = p.y, vertex.z = p.z, vertex.ny = ny;
      v.push_back(vertex);
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) i.push_back(base + k);
  };
  quad({x0, high, z0}, {x1, high, z0}, {x1, high, z1}, {x0, high, z1}, 1.0f);
  quad({x0, high, z0}, {x1, high, z0}, {x1, low, z0}, {x0, low, z0}, 0.0f);
  quad({x1, high, z0}, {x1, high, z1}, {x1, low, z1}, {x1, low, z0}, 0.0f);
  quad({x1, high, z1}, {x0, high, z1}, {x0, low, z1}, {x1, low, z1}, 0.0f);
  quad({x0, high, z1}, {x0, high, z0}, {x0, low, z0}, {x0, low, z1}, 0.0f);
}

TEST_F(ArtworkBuilders, ACoverWithTwoTopsGivesTwoLoopsAndOneOutlineAtItsLowestHeight) {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<uint32_t> indices;
  AddBox(vertices, indices, 0, 0, 2, 2, 0, 1);
  AddBox(vertices, indices, 5, 0, 7, 3, 0, 0.5f);
  indices.insert(indices.end(), {0, 1, 999});  // a triangle past the vertices is passed over

  qvector<qvector<VECTOR3>> loops;
  editortest::Printed([&] { loops = CoverLoops(vertices.data(), vertices.size(), indices.data(), indices.size()); });
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops.at(0).size(), 4u);
  EXPECT_EQ(loops.at(1).size(), 4u);
  EXPECT_EQ(loops.at(0).at(0).z, 1.0f) << "the height comes last";
  EXPECT_EQ(loops.at(1).at(0).z, 0.5f);

  // The same cover as a mesh, placed 10 up and 20 along x.
  editor->createLineMesh(static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size() - 3), "cover");
  cMesh* cover = First("cover");
  ASSERT_NE(cover, nullptr);
  {
    cLockedElements<GFXVertexBuffer> v(cover->GetVertexBuffer(), BUFFER_LOCK_WRITE);
    cLockedElements<uint32_t> i(cover->GetIndexBuffer(), BUFFER_LOCK_WRITE);
    for (size_t k = 0; k < vertices.size(); ++k) v[k] = vertices[k];
    for (size_t k = 0; k + 3 < indices.size(); ++k) i[k] = indices[k];
  }
  MATRIX4 placement;
  MatrixTranslation(&placement, 20.0f, 10.0f, 0.0f);
  cover->SetLocalMatrix(placement);
  std::string name;
  editortest::Printed([&] { editor->buildCoverStroke(name, cover); });
  EXPECT_EQ(name, "cover_msh_stroke_");
  cMesh* outline = First(name);
  ASSERT_NE(outline, nullptr);
  const sBoundingBox box = outline->GetBoundingBox(false);
  EXPECT_NEAR(box.Min.y, 10.5f, 1e-4f) << "the lower top of the two";
  EXPECT_NEAR(box.Max.y, 10.5f, 1e-4f);
  EXPECT_LT(box.Min.x, 20.5f);
  EXPECT_GT(box.Max.x, 26.5f) << "both rims in one outline";
}

}  // namespace
}  // namespace zqv
