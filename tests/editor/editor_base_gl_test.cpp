// The base tools and the playfield targets on a real OpenGL context (a
// hidden window; Xvfb with Mesa on test machines).
#include <gtest/gtest.h>

#include "editor_gl_fixture.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

using editortest::EditorGLFixture;
using editortest::Printed;

const char* kBaseLibrary = R"(<library>
  <group id="rivovid"><entry file="table_model"/></group>
  <group id="wide"><entry file="wide_model"><mesh id="*playfield*"/></entry></group>
  <group id="small"><base file="small_model"/></group>
  <group id="plain"><entry file="plain_model"/></group>
  <group id="empty"/>
</library>)";

#define START_OR_SKIP(library) \
  if (!StartEditor(library)) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(EditorGLFixture, SimpleQuadIsMadeOnceAndSpansTheUnitSquare) {
  START_OR_SKIP(kBaseLibrary);
  editor->ensureSimpleQuad(64, 64);
  editor->ensureSimpleQuad(64, 64);
  EXPECT_EQ(std::count(editor->meshObjectNames.begin(), editor->meshObjectNames.end(), "simpleQuad64x64"), 1);
  cObjectEntry* quad = objects->Lookup("simpleQuad64x64");
  ASSERT_NE(quad, nullptr);
  cMesh* mesh = quad->GetFirstMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->Name, "simpleQuad64x64_msh");
  EXPECT_EQ(mesh->Next, nullptr);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Textured), 1);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Alpha), 1);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->DepthTest), 0);
  cLockedElements<GFXVertexBuffer> v(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
  cLockedElements<uint32_t> i(mesh->GetIndexBuffer(), BUFFER_LOCK_READ);
  ASSERT_TRUE(v && i);
  EXPECT_FLOAT_EQ(v[0].x, -1.0f);
  EXPECT_FLOAT_EQ(v[0].z, -1.0f);
  EXPECT_FLOAT_EQ(v[2].x, 1.0f);
  EXPECT_FLOAT_EQ(v[2].z, 1.0f);
  EXPECT_FLOAT_EQ(v[0].v, 1.0f);
  EXPECT_FLOAT_EQ(v[3].a, 1.0f);
  EXPECT_EQ(i[5], 3u);
}

TEST_F(EditorGLFixture, LineMeshWithoutDataStillMakesItsMesh) {
  START_OR_SKIP(kBaseLibrary);
  editor->createLineMesh(0, 0, "emptyLines");
  cObjectEntry* object = objects->Lookup("emptyLines");
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->GetMesh("emptyLines_msh"), nullptr);
  EXPECT_EQ(object->GetFirstMesh()->VertexCount, 0);
  // Made again under the same name, the old mesh is replaced.
  editor->createLineMesh(4, 6, "emptyLines");
  EXPECT_EQ(object->GetFirstMesh()->Next, nullptr);
  EXPECT_EQ(object->GetFirstMesh()->VertexCount, 4);
}

TEST_F(EditorGLFixture, MeshSettingsReachEveryMeshOrPrintTheMissingObject) {
  START_OR_SKIP(kBaseLibrary);
  editor->createLineMesh(3, 3, "lines");
  editor->setMeshCulling("lines", 2);
  cMesh* mesh = objects->Lookup("lines")->GetFirstMesh();
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Culling), 2);
  editor->setMeshTexture("lines", 1, nullptr, 0);
  EXPECT_EQ(sMeshRenderState::Read(mesh->RenderState->Textured), 1);
  EXPECT_EQ(mesh->GetTexture(0), nullptr);
  EXPECT_EQ(Printed([&] { editor->setMeshCulling("nothing", 0); }), "ERrOR nothing meshSettingsCull\n");
  EXPECT_EQ(Printed([&] { editor->setMeshTextured("nothing", 0); }), "ERrOR nothing meshSettingsCull\n");
  EXPECT_EQ(Printed([&] { editor->setMeshTexture("nothing", 0, nullptr, 0); }), "ERrOR nothing meshSettingsTexture\n");
}

TEST_F(EditorGLFixture, PlayfieldTargetsAreSizedByThePlayfieldMesh) {
  START_OR_SKIP(kBaseLibrary);
  AddFlatObject("wide_model", "playfield_top", -5.0f, -0.5f, 5.0f, 0.5f);
  AddFlatObject("small_model", "matcover1", 0.0f, 0.0f, 1.0f, 20.0f);
  AddFlatObject("plain_model", "body", 0.0f, 0.0f, 10.0f, 10.0f);
  struct Case {
    const char* group;
    int32_t width;
    int32_t height;
  };
  for (const Case& c : {Case{"wide", 512, 32}, Case{"small", 32, 1024}, Case{"plain", 32, 32}}) {
    sPlacedObject object;
    object.placeID = std::string("p_") + c.group;
    object.groupID = c.group;
    editor->placed.push_back(object);
    const std::string name = editor->playfieldTarget(object.placeID);
    ASSERT_EQ(name, "rtg_playfield_p_" + std::string(c.group));
    cTexture* texture = textures->Lookup(name + "_tx");
    ASSERT_NE(texture, nullptr) << c.group;
    EXPECT_EQ(texture->GetWidth(), c.width) << c.group;
    EXPECT_EQ(texture->GetHeight(), c.height) << c.group;
    cRenderTarget* target = targets->Lookup(name);
    ASSERT_NE(target, nullptr);
    // Eight samples where the device has them.
    EXPECT_EQ(target->GetSamples(), std::min(8, device->GetRenderState(CXD3D_RS_MAXSAMPLES)));
    // The second call finds the name and makes nothing.
    const size_t names = editor->generatedNames.size();
    EXPECT_EQ(editor->playfieldTarget(object.placeID), name);
    EXPECT_EQ(editor->generatedNames.size(), names);
  }
  // No object, a missing group and a group with nothing give no target.
  sPlacedObject lost;
  lost.placeID = "lost";
  lost.groupID = "nowhere";
  editor->placed.push_back(lost);
  sPlacedObject empty;
  empty.placeID = "hollow";
  empty.groupID = "empty";
  editor->placed.push_back(empty);
  EXPECT_EQ(editor->playfieldTarget("absent"), "");
  EXPECT_EQ(editor->playfieldTarget("lost"), "");
  EXPECT_EQ(editor->playfieldTarget("hollow"), "");
}

TEST_F(EditorGLFixture, IconCountersOfOneAndAboveTenThousandReleaseNothing) {
  START_OR_SKIP(kBaseLibrary);
  textures->Create("rtg_icon1_tx", 1, 16, 16, 1);
  for (int32_t counter : {1, 10001, -4}) {
    editor->itemCounter = counter;
    EXPECT_EQ(editor->releaseNumberedTargets(), 1) << counter;
    EXPECT_EQ(editor->itemCounter, 1);
    EXPECT_FALSE(textures->Lookup("rtg_icon1_tx")->IsMarkedForClearUp());
  }
  editor->itemCounter = 3;
  EXPECT_EQ(editor->releaseNumberedTargets(), 3);
  EXPECT_TRUE(textures->Lookup("rtg_icon1_tx")->IsMarkedForClearUp());
}

}  // namespace
}  // namespace zqv
