// The artwork's drawing on the "artwork" table (Mesa under Xvfb): per-draw
// shader values through a draw list, the group targets, the pick pass, the
// outlines and the artwork left on the table.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "artwork_gl_fixture.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/group_draw.h"
#include "editor/artwork/internal/group_textures.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "math/matrix.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

using namespace zqv;

namespace {

using artworktest::ArtworkTable;
using artworktest::PixelAt;
using artworktest::ReadTexture;

// Where ZQV_ARTWORK_SHOTS names a folder, the picture goes there as a raw
// RGBA dump (width x height, bottom row first) for a look by eye.
void Shot(const char* name, const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
  const char* folder = std::getenv("ZQV_ARTWORK_SHOTS");
  if (folder == nullptr) return;
  std::ofstream out(
      std::string(folder) + "/" + name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".rgba",
      std::ios::binary);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

struct ArtworkRender : ArtworkTable {
  // A look straight down on the playfield's middle.
  void TopCamera() {
    MATRIX4 view, projection;
    XMatrixLookAt(&view, {0, 300, 0}, {0, 0, 0}, {0, 0, 1});
    XMatrixPerspective(&projection, 0.35f, 1.0f, 10.0f, 1000.0f);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  }
  sArtworkPoly& AddSquare(const std::string& group, VECTOR3 position, uint32_t color, float scale) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.position = position;
    poly.color = color;
    poly.scale = scale;
    poly.layer = 2;
    // Room kept so the references handed out earlier in a test stay valid.
    editor->polyGroups[group].polys.reserve(64);
    editor->polyGroups[group].polys.push_back(poly);
    auto& polys = editor->polyGroups[group].polys;
    return polys.at(polys.size() - 1);
  }
  // The table as the play screen draws it, read back.
  std::vector<uint8_t> TableFrame() {
    screen->table->waitPhysicsIdle();
    MATRIX4 view, projection;
    XMatrixLookAt(&view, {0, 190, -95}, {0, 108, -5}, {0, 1, 0});
    XMatrixPerspective(&projection, 0.9f, 320.0f / 240.0f, 10.0f, 1000.0f);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
    device->BeginScene(0);
    device->Clear(7, 0, 0, 0, 1);
    if (screen->artworkEditor != nullptr && screen->artworkEditor->active) screen->artworkEditor->Render(0);
    screen->RenderTableScene();
    std::vector<uint8_t> pixels(320 * 240 * 4);
    device->FlushRenderStates();
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    device->EndScene();
    return pixels;
  }
  cTexture* Texture(const std::string& name) { return kernel->m_manTexture->Lookup(name); }
};

TEST_F(ArtworkRender, OneMeshQueuedTwiceKeepsTheValuesOfEachDraw) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  cObjectEntry* disc = kernel->m_manObject->Lookup("circleMesh24");
  ASSERT_NE(disc, nullptr);
  cRenderTarget* target = kernel->m_manRenderTarget->Lookup("rtg_indx");
  ASSERT_NE(target, nullptr);
  cShader* shader = kernel->m_manShader->Lookup("ed_playfield");
  ASSERT_NE(shader, nullptr);
  const VECTOR4 rect{-10, -10, 20, 20};

  cDrawQueryList list(kernel->m_manObject);
  device->BeginScene(0);
  device->SetRenderTarget(target);
  device->Clear(3, 0, 0, 0, 1);
  kernel->m_manObject->SetDrawQueryList(&list);
  kernel->m_manShader->SetOverride(shader);
  const struct {
    float x;
    int32_t key;
    uint32_t color;
  } draws[] = {{-5, 100, 0xFFFF0000u}, {5, 101, 0xFF00FF00u}};
  for (const auto& draw : draws) {
    MATRIX4 m;
    MatrixTranslation(&m, draw.x, 0, 0);
    disc->SetMatrix(m);
    sMeshRenderState::Write(disc->GetFirstMesh()->RenderState->MeshIndex, draw.key);
    editor->setDrawUniformFloat4(draw.key, "ed_playfield", "lineColor5", ColorToFloats(draw.color));
    editor->setDrawUniformFloat4(draw.key, "ed_playfield", "playfieldbboxminmax", rect);
    disc->Render();
  }
  EXPECT_EQ(shader->getCallback(), editor);
  kernel->m_manShader->SetOverride(nullptr);
  kernel->m_manObject->SetDrawQueryList(nullptr);
  list.Render(true);

