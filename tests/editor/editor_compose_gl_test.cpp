// The playfield artwork composition, recorded through the object manager's
// draw list (what is drawn, in which order, with which matrix, override and
// colour) and, for the texture pass, drawn for real and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_ids.h"
#include "editor/internal/compose.h"
#include "editor_content_fixture.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "support/element_handle.h"

namespace zqv {
namespace {

using editortest::Printed;
using editortest::RecordingList;
using editortest::sDraw;

const char* kComposeLibrary = R"(<library>
  <group id="rivovid" path="fixture"><entry file="table"><mesh id="*playfield*" texture="pf"/></entry></group>
  <group id="cover" path="fixture"><entry file="cover"><mesh id="*matcover*" texture="pf"/></entry></group>
  <texture id="pf" path="fixture"><entry file="fixture"/></texture>
  <paint id="shape" path="shapes"><entry file="square"/><entry file="square"/><entry file="square"/></paint>
  <paint id="text" path="texts"><entry file="letter"/></paint>
  <paint id="gradient" path="gradients"><entry file="grad"/></paint>
  <paint id="pattern" path="patterns"><entry file="wide"/></paint>
  <paint id="playfield" path="pictures"><entry file="pf_512x512_b"/></paint>
</library>)";

// A 100-unit square, and an outline with a counter.
const char* kSquare = R"(<svg><curve><point value="M"/><point value="0"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="0"/><point value="L"/><point value="100"/><point value="100"/>
  <point value="L"/><point value="0"/><point value="100"/><point value="Z"/></curve></svg>)";
const char* kLetter = R"(<svg><curve><point value="M"/><point value="0"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="0"/><point value="L"/><point value="100"/><point value="150"/>
  <point value="L"/><point value="0"/><point value="150"/><point value="Z"/>
  <point value="M"/><point value="30"/><point value="30"/><point value="L"/><point value="30"/><point value="120"/>
  <point value="L"/><point value="70"/><point value="120"/><point value="L"/><point value="70"/><point value="30"/>
  <point value="Z"/></curve></svg>)";

struct ComposeGL : editortest::EditorContentGL {
  std::unique_ptr<RecordingList> recorder;
  std::string cover;

  bool Begin() {
    files.Add("object/editor/shapes/square.sv", kSquare);
    files.Add("object/editor/texts/letter.sv", kLetter);
    files.Add("object/editor/gradients/grad.tga", test2d::MakeTGA(8, 8));
    files.Add("object/editor/patterns/wide.tga", test2d::MakeTGA(16, 8));
    files.Add("object/editor/pictures/pf_512x512_b.tga", test2d::MakeTGA(8, 8));
    if (!BeginWith(kComposeLibrary)) return false;
    for (int32_t side : {512, 64}) editor->ensureSimpleQuad(side, side);
    cover = Place("cover", {0, 0, 0}, "cv").placeID;
    editor->currentPolys = &editor->editedTx[cover];
    recorder = std::make_unique<RecordingList>(editor.get(), shaders.get());
    return true;
  }
  void TearDown() override {
    objects->SetDrawQueryList(nullptr);
    EditorContentGL::TearDown();
  }
  testsupport::ElementHandle<qvector<sPolyEntry>> Add(int32_t kind, int32_t name, int32_t layer) {
    sPolyEntry poly = NewPolyEntry();
    poly.isArtwork = kind;
    poly.name = name;
    poly.layer = layer;
    // Room kept so the references handed out earlier in a test stay valid.
    editor->currentPolys->reserve(64);
    editor->currentPolys->push_back(poly);
    return {editor->currentPolys, editor->currentPolys->size() - 1};
  }
  // One composition recorded (the builders print their names).
  void Compose(int32_t pass, const char* plain, const char* textured, int32_t forTexture, bool gradientsOnly) {
    recorder->draws.clear();
    objects->SetDrawQueryList(recorder.get());
    Printed([&] { editor->drawPolygons(pass, plain, textured, cover.c_str(), forTexture, gradientsOnly); });
    objects->SetDrawQueryList(nullptr);
  }
  void Scene() { Compose(1, nullptr, nullptr, 0, false); }
};

