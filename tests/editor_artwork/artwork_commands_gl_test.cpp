// The artwork editor's commands through the play screen on the "artwork"
// table (Mesa under Xvfb): a free rainbow chosen from the grid.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../editor/grid_cells.h"
#include "artwork_gl_fixture.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "gfx/texture_manager.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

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
  host->active = true;  // icons are drawn while the editor and its camera are shown
  host->ApplyView();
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

  editor->lampMarks().lampBorderMode = 1;
  editortest::Printed([&] { screen->OnMessage("MSG_panel_Color_poly"); });
  renderCells();
  for (int32_t k = 0; k < 2; ++k) {
    const std::vector<uint8_t> pixels = icon(cells[k]);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(PixelAt(pixels, 160, 80, 80) & 0xFFFFFFu, colours[k]) << "the disc in the cell's colour";
    EXPECT_GT(PixelsNear(pixels, black), 30) << "the ring around it";
  }

  // A colour item past the palette reports and paints with the first entry.
  editor->lampMarks().lampBorderMode = 0;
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

namespace {

std::u16string Label(const std::string& name) {
  auto* text = static_cast<cDialogText*>(FindDialogText(name.c_str()));
  return text != nullptr ? text->GetLiteralText() : u"(none)";
}
std::string ButtonTexture(const std::string& name) {
  auto* button = static_cast<cDialogButton*>(FindDialogButton(name.c_str()));
  return button != nullptr && button->GetTexture() != nullptr ? button->GetTexture() : "(none)";
}

// The grid cells the icons fill, under a window of their own.
struct GridCells {
  cDialog* root = new cDialog("artwork_icon_root");
  explicit GridCells(std::initializer_list<int32_t> cells) {
    TopLevelDialogs().push_back(root);
    for (int32_t n : cells) editortest::AddGridCell(root, n);
  }
  ~GridCells() {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
  }
};

TEST_F(ArtworkTable, GridCellsGetIconLabelAndPriceButThePreviewAndHighSlotsOnlyATarget) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  GridCells cells({10, 11, 12, 40, 72, 73});
  editortest::Printed([&] { screen->OnMessage("main_button_artwork"); });
  editor->editMode = "editPoly";
  editor->tool = "select_poly";
  editor->clearGridDialog();
  std::string owned, priced;
  editor->editMeshName(owned, 2);
  editor->ownedItems[owned] = 1;
  int32_t pricedItem = 3;
  while (cEditor2::itemPrice(editor->editMeshName(priced, pricedItem)) <= 0) ++pricedItem;
  editor->selectedPolyItem = 40;
  editor->panelItems.clear();
  auto queue = [&](int32_t item, int32_t slot, const std::string& label) {
    sArtworkPanelItem request;
    request.words[0] = item;
    request.words[1] = slot;
    request.label = label;
    editor->panelItems.push_back(request);
  };
  queue(1, 72, "L72");
  queue(1, 73, "L73");
  queue(1, 40, "L40");
  queue(2, 10, "");
  queue(pricedItem, 11, "");
  auto render = [&] {
    device->BeginScene(0);
    editortest::Printed([&] { editor->renderGridIcons(24, 1.0f / 60.0f); });
    device->EndScene();
  };
  render();
  ASSERT_TRUE(editor->panelItems.empty());
  EXPECT_EQ(ButtonTexture("gridButton72"), "rtg_icon72_tx");
  EXPECT_TRUE(FindDialog("gridDialog72")->IsVisible());
  EXPECT_EQ(Label("bord_text_72"), u"L72");
  for (int32_t slot : {40, 73}) {
    EXPECT_NE(kernel->m_manTexture->Lookup("rtg_icon" + std::to_string(slot) + "_tx"), nullptr) << slot;
  }
  EXPECT_EQ(ButtonTexture("gridButton40"), "lastplayed") << "the preview touches no control";
  EXPECT_FALSE(FindDialog("gridDialog40")->IsVisible());
  EXPECT_EQ(Label("bord_text_40"), u"");
  EXPECT_FALSE(FindDialog("gridDialog73")->IsVisible()) << "no controls past the grid";
  EXPECT_EQ(Label("bord_text_73"), u"");
  EXPECT_EQ(Label("bord_textb_10"), u"") << "owned";
  const std::string price = std::to_string(cEditor2::itemPrice(priced));
  EXPECT_EQ(Label("bord_textb_11"), std::u16string(price.begin(), price.end()));

  editor->editMode = "editRainbow";
  queue(0, 12, "");
  render();
  EXPECT_EQ(ButtonTexture("gridButton12"), "rtg_icon12_tx");
  EXPECT_EQ(Label("bord_textb_12"), u"") << "a free rainbow";

  // A page queued by the tool and drawn, then the tool reset.
  editor->editMode = "editPoly";
  editortest::Printed([&] { editor->resetEditTool(); });
  render();
  ASSERT_NE(kernel->m_manTexture->Lookup("rtg_icon72_tx"), nullptr);
  const std::string printed = editortest::Printed([&] { editor->resetEditTool(); });
  EXPECT_NE(printed.find("!!! selType editPoly \n"), std::string::npos);
  EXPECT_TRUE(kernel->m_manTexture->Lookup("rtg_icon72_tx") == nullptr ||
              kernel->m_manTexture->Lookup("rtg_icon72_tx")->IsMarkedForClearUp());
  EXPECT_GE(editor->panelItems.size(), 1u) << "the panel items built again";
  EXPECT_FALSE(FindDialog("gridDialog72")->IsVisible()) << "the grid refreshed";
  EXPECT_EQ(Label("bord_text_72"), u"");
}

}  // namespace