  // Drawn directly with key -1 values: set at once, the callback dropped.
  editor->setDrawUniformFloat4(-1, "ed_playfield", "lineColor5", ColorToFloats(0xFF0000FFu));
  EXPECT_EQ(shader->getCallback(), nullptr);
  MATRIX4 m;
  MatrixTranslation(&m, 0, 0, 5);
  disc->SetMatrix(m);
  sMeshRenderState::Write(disc->GetFirstMesh()->RenderState->MeshIndex, 0);
  kernel->m_manShader->SetOverride(shader);
  disc->Render();
  kernel->m_manShader->SetOverride(nullptr);
  device->RestoreOriginalRenderTarget();
  device->EndScene();

  const std::vector<uint8_t> pixels = ReadTexture(Texture("rtg_indx_tx"));
  ASSERT_EQ(pixels.size(), 512u * 512u * 4u);
  // x 0.25 and 0.75 of the target; z 0 in the middle, z 5 a quarter of
  // the rows from the bottom (the far end is the top row).
  EXPECT_EQ(PixelAt(pixels, 512, 128, 256) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(PixelAt(pixels, 512, 384, 256) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(PixelAt(pixels, 512, 256, 128) & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(ArtworkRender, GroupTargetsFollowTheirCoverTexture) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  // More covers to size: "2" and "4" are the left cover again, "3" none.
  editor->tableCovers["artwork"] = {"playfield", "cover_left", "cover_left", "no_such_mesh", "cover_left"};
  cMesh* cover = editor->coverMesh("2");
  ASSERT_NE(cover, nullptr);
  cTexture* tall = kernel->m_manTexture->Create("tall_cover", 1, 300, 5000, 1);
  cTexture* small = kernel->m_manTexture->Create("small_cover", 1, 40, 40, 1);
  cTexture* own = cover->GetTexture(0);
  cover->SetTexture(0, tall);
  const std::string printed = editortest::Printed([&] { editor->groupTarget("2"); });
  EXPECT_NE(printed.find("RTG rtg_playfield_nodel_2 size : 256 2048 \n"), std::string::npos) << printed;
  cover->SetTexture(0, small);
  editor->groupTarget("4");
  editor->groupTarget("3");
  cover->SetTexture(0, own);
  auto size = [&](const char* text) {
    cTexture* texture = Texture(std::string("rtg_playfield_nodel_") + text + "_tx");
    return texture != nullptr ? std::to_string(texture->GetWidth()) + "x" + std::to_string(texture->GetHeight())
                              : std::string("none");
  };
  EXPECT_EQ(size("2"), "256x2048");
  EXPECT_EQ(size("4"), "64x64");
  EXPECT_EQ(size("3"), "2048x2048");
  EXPECT_EQ(editortest::Printed([&] { editor->groupTarget("2"); }), "") << "made once";

  // Two groups on one cover text: its target cleared once a re-render.
  editor->polyGroups["2"].name = "1";
  device->BeginScene(0);
  editortest::Printed([&] { editor->renderGroupTextures(); });
  const int32_t order = editor->drawOrder;
  const size_t targets = editor->groupTextures().targets().size();
  editortest::Printed([&] { editor->renderPlayfieldGroup("rivovid", "9", 0); });
  device->EndScene();
  EXPECT_EQ(std::count(editor->groupTextures().cleared().begin(), editor->groupTextures().cleared().end(),
                       "rtg_playfield_nodel_1"),
            1);
  EXPECT_EQ(editor->drawOrder, order) << "the key \"rivovid\" draws nothing";
  EXPECT_EQ(editor->groupTextures().targets().size(), targets);
}

TEST_F(ArtworkRender, ThePickPassShowsPolygonIdsAndTheLampMarks) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  TopCamera();
  sArtworkPoly& square = AddSquare("0", {0, 0, 0}, 0xFFFF0000u, 2.0f);
  square.polyID = 4321;
  // The lamps' own pictures are not kept once loaded: sizes of our own.
  editor->lampMarks().lampSizes.clear();
  for (int32_t k = 0; k < 8; ++k) editor->lampMarks().lampSizes.push_back({1.8f, 1.8f, 0.0f, 0.0f});
  device->BeginScene(0);
  editortest::Printed([&] { editor->renderPickPass(); });
  device->EndScene();
  const std::vector<uint8_t> pixels = ReadTexture(Texture("rtg_indx_tx"));
  Shot("pick", pixels, 512, 512);
  int32_t lamp = 0, polygon = 0;
  for (int32_t y = 0; y < 512; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const uint32_t c = PixelAt(pixels, 512, x, y);
      if (c == 0xff0d1b2du) ++lamp;
      const uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      if ((r & g & b & 1) != 0 && c != 0xffffffffu && c != 0xff0d1b2du) {
        if ((((r - 1) / 2) << 14 | ((g - 1) / 2) << 7 | (b - 1) / 2) == 4321u) ++polygon;
      }
    }
  }
  EXPECT_GT(polygon, 20) << "the square's pixels decode to its id";
  EXPECT_GT(lamp, 8) << "the lamp marks carry id 99990";
}

TEST_F(ArtworkRender, OutlinesLeaveTheStencilOffAndFollowTheMode) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  TopCamera();
  sArtworkPoly& square = AddSquare("0", {0, 0, 0}, 0xFF00FF00u, 2.0f);
  editor->selectedPoly = square.polyID;
  host->active = true;
  device->BeginScene(0);
  editortest::Printed([&] { host->DrawLayers(); });
  ASSERT_EQ(editor->coverPasses().contours().size(), 1u);