#define BEGIN_OR_SKIP() \
  if (!Begin()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST(ComposePickColour, SevenBitsInEachOddChannel) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {0, 0xFF010101u}, {127, 0xFF0101FFu}, {128, 0xFF010301u}, {16384, 0xFF030101u}, {32767, 0xFF03FFFFu}};
  for (const auto& [id, color] : cases) {
    EXPECT_EQ(cEditorCompose::polyPickColor(id), color) << id;
    const uint32_t r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    EXPECT_EQ(static_cast<int32_t>((r >> 1) << 14 | (g >> 1) << 7 | (b >> 1)), id);
  }
}

TEST_F(ComposeGL, LayersDrawLowestFirstAndEqualLayersInListOrder) {
  BEGIN_OR_SKIP();
  const int32_t a = Add(0, 0, 2)->polyID;
  Add(0, 1, 1);
  Add(0, 2, 2);
  Scene();
  EXPECT_EQ(recorder->Named("poly"),
            (std::vector<std::string>{"poly1_msh", "poly1_stroke_1_msh", "poly0_msh", "poly0_stroke_1_msh", "poly2_msh",
                                      "poly2_stroke_1_msh"}));
  // The list itself is left in layer order; the pick id of the last drawn.
  EXPECT_EQ((*editor->currentPolys)[1].polyID, a);
  EXPECT_EQ(recorder->Find("poly0_msh")->pickId, cEditorCompose::polyPickColor(a));
  EXPECT_EQ(recorder->Find("poly0_msh")->shader, "");
  // Its bounds: the 100-unit square at 0.01, times 10 / 10 and its scale.
  EXPECT_FLOAT_EQ((*editor->currentPolys)[1].bounds[0], -0.5f);
  EXPECT_FLOAT_EQ((*editor->currentPolys)[1].bounds[5], 0.5f);
}

TEST_F(ComposeGL, GradientsOnlyInTheTexturePass) {
  BEGIN_OR_SKIP();
  Add(0, 0, 1);
  Add(4, 0, 2);
  Scene();
  EXPECT_TRUE(recorder->Named("simpleQuad64x64").empty());
  EXPECT_FALSE(recorder->Named("poly0_msh").empty());
  Compose(0, "ed_color_indx", "ed_color_indx_tx", 0, false);
  EXPECT_TRUE(recorder->Named("simpleQuad64x64").empty());
  EXPECT_EQ(recorder->Find("poly0_msh")->shader, "ed_color_indx");
  Compose(0, "ed_playfield", "ed_playfield_tx", 1, true);
  EXPECT_EQ(recorder->Named("simpleQuad64x64").size(), 1u);
  EXPECT_TRUE(recorder->Named("poly").empty());
  // The cover's own outline closes every texture pass.
  EXPECT_EQ(recorder->draws.back().mesh, "cover_stroke__msh");
  EXPECT_EQ(recorder->draws.back().shader, "ed_playfield");
  EXPECT_EQ(recorder->Find("simpleQuad64x64_msh")->shader, "ed_playfield_tx");
  Compose(0, "ed_playfield", "ed_playfield_tx", 1, false);
  EXPECT_EQ(recorder->Named("simpleQuad64x64").size(), 1u);
}

TEST_F(ComposeGL, TextOnAMirroredObjectReadsAndBordersFollowTheirBit) {
  BEGIN_OR_SKIP();
  editor->findPlaced(cover)->mirroredX = 1;
  Add(2, 0, 1)->hasBorder = 2;
  Add(0, 0, 2);
  Scene();
  const sDraw* text = recorder->Find("polytext0_msh");
  const sDraw* shape = recorder->Find("poly0_msh");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(shape, nullptr);
  EXPECT_GT(text->matrix.m[0], 0.0f);  // mirrored twice: reads as written
  EXPECT_LT(shape->matrix.m[0], 0.0f);
  EXPECT_TRUE(recorder->Named("polytext0_stroke_").empty());  // bit 0 of 2 is clear
  EXPECT_FALSE(recorder->Named("poly0_stroke_").empty());
}

