// The "artwork" table on the play screen with the artwork editor the
// application registers (Mesa under Xvfb): the editor's lifecycle through
// the screen's own messages.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "artwork_gl_fixture.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "gfx/vertex_buffer.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

using namespace zqv;

namespace {

using artworktest::ArtworkTable;

TEST_F(ArtworkTable, InitMakesOneHostThatSavesAndDestroyKeepsTheKeptTextures) {
  if (!Load()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  ASSERT_NE(screen->table, nullptr);

  screen->OnMessage("init_artwork");
  auto* host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  screen->OnMessage("init_artwork");
  EXPECT_EQ(screen->artworkEditor, host) << "a second init keeps the host";
  EXPECT_FALSE(host->active);
  EXPECT_EQ(host->loadPending, 0) << "the slot was loaded once";
  EXPECT_TRUE(screen->table->hooks.preRenderHook) << "the layers' hook";
  EXPECT_TRUE(screen->table->hooks.postRenderHook) << "the outlines' hook";
  cEditor2* editor = host->editor();
  EXPECT_EQ(editor->tableId, "artwork");
  EXPECT_EQ(editor->hostTable, screen->table.get());
  EXPECT_EQ(editor->coverName("1"), "cover_left");
  EXPECT_TRUE(std::filesystem::exists(folder->root + "/artwork_userid_a_editorpoly.dat"));
  EXPECT_TRUE(std::filesystem::exists(folder->root + "/artwork_userid_editorpolyitown.dat"));

  // The lamp marks: a disc of radius 1 and a ring from 1 to 1.06.
  cObjectEntry* ring = kernel->m_manObject->Lookup("ringMesh24");
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(kernel->m_manObject->Lookup("circleMesh24"), nullptr);
  {
    cLockedElements<GFXVertexBuffer> vertices(ring->GetFirstMesh()->GetVertexBuffer(), BUFFER_LOCK_READ);
    ASSERT_TRUE(vertices);
    EXPECT_FLOAT_EQ(vertices[0].z, 1.0f);
    EXPECT_FLOAT_EQ(vertices[1].z, 1.06f);
  }

  ASSERT_NE(kernel->m_manTexture->Lookup("rtg_cubeball_nodel_tx"), nullptr);
  ASSERT_NE(kernel->m_manRenderTarget->Lookup("rtg_cubeball_nodel"), nullptr);
  ASSERT_NE(kernel->m_manTexture->Lookup("rtg_mask_tx"), nullptr);

  screen->OnMessage("destroy_artwork");
  EXPECT_EQ(screen->artworkEditor, nullptr);
  // Released resources go at the managers' next collection.
  kernel->m_manRenderTarget->GC();
  kernel->m_manTexture->GC();
  EXPECT_NE(kernel->m_manTexture->Lookup("rtg_cubeball_nodel_tx"), nullptr) << "kept for the table";
  EXPECT_EQ(kernel->m_manRenderTarget->Lookup("rtg_cubeball_nodel"), nullptr);
  EXPECT_EQ(kernel->m_manTexture->Lookup("rtg_cubeball_nodel_dp"), nullptr);
  EXPECT_EQ(kernel->m_manTexture->Lookup("rtg_mask_tx"), nullptr);
  EXPECT_EQ(kernel->m_manRenderTarget->Lookup("rtg_mask"), nullptr);
}

TEST_F(ArtworkTable, LampMarksAreMeasuredOnceAndDrawnRingThenDisc) {
  if (!Load()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  screen->OnMessage("init_artwork");
  auto* host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  cEditor2* editor = host->editor();
  cObjectEntry* model = kernel->m_manObject->Lookup("artwork");
  ASSERT_NE(model, nullptr) << "the table's model";
  int32_t lamps = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->l_pPhySettings.Device == cEditor2::kPlainLamp) ++lamps;
  }
  ASSERT_GT(lamps, 0) << "the artwork table has plain lamps";

  auto draw = [&] {
    testing::internal::CaptureStdout();
    device->BeginScene(0);
    editor->drawLampMarks(nullptr);
    device->EndScene();
    return testing::internal::GetCapturedStdout();
  };
  // The first composition of the playfield measured them.
  EXPECT_EQ(static_cast<int32_t>(editor->lampMarks().lampSizes.size()), lamps);
  EXPECT_TRUE(std::filesystem::exists(folder->root + "/artwork_editorlamp.xml"));
  // Each lamp is a 1.8 quad whose texture is opaque in a centred disc of
  // 0.8 of its width: measured from the texels the upload no longer keeps.
  for (int32_t i = 0; i < lamps; ++i) {
    const sLampSize& size = editor->lampMarks().lampSizes[i];
    EXPECT_NEAR(size.x, 1.3f, 0.15f) << "lamp " << i;
    EXPECT_NEAR(size.y, 1.3f, 0.15f) << "lamp " << i;
    EXPECT_NEAR(size.z, 0.0f, 0.15f) << "lamp " << i;
    EXPECT_NEAR(size.w, 0.0f, 0.15f) << "lamp " << i;
  }
  const int32_t start = editor->drawOrder;
  EXPECT_EQ(draw().find("NEWLAMP!"), std::string::npos);
  EXPECT_EQ(editor->drawOrder, start + 2 * lamps);

  auto zOrder = [&](const char* name) {
    return sMeshRenderState::Read(kernel->m_manObject->Lookup(name)->GetFirstMesh()->RenderState->ZOrder);
  };
  EXPECT_EQ(zOrder("ringMesh24"), 900);
  EXPECT_EQ(zOrder("circleMesh24"), 901);

  editor->lampMarks().lampBorderEna = 0;
  draw();
  EXPECT_EQ(editor->drawOrder, start + 3 * lamps) << "only the discs";

  // The shipped library: the wooden rainbow comes from the artwork folder.
  std::string fill;
  EXPECT_TRUE(editor->buildRainbow(2, fill));
  EXPECT_EQ(fill, "simpleQuad64x64");
  EXPECT_NE(kernel->m_manTexture->Lookup("wood02"), nullptr);
  screen->OnMessage("destroy_artwork");
}

}  // namespace