  // Lamp-border mode outlines the marks: the polygon stays where it was.
  cObjectEntry* fill = editor->coverPasses().contours()[0].fill;
  MATRIX4 parked;
  MatrixTranslation(&parked, 500, 0, 0);
  fill->SetMatrix(parked);
  editor->lampMarks().lampBorderMode = 1;
  int32_t order = editor->drawOrder;
  editortest::Printed([&] { editor->drawContours(); });
  MATRIX4 now;
  fill->GetMatrix(&now);
  EXPECT_EQ(now.m[12], 500.0f) << "no polygon outlined";
  EXPECT_GT(editor->drawOrder, order) << "the marks drawn";
  EXPECT_TRUE(editor->coverPasses().contours().empty());
  EXPECT_EQ(device->GetRenderState(CXD3D_RS_STENCILENABLE), 0);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ(editor->coverPasses().mode(), 0);

  // Covers: outlined for groups "0" and "1" only.
  editor->lampMarks().lampBorderMode = 0;
  editor->setCurrentGroup("1");
  order = editor->drawOrder;
  editor->drawContours();
  EXPECT_EQ(editor->drawOrder, order + 2) << "the one cover of group 1, stencil and lines";
  editor->polyGroups["7"];
  editor->setCurrentGroup("7");
  order = editor->drawOrder;
  editor->drawContours();
  EXPECT_EQ(editor->drawOrder, order);
  device->EndScene();
}