TEST_F(ComposeGL, PicturesPatternsAndGradientsLoseTheirBorder) {
  BEGIN_OR_SKIP();
  Add(1, 0, 1);
  Add(3, 0, 2);
  Add(4, 0, 3);
  Add(2, 0, 4);
  Scene();
  const qvector<sPolyEntry>& list = *editor->currentPolys;
  EXPECT_EQ(list[0].hasBorder, 0);
  EXPECT_EQ(list[1].hasBorder, 0);
  EXPECT_EQ(list[2].hasBorder, 0);
  EXPECT_EQ(list[3].hasBorder, 1);
  EXPECT_FALSE(recorder->Named("simpleQuad512x512").empty());
}

TEST_F(ComposeGL, MeshesNoEntryUsesAreReleasedAtTheNextComposition) {
  BEGIN_OR_SKIP();
  Add(0, 0, 1)->scale = 1.0f;
  Add(0, 0, 2)->scale = 2.0f;
  auto first = Add(0, 1, 3);
  first->linkGroup = 6;
  Add(0, 2, 4)->linkGroup = 6;
  Scene();
  const std::string welded = recorder->Named("polymulti").front();
  const std::string fill = welded.substr(0, welded.size() - 4);
  ASSERT_NE(objects->Lookup("poly0_stroke_2"), nullptr);
  ASSERT_NE(objects->Lookup(fill), nullptr);
  // The second shape and the welded pair go.
  qvector<sPolyEntry>& list = *editor->currentPolys;
  list.erase(list.begin() + 1, list.end());
  Scene();
  EXPECT_TRUE(objects->Lookup("poly0_stroke_2")->IsMarkedForClearUp());
  EXPECT_TRUE(objects->Lookup(fill)->IsMarkedForClearUp());
  EXPECT_FALSE(objects->Lookup("poly0_stroke_1")->IsMarkedForClearUp());
  EXPECT_EQ(editor->meshGenerations.count("poly0_stroke_2"), 0u);
  EXPECT_EQ(editor->meshGenerations.count("poly0_stroke_1"), 1u);
}

TEST_F(ComposeGL, AWeldedGroupDrawsOneMeshAtItsFirstMember) {
  BEGIN_OR_SKIP();
  for (int i = 0; i < 3; ++i) {
    auto poly = Add(0, i, 1);
    poly->linkGroup = 3;
    poly->position = {2.0f * static_cast<float>(i) + 1.0f, 0, -1.0f};
  }
  Scene();
  const std::vector<std::string> drawn = recorder->Named("polymulti");
  ASSERT_EQ(drawn.size(), 2u);  // the fill and its outline
  const sDraw* fill = recorder->Find(drawn.front());
  EXPECT_FLOAT_EQ(fill->matrix.m[12], 1.0f);
  EXPECT_FLOAT_EQ(fill->matrix.m[14], -1.0f);
  const qvector<sPolyEntry>& list = *editor->currentPolys;
  EXPECT_NE(list[0].bounds[3], 0.0f);
  EXPECT_FLOAT_EQ(list[1].bounds[3], 0.0f);
  EXPECT_FLOAT_EQ(list[2].bounds[3], 0.0f);
}

TEST_F(ComposeGL, ARedSquareLandsAtTheCentreOfTheTablesTarget) {
  BEGIN_OR_SKIP();
  sPlacedObject& table = editor->placed.front();
  editor->currentPolys = &editor->editedTx[table.placeID];
  auto square = Add(0, 0, 1);
  square->color = 0xFFFF0000u;
  square->scale = 2.0f;
  square->hasBorder = 0;
  editor->createPlayfieldTargets();
  Printed([&] { editor->rebuildPolyTexture(false); });
  cRenderTarget* target = targets->Lookup("rtg_playfield_" + table.placeID);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetPixel(2, 0.5f, 0.5f, true) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(target->GetPixel(2, 0.1f, 0.1f, true) & 0xFFFFFFu, 0u);
  EXPECT_EQ(shaders->GetOverride(), nullptr);
}

}  // namespace
}  // namespace zqv
