// The artwork's shape builders over the table editor's polygon mesh
// builder: the library lookup, the wood rule and the link groups.
#include <gtest/gtest.h>

#include <memory>

#include "../editor/editor_fixture.h"
#include "editor/artwork/artwork_editor.h"
#include "fs/mem_file.h"
#include "kernel/kernel.h"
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

}  // namespace
}  // namespace zqv