TEST_F(ArtworkRender, TheSavedArtworkStaysOnTheTableAfterTheEditor) {
  if (!Load()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  screen->table->waitPhysicsIdle();
  const std::vector<uint8_t> plain = TableFrame();
  Shot("plain", plain, 320, 240);

  // A slot with a red square on the playfield and a yellow one on the
  // cover, saved by one editor and loaded by the next.
  screen->OnMessage("init_artwork");
  host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  editor = host->editor();
  AddSquare("0", {0, 0, 0}, 0xFFFF0000u, 12.0f);
  AddSquare("1", {-11, 0, -16}, 0xFFFFFF00u, 3.0f);
  host->SaveSlot();
  screen->OnMessage("destroy_artwork");
  screen->OnMessage("init_artwork");
  host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  editor = host->editor();
  ASSERT_EQ(editor->polyGroups["0"].polys.size(), 2u) << "the rainbow and the square";
  cObjectEntry* model = kernel->m_manObject->Lookup("artwork");
  ASSERT_NE(model, nullptr);
  cMesh* playfield = model->GetMesh("playfield");
  ASSERT_NE(playfield, nullptr);
  ASSERT_NE(playfield->GetTexture(0), nullptr);
  EXPECT_EQ(playfield->GetTexture(0)->GetName(), "rtg_playfield_nodel_0_tx");
  cObjectEntry* ball = kernel->m_manObject->Lookup("ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetFirstMesh()->GetTexture(0)->GetName(), "rtg_cubeball_nodel_tx");
  const std::vector<uint8_t> texture = ReadTexture(playfield->GetTexture(0));
  Shot("playfield_texture", texture, playfield->GetTexture(0)->GetWidth(), playfield->GetTexture(0)->GetHeight());
  Shot("cover_texture", ReadTexture(Texture("rtg_playfield_nodel_1_tx")), 64, 64);
  Shot("ball_texture", ReadTexture(Texture("rtg_cubeball_nodel_tx")), 256, 256);

  // The editor shown: the live layers and the mask.
  screen->OnMessage("main_button_artwork");
  Shot("editing", TableFrame(), 320, 240);
  screen->OnMessage("artwork_button_back");
  Shot("after_back", ReadTexture(playfield->GetTexture(0)), 256, 512);

  screen->OnMessage("destroy_artwork");
  host = nullptr;
  editor = nullptr;
  kernel->m_manTexture->GC();
  EXPECT_EQ(playfield->GetTexture(0)->GetName(), "rtg_playfield_nodel_0_tx");
  EXPECT_EQ(ball->GetFirstMesh()->GetTexture(0)->GetName(), "rtg_cubeball_nodel_tx");
  Shot("kept_texture", ReadTexture(playfield->GetTexture(0)), playfield->GetTexture(0)->GetWidth(),
       playfield->GetTexture(0)->GetHeight());
  const std::vector<uint8_t> played = TableFrame();
  Shot("played", played, 320, 240);
  // The red shape, dimmed by the table's light.
  auto reds = [](const std::vector<uint8_t>& picture) {
    int32_t count = 0;
    for (size_t k = 0; k + 3 < picture.size(); k += 4) {
      if (picture[k] > 60 && picture[k] > 3 * picture[k + 1] && picture[k] > 3 * picture[k + 2]) ++count;
    }
    return count;
  };
  EXPECT_GT(reds(played), reds(plain) + 100) << "the red shape on the played table";
  EXPECT_NE(played, plain);
}

}  // namespace

TEST_F(ArtworkRender, BatchedBordersDrawWhereTheirOwnDrawsDid) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  // Overlapping squares over three layers (a higher layer's border over a
  // lower fill), one turned over, and one on a cover.
  const struct {
    VECTOR3 at;
    uint32_t color;
    float scale;
    int32_t layer;
  } squares[] = {{{0, 0, 0}, 0xFFFF0000u, 6.0f, 1},
                 {{3, 0, 2}, 0xFF00FF00u, 5.0f, 2},
                 {{-4, 0, -3}, 0xFF0000FFu, 4.0f, 2},
                 {{1, 0, -2}, 0xFFFFFF00u, 3.0f, 3}};
  for (const auto& s : squares) AddSquare("0", s.at, s.color, s.scale).layer = s.layer;
  editor->polyGroups["0"].polys.at(2).mirroredX = 1;
  AddSquare("1", {-11, 0, -16}, 0xFFFF00FFu, 3.0f);
  screen->OnMessage("main_button_artwork");
  ASSERT_TRUE(host->active);
  // The lamp marks lie over part of the blue square's border: shrunk to
  // points, they leave every border pixel to the borders.
  for (size_t i = 0; i < editor->lampMarks().lampSizes.size(); ++i) editor->lampMarks().lampSizes[i] = sLampSize{};

  auto frame = [&](uint8_t batched) {
    editor->groupDraw().setBatchLiveBorders(batched);
    std::vector<uint8_t> pixels;
    editortest::Printed([&] { pixels = TableFrame(); });
    editor->resetDrawRecords();
    return pixels;
  };
  const std::vector<uint8_t> own = frame(0);
  const std::vector<uint8_t> batched = frame(1);
  Shot("borders_batched", batched, 320, 240);
  EXPECT_NE(kernel->m_manObject->Lookup("artworkBorders_0_1_linecol3d_0"), nullptr) << "layer 1 drawn batched";
  EXPECT_NE(kernel->m_manObject->Lookup("artworkBorders_1_2_linecol_0"), nullptr) << "the cover's layer too";
  ASSERT_EQ(own.size(), batched.size());
  int32_t differing = 0;
  for (size_t k = 0; k < own.size(); k += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(own[k + c] - batched[k + c]) > 2) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "the batched borders cover the same pixels";

  // And the borders do show: without them the picture changes.
  for (auto& [key, group] : editor->polyGroups) {
    for (sArtworkPoly& poly : group.polys) poly.hasBorder = 0;
  }
  const std::vector<uint8_t> none = frame(1);
  int32_t changed = 0;
  for (size_t k = 0; k < none.size(); k += 4) changed += none[k] != batched[k] || none[k + 1] != batched[k + 1];
  EXPECT_GT(changed, 50) << "the borders were drawn";
}
