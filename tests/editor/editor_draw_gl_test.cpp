// The table editor's drawing on a real OpenGL context (a hidden window; Xvfb
// with Mesa on test machines): the parts of placed objects with their
// references, the index pass, edited textures, materials, playfield items,
// cover outlines and the object view. Fixture models come from the
// generator (object/editor/fixture/ in the package the build makes), the
// editor's shaders from the sources.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/atlas_gen.h"
#include "editor/internal/model_parts.h"
#include "editor_content_fixture.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/mesh.h"

namespace zqv {
namespace {

using editortest::Printed;

struct EditorDrawGL : editortest::EditorContentGL {
  bool Begin() { return BeginWith(editortest::kContentLibrary); }
};

#define BEGIN_OR_SKIP() \
  if (!Begin()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

// The 24-bit pick id of a pixel read as 0xAABBGGRR.
uint32_t PickId(uint32_t pixel) { return (pixel & 255) << 16 | ((pixel >> 8) & 255) << 8 | ((pixel >> 16) & 255); }

TEST_F(EditorDrawGL, TheEditorsShadersBuild) {
  BEGIN_OR_SKIP();
  std::vector<std::string> names(std::begin(editortest::kEditorShaders), std::end(editortest::kEditorShaders));
  shaders->GetShader("shader/", "ssao", 1);
  names.push_back("ssao");
  for (const std::string& name : names) {
    cShader* shader = shaders->Lookup(name);
    ASSERT_NE(shader, nullptr) << name;
    shaders->Bind(shader);
    shader->prepare(cShader::kShaderVertexFormat);
    EXPECT_NE(shader->getProgram(), 0u) << name;
    GLint linked = 0;
    if (shader->getProgram() != 0) glGetProgramiv(shader->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << name;
  }
}

TEST_F(EditorDrawGL, TheIndexPassReadsEveryObjectsNumberBack) {
  BEGIN_OR_SKIP();
  IdentityCamera();
  cRenderTarget* index = targets->Lookup("rtg_indx");
  editor->clearPlaced();
  editor->renderIndexPass();
  EXPECT_EQ(PickId(index->GetPixel(2, 0.5f, 0.5f, true)), 0xFFFFFFu);  // an empty table is nothing

  constexpr int kColumns = 20;
  constexpr int kCount = 300;
  std::vector<VECTOR3> places;
  for (int k = 0; k < kCount; ++k) {
    const VECTOR3 p{-0.95f + 0.1f * static_cast<float>(k % kColumns), -0.95f + 0.1f * static_cast<float>(k / kColumns),
                    0.5f};
    Place("picker", p, "pick" + std::to_string(k));
    places.push_back(p);
  }
  editor->renderIndexPass();
  EXPECT_EQ(editor->highestPickId, kCount);
  EXPECT_EQ(editor->indexPass, 0);
  // Where row 0 landed tells which way the target is flipped.
  const auto read = [&](int k, bool flipped) {
    const float u = (places[k].x + 1.0f) / 2.0f;
    const float v = flipped ? (1.0f - places[k].y) / 2.0f : (places[k].y + 1.0f) / 2.0f;
    return index->GetPixel(2, u, v, true);
  };
  const bool flipped = PickId(read(0, false)) != 1u;
  const uint32_t first = read(0, flipped);
  EXPECT_EQ(first & 0xFFFFFFu, 0x010000u);  // (0, 0, 1/256) is red 0, green 0, blue 1
  for (int id : {1, 2, 255, 256, 257, kCount})
    EXPECT_EQ(PickId(read(id - 1, flipped)), static_cast<uint32_t>(id)) << id;
}

TEST_F(EditorDrawGL, PartsShareTheirModelAndStaticEntriesStandAtTheIdentity) {
  BEGIN_OR_SKIP();
  Place("cap", {1, 0, 2}, "c1");
  sPlacedObject& second = Place("cap", {-3, 0, 4}, "c2");
  for (sPlacedObject& object : editor->placed) editor->drawPlacedObject(object);
  cObjectEntry* cap = Model("cap");
  ASSERT_NE(cap, nullptr);
  MATRIX4 expected, placement, held;
  cEditor::placementMatrix(&placement, second, false);
  cEditorModelParts::partMatrix(&expected, cap, placement);
  cap->GetMatrix(&held);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(held.m[i], expected.m[i]) << i;

  sPlacedObject& lamp = Place("lamp", {5, 0, 5}, "l1");
  editor->drawPlacedObject(lamp);
  cObjectEntry* big = Model("big");
  ASSERT_NE(big, nullptr);
  big->GetMatrix(&held);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(held.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  lamp.position.x = kParkedX;
  editor->drawPlacedObject(lamp);
  big->GetMatrix(&held);
  EXPECT_FLOAT_EQ(held.m[12], kParkedX);
  EXPECT_FLOAT_EQ(held.m[14], 5.0f);
}

TEST_F(EditorDrawGL, AtlasItemsGrowBelowADiagonalOfFifteen) {
  BEGIN_OR_SKIP();
  Place("cap", {0, 0, 0}, "small");
  Place("lamp", {kParkedX, 0, 0}, "large");
  for (sPlacedObject& object : editor->placed) editor->drawPlacedObject(object);
  ASSERT_EQ(editor->atlasRects.count("capsmall"), 1u);
  ASSERT_EQ(editor->atlasRects.count("biglarge"), 1u);
  int32_t bin = -1;
  // Rectangles: x, y, width, height.
  const std::array<float, 4> small = atlas.GetPixelRect("capsmall", &bin);
  const double d = std::sqrt(3.0 * 0.25);  // the 0.5 box
  const double s = 15.0 / d * 0.5 + 0.5;
  EXPECT_EQ(static_cast<int>(small[2]), static_cast<int>(2.0 * s * 0.5));
  const std::array<float, 4> large = atlas.GetPixelRect("biglarge", &bin);
  EXPECT_EQ(static_cast<int>(large[2]), 40);  // 2 x 20, unscaled
  EXPECT_EQ(static_cast<int>(large[3]), 20);
}

TEST_F(EditorDrawGL, ReferencesAttachAtEveryMatchingMeshAndHideByName) {
  BEGIN_OR_SKIP();
  Place("post", {0, 0, 0}, "p1");
  editor->placed.pop_front();  // the table object
  editor->refreshPlacedObjects(nullptr);
  EXPECT_EQ(editor->pickNames, (std::vector<std::string>{"post", "cap", "cap"}));
  EXPECT_EQ(editor->refreshing, 0);

  cObjectEntry* post = Model("post");
  ASSERT_NE(post, nullptr);
  cMesh* references = post->GetMesh("references");
  cMesh* reference = post->GetMesh("reference");
  ASSERT_NE(references, nullptr);
  sLibraryGroup& group = editor->groups.at("post");
  MATRIX4 identity;
  MatrixIdentity(&identity);
  const auto visible = [](cMesh* mesh) { return sMeshRenderState::Read(mesh->RenderState->Visible); };
  sMeshRenderState::Write(references->RenderState->Visible, 1);
  editor->modelParts().drawPart(&group, &group.bases[0], identity, "p1");
  EXPECT_EQ(visible(references), 0);
  sMeshRenderState::Write(references->RenderState->Visible, 1);
  editor->modelParts().updatePart(&group, &group.bases[0], identity, "p1");
  EXPECT_EQ(visible(references), 0);
  sMeshRenderState::Write(references->RenderState->Visible, 1);
  sMeshRenderState::Write(reference->RenderState->Visible, 1);
  editor->modelParts().loadPart(&group, &group.bases[0], identity, nullptr, 0);
  EXPECT_EQ(visible(references), 1);
  EXPECT_EQ(visible(reference), 0);
}

TEST_F(EditorDrawGL, EditedTexturesClearToTheObjectsColour) {
  BEGIN_OR_SKIP();
  sPlacedObject& cover = Place("cover", {0, 0, 0}, "cv");
  cover.colorBGRD = 0xFF336699u;
  iRenderTarget* before = device->GetRenderTarget();
  editor->drawEditedTexture("rivovid", false);
  editor->drawEditedTexture("nobody", false);
  EXPECT_EQ(device->GetRenderTarget(), before);
  EXPECT_EQ(targets->Lookup("rtg_playfield_rivovid"), nullptr);
  EXPECT_EQ(targets->Lookup("rtg_playfield_nobody"), nullptr);
  editor->drawEditedTexture("cv", false);
  EXPECT_EQ(device->GetRenderTarget(), before);
  cRenderTarget* target = targets->Lookup("rtg_playfield_cv");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetPixel(2, 0.5f, 0.5f, true) & 0xFFFFFFu, 0x996633u);
}

TEST_F(EditorDrawGL, MaterialsByName) {
  BEGIN_OR_SKIP();
  Place("cap", {0, 0, 0}, "m1");
  editor->drawPlacedObject(editor->placed.back());
  cObjectEntry* cap = Model("cap");
  cMesh* mesh = cap->GetMesh("cap");
  ASSERT_NE(mesh, nullptr);
  cShader* before = mesh->GetShader();
  cTexture* texture = mesh->GetTexture(0);
  // A file index equal to the count changes nothing (and prints while the
  // countdown runs).
  const std::string printed =
      Printed([&] { editor->modelParts().applyMaterial(cap, "cap", "metal", "lamp", 1, "m1"); });
  EXPECT_EQ(printed, "textureID: metal not found  \n");
  EXPECT_EQ(mesh->GetShader(), before);
  EXPECT_EQ(mesh->GetTexture(0), texture);
  editor->modelParts().applyMaterial(cap, "cap", "metal", "lamp", 0, "m1");
  EXPECT_EQ(mesh->GetShader(), shaders->Lookup("reflection_glass"));
  ASSERT_NE(mesh->GetTexture(2), nullptr);
  EXPECT_EQ(mesh->GetTexture(2)->GetName(), "cubes3");
  EXPECT_EQ(mesh->GetTexture(0)->GetName(), "fixture");
  mesh->SetTexture(2, nullptr);
  editor->modelParts().applyMaterial(cap, "cap", "", "standard", 0, "m1");
  EXPECT_EQ(mesh->GetShader(), shaders->Lookup("standard"));
  EXPECT_EQ(mesh->GetTexture(2), nullptr);
  EXPECT_EQ(mesh->GetTexture(0), nullptr);  // no texture set: the slot is emptied
  editor->polyMode = false;
  editor->modelParts().applyMaterial(cap, "cap", "", "cover", 0, "m1");
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Alpha), 1);
}

TEST_F(EditorDrawGL, PlayfieldAndPatternItems) {
  BEGIN_OR_SKIP();
  files.Add("object/editor/patterns/wide.tga", test2d::MakeTGA(128, 64));
  editor->ensureSimpleQuad(64, 64);
  struct Case {
    int32_t number;
    const char* fill;
    float size;
  };
  for (const Case& c :
       {Case{0, "simpleQuad512x1024", 5}, Case{1, "simpleQuad512x512", 9}, Case{2, "simpleQuad256x256", 14}}) {
    std::string fill;
    VECTOR3 size{};
    EXPECT_TRUE(editor->buildPlayfieldItem(c.number, fill, size));
    EXPECT_EQ(fill, c.fill);
    EXPECT_FLOAT_EQ(size.x, c.size);
  }
  std::string fill = "kept";
  VECTOR3 size{1, 1, 1};
  EXPECT_FALSE(editor->buildPlayfieldItem(3, fill, size));
  EXPECT_EQ(fill, "kept");

  EXPECT_TRUE(editor->buildPatternItem(0, fill, size, true));
  EXPECT_EQ(fill, "simpleQuad64x64");
  EXPECT_FLOAT_EQ(size.x, 28.0f);
  EXPECT_FLOAT_EQ(size.y, 14.0f);
  EXPECT_FLOAT_EQ(size.z, 14.0f);
  EXPECT_TRUE(editor->buildPatternItem(0, fill, size, false));
  EXPECT_FLOAT_EQ(size.x, 12.8f);
  EXPECT_FLOAT_EQ(size.y, 6.4f);
  EXPECT_EQ(objects->Lookup("simpleQuad64x64")->GetFirstMesh()->GetTexture(0)->GetWidth(), 128);
  EXPECT_TRUE(editor->buildPatternItem(5, fill, size, false));
  EXPECT_EQ(fill, "");
}

TEST_F(EditorDrawGL, ABoxCoverGivesItsFourTopCornersAndOneCentredStroke) {
  BEGIN_OR_SKIP();
  Place("cover", {0, 0, 0}, "cv");
  editor->drawPlacedObject(editor->placed.back());
  cObjectEntry* cover = Model("cover");
  ASSERT_NE(cover, nullptr);
  sPolyContour outline;
  const std::string printed = Printed([&] { outline = editor->getCoverPoly(cover); });
  EXPECT_EQ(printed, "getCoverPoly..8 8 \n");
  ASSERT_EQ(outline.points.size(), 4u);
  for (const VECTOR3& p : outline.points) {
    EXPECT_FLOAT_EQ(std::fabs(p.x), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(p.y), 3.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
  }
  std::string name;
  Printed([&] { editor->buildCoverStroke(name, cover); });
  EXPECT_EQ(name, "cover_stroke_");
  cObjectEntry* stroke = objects->Lookup(name);
  ASSERT_NE(stroke, nullptr);
  cMesh* mesh = stroke->GetFirstMesh();
  mesh->ComputeBoundingBox();
  VECTOR3 low, high;
  mesh->GetLocalMinMax(&low, &high);
  EXPECT_NEAR(low.x + high.x, 0.0f, 1e-4f);
  EXPECT_NEAR(low.z + high.z, 0.0f, 1e-4f);
  // A ribbon 0.5 wide along the outline, on one side of it.
  EXPECT_TRUE(std::fabs(high.x - 2.0f) < 1e-4f || std::fabs(high.x - 2.5f) < 1e-4f) << high.x;
  EXPECT_TRUE(std::fabs(high.z - 3.0f) < 1e-4f || std::fabs(high.z - 3.5f) < 1e-4f) << high.z;
  const size_t made = editor->meshObjectNames.size();
  Printed([&] { editor->buildCoverStroke(name, cover); });
  EXPECT_EQ(editor->meshObjectNames.size(), made);
  // A model without a playfield or cover mesh has no outline.
  EXPECT_TRUE(editor->getCoverPoly(Model("cap")).points.empty());
}

TEST_F(EditorDrawGL, ScreenCentreLookingDownIsThePointUnderTheCamera) {
  BEGIN_OR_SKIP();
  MATRIX4 view, projection;
  XMatrixLookAt(&view, {3, 10, -2}, {3, 0, -2}, {0, 0, 1});
  XMatrixPerspective(&projection, 0.8f, 4.0f / 3.0f, 1.0f, 100.0f);
  camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  const VECTOR3 point = editor->screenToPlane(1.0f, 0.5f, 0.5f);
  EXPECT_NEAR(point.x, 3.0f, 1e-4f);
  EXPECT_NEAR(point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(point.z, -2.0f, 1e-4f);
}

TEST_F(EditorDrawGL, TheObjectViewShowsTheTableWithAnOutline) {
  BEGIN_OR_SKIP();
  MATRIX4 view, projection;
  XMatrixLookAt(&view, {0, 30, 0}, {0, 0, 0}, {0, 0, 1});
  XMatrixPerspective(&projection, 1.2f, 320.0f / 240.0f, 1.0f, 100.0f);
  camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  // The table's playfield shows its edited texture (cleared to black).
  editor->createPlayfieldTargets();
  editor->drawEditedTexture(editor->placed.front().placeID.c_str(), false);
  device->BeginScene();
  device->Clear(7, 0, 0, 1, 1);
  editor->selection.clear();
  editor->selection.push_back(&editor->placed.front());
  editor->renderScene();
  device->FlushRenderStates();
  std::vector<uint8_t> pixels(320 * 240 * 4);
  glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  device->EndScene();
  const auto at = [&](int x, int y) { return &pixels[static_cast<size_t>((y * 320 + x) * 4)]; };
  const uint8_t* centre = at(160, 120);
  EXPECT_FALSE(centre[0] < 10 && centre[1] < 10 && centre[2] > 245) << "the clear colour shows at the centre";
  int red = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p = at(x, y);
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
    }
  }
  EXPECT_GT(red, 50) << "no outline";
  EXPECT_EQ(editor->render().contourActive, 0);
}

TEST_F(EditorDrawGL, ThePlayfieldViewDarkensAroundTheCurrentObjectAndKeepsItsPlacement) {
  BEGIN_OR_SKIP();
  IdentityCamera();
  sPlacedObject& cover = Place("cover", {0.25f, 0, 0}, "cv");
  editor->createPlayfieldTargets();
  editor->polyMode = true;
  editor->selectedObject = &cover;
  device->BeginScene();
  editor->renderScene();
  device->EndScene();
  EXPECT_FLOAT_EQ(editor->render().currentPlacement.m[12], 0.25f);
  cRenderTarget* mask = targets->Lookup("rtg_mask");
  const uint32_t corner = mask->GetPixel(2, 0.02f, 0.02f, true);
  EXPECT_EQ(corner & 0xFFFFFFu, 0u);
  EXPECT_NEAR(static_cast<double>(corner >> 24), 0.7 * 255.0, 1.0);
  EXPECT_EQ(shaders->GetOverride(), nullptr);
}

}  // namespace
}  // namespace zqv
