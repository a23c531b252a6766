// The artwork editor's commands through the play screen on the "artwork"
// table (Mesa under Xvfb): a free rainbow chosen from the grid.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <filesystem>

#include "artwork_gl_fixture.h"
#include "gfx/texture_manager.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

using namespace zqv;

namespace {

using artworktest::ArtworkTable;
using artworktest::ReadTexture;

TEST_F(ArtworkTable, AFreeRainbowFromTheGridRepaintsThePlayfieldAndIsSaved) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  cMesh* playfield = kernel->m_manObject->Lookup("artwork")->GetMesh("playfield");
  ASSERT_NE(playfield, nullptr);
  const std::vector<uint8_t> before = ReadTexture(playfield->GetTexture(0));

  editortest::Printed([&] {
    screen->OnMessage("main_button_artwork");
    screen->OnMessage("MSG_panel_Rainbow_poly");
    screen->OnMessage("DIALOG 2 select_menu gridButton2 0");
  });
  ASSERT_TRUE(host->active);
  EXPECT_EQ(editor->editMode, "editRainbow");
  const std::vector<uint8_t> after = ReadTexture(playfield->GetTexture(0));
  EXPECT_NE(before, after) << "the second rainbow on the playfield";

  editortest::Printed([&] { screen->OnMessage("artwork_button_back"); });
  EXPECT_TRUE(std::filesystem::exists(folder->root + "/artwork_userid_a_editorpoly.dat"));

  editortest::Printed([&] {
    screen->OnMessage("destroy_artwork");
    screen->OnMessage("init_artwork");
  });
  host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  editor = host->editor();
  int32_t rainbow = -1;
  for (const sArtworkPoly& poly : editor->polyGroups["0"].polys) {
    if (poly.kind == 4) rainbow = poly.name;
  }
  EXPECT_EQ(rainbow, 1) << "loaded again";
  EXPECT_EQ(ReadTexture(playfield->GetTexture(0)), after);
}

}  // namespace

namespace {

TEST_F(ArtworkTable, GridIconsRenderTwentyFourAFrameFromTheBackOfTheQueue) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  editor->editMode = "editPoly";
  editor->tool = "select_poly";
  editor->panelItems.clear();
  for (int32_t k = 1; k <= 30; ++k) {
    sArtworkPanelItem item;
    item.words[0] = k == 20 ? 9999 : 0;  // one shape the library lacks: dropped, not counted
    item.words[1] = k;
    editor->panelItems.push_back(item);
  }
  editor->selectedPolyItem = 31;
  kernel->m_manSprite->SetLayer(2);
  device->BeginScene(0);
  iRenderTarget* target = device->GetRenderTarget();
  const VECTOR3 eye = camera->GetViewPosition();
  editortest::Printed([&] { editor->renderGridIcons(24, 1.0f / 60.0f); });
  EXPECT_EQ(device->GetRenderTarget(), target);
  EXPECT_EQ(kernel->m_manSprite->GetLayer(), 2);
  EXPECT_FLOAT_EQ(camera->GetViewPosition().x, eye.x);
  EXPECT_FLOAT_EQ(camera->GetViewPosition().z, eye.z);
  EXPECT_EQ(editor->panelItems.size(), 5u) << "24 drawn and the dropped one";
  EXPECT_NE(kernel->m_manTexture->Lookup("rtg_icon30_tx"), nullptr);
  EXPECT_NE(kernel->m_manTexture->Lookup("rtg_icon6_tx"), nullptr);
  EXPECT_EQ(kernel->m_manTexture->Lookup("rtg_icon5_tx"), nullptr);
  const std::vector<uint8_t> icon = ReadTexture(kernel->m_manTexture->Lookup("rtg_icon30_tx"));
  ASSERT_FALSE(icon.empty());
  int32_t yellow = 0;
  for (size_t k = 0; k + 3 < icon.size(); k += 4) {
    if (icon[k] > 200 && icon[k + 1] > 200 && icon[k + 2] < 80) ++yellow;
  }
  EXPECT_GT(yellow, 100) << "the shape in the grid's yellow";
  editortest::Printed([&] { editor->renderGridIcons(24, 1.0f / 60.0f); });
  EXPECT_TRUE(editor->panelItems.empty());
  EXPECT_EQ(editor->renderGridIcons(24, 0.0f), 0) << "nothing queued";
  device->EndScene();
}

}  // namespace

namespace {

using artworktest::PixelAt;

// Pixels of a 160 x 160 icon within a few steps of the colour (0x..RRGGBB).
int32_t PixelsNear(const std::vector<uint8_t>& icon, uint32_t colour) {
  int32_t count = 0;
  for (int32_t y = 0; y < 160 && !icon.empty(); ++y) {
    for (int32_t x = 0; x < 160; ++x) {
      const uint32_t pixel = PixelAt(icon, 160, x, y);
      bool near = true;
      for (int32_t shift : {0, 8, 16}) {
        const int32_t a = static_cast<int32_t>((pixel >> shift) & 255u);
        const int32_t b = static_cast<int32_t>((colour >> shift) & 255u);
        near = near && a - b <= 4 && b - a <= 4;
      }
      count += near ? 1 : 0;
    }
  }
  return count;
}

TEST_F(ArtworkTable, ColourToolPaintsTheActiveShapeOrTheLampMarksInEachCellsColour) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  editortest::Printed([&] { screen->OnMessage("main_button_artwork"); });
  sArtworkPoly shape = NewArtworkPoly();
  shape.color = 0xFFFFFFFFu;
  editor->currentGroup->push_back(shape);
  editor->selectedPoly = shape.polyID;
  ASSERT_NE(editor->findPoly(shape.polyID), kNoPoly);
  // Two cells of clearly different hues, both among the first frame's 24.
  const int32_t cells[2] = {52, 55};
  const uint32_t colours[2] = {editor->palette[cells[0] - 1] & 0xFFFFFFu, editor->palette[cells[1] - 1] & 0xFFFFFFu};
  ASSERT_NE(colours[0], colours[1]);

  auto renderCells = [&] {
    device->BeginScene(0);
    editortest::Printed([&] { editor->renderGridIcons(24, 1.0f / 60.0f); });
    device->EndScene();
  };
  auto icon = [&](int32_t cell) {
    return ReadTexture(kernel->m_manTexture->Lookup("rtg_icon" + std::to_string(cell) + "_tx"));
  };
  const uint32_t black = 0;

  editortest::Printed([&] { screen->OnMessage("MSG_panel_Color_poly"); });
  ASSERT_EQ(editor->tool, "color_poly");
  renderCells();
  for (int32_t k = 0; k < 2; ++k) {
    const std::vector<uint8_t> pixels = icon(cells[k]);
    ASSERT_FALSE(pixels.empty()) << "cell " << cells[k];
    EXPECT_GT(PixelsNear(pixels, colours[k]), 40) << "the shape in cell " << cells[k] << "'s colour";
    EXPECT_EQ(PixelsNear(pixels, colours[1 - k]), 0) << "not the other cell's colour";
  }

  editor->lampBorderMode = 1;
  editortest::Printed([&] { screen->OnMessage("MSG_panel_Color_poly"); });
  renderCells();
  for (int32_t k = 0; k < 2; ++k) {
    const std::vector<uint8_t> pixels = icon(cells[k]);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(PixelAt(pixels, 160, 80, 80) & 0xFFFFFFu, colours[k]) << "the disc in the cell's colour";
    EXPECT_GT(PixelsNear(pixels, black), 30) << "the ring around it";
  }

  // A colour item past the palette reports and paints with the first entry.
  editor->lampBorderMode = 0;
  editor->panelItems.clear();
  sArtworkPanelItem item;
  item.words[0] = 300;
  item.words[1] = 5;
  editor->panelItems.push_back(item);
  device->BeginScene(0);
  const std::string printed = editortest::Printed([&] { editor->renderGridIcons(24, 1.0f / 60.0f); });
  device->EndScene();
  EXPECT_NE(printed.find("ERROR fixarray[index] \n"), std::string::npos);
  EXPECT_GT(PixelsNear(icon(5), editor->palette[0] & 0xFFFFFFu), 40);
}

}  // namespace
