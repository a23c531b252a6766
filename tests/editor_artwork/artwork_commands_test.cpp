// The artwork editor's commands without a device: prices and buying, the
// save slots, the grid pages, the panel items and the polygon operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../editor/editor_fixture.h"
#include "../ui/dialog_fixture.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/group_textures.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/object_manager.h"
#include "support/element_handle.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {
namespace {

using editortest::Printed;
using editortest::TempSaveFolder;

struct ArtworkCommands : DialogFixture {
  std::unique_ptr<TempSaveFolder> folder;
  std::unique_ptr<cArtworkEditorHost> host;
  cEditor2* editor = nullptr;
  cDialog* root = nullptr;

  void SetUp() override {
    DialogFixture::SetUp();
    folder = std::make_unique<TempSaveFolder>();
    root = MakeRoot("artwork_page");
    for (const char* name : {"gridnextbutton1", "gridnextbutton2", "grid_back", "select_menu"}) {
      AddTo<cDialogButton>(root, name);
    }
    for (const char* name : {"areyousureNomoney_menu", "areyousureTXEdit_menu"}) {
      AddTo(root, name)->SetVisible(false, false);
    }
    host = std::make_unique<cArtworkEditorHost>();
    Printed([&] { host->Init(); });
    editor = host->editor();
    editor->tableId = "artwork";
    editor->setCurrentGroup("0");
    // The panel type is known from here on: pages set below stay.
    editor->syncPolyBase();
  }
  void TearDown() override {
    host.reset();
    folder.reset();
    DialogFixture::TearDown();
  }
  cVariable* Var(const char* name) { return m_kernel->m_variableTable->Get(name); }
  std::string Send(const std::string& text) {
    return Printed([&] { host->OnMessage(text.c_str()); });
  }
  std::string Click(const std::string& control) { return Send("DIALOG 2 artwork_page " + control + " 0"); }
  testsupport::ElementHandle<qvector<sArtworkPoly>> Add(VECTOR3 position, int32_t layer, int32_t kind = 0) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.position = position;
    poly.layer = layer;
    poly.kind = kind;
    poly.bounds[0] = poly.bounds[2] = -1;
    poly.bounds[3] = poly.bounds[5] = 1;
    // Room kept so the references handed out earlier in a test stay valid.
    editor->currentGroup->reserve(64);
    editor->currentGroup->push_back(poly);
    return {editor->currentGroup, editor->currentGroup->size() - 1};
  }
  bool Enabled(const char* name) { return FindDialog(name)->IsEnabledHere(true); }
  bool Showing(const char* name) { return DialogEffects().Has(FindDialog(name), "visible"); }
};

TEST_F(ArtworkCommands, PricesArePureAndWithinTheirKindsRanges) {
  EXPECT_EQ(cEditor2::itemPrice("editRainbow_0"), 0);
  EXPECT_EQ(cEditor2::itemPrice("editRainbow_1"), 0);
  EXPECT_EQ(cEditor2::itemPrice("color_poly_3"), 0);
  EXPECT_EQ(cEditor2::itemPrice("editArtwork_12"), cEditor2::itemPrice("editArtwork_12"));
  const std::map<std::string, std::pair<int32_t, int32_t>> ranges = {{"editPoly", {2600, 9100}},
                                                                     {"editArtwork", {13000, 65000}},
                                                                     {"editArttext", {2600, 6500}},
                                                                     {"editArtpattern", {1300, 3900}},
                                                                     {"editRainbow", {5200, 13000}}};
  for (const auto& [kind, range] : ranges) {
    int32_t low = INT32_MAX, high = 0;
    for (int32_t n = 2; n < 3000; ++n) {
      const int32_t price = cEditor2::itemPrice(kind + "_" + std::to_string(n));
      EXPECT_EQ(price % 100, 0);
      low = std::min(low, price);
      high = std::max(high, price);
    }
    // The hash's value is always odd: an even modulus never gives 0.
    EXPECT_GE(low, range.first) << kind;
    EXPECT_LE(low, range.first + 100) << kind;
    EXPECT_LE(high, range.second) << kind;
    EXPECT_GE(high, range.second - 100) << kind;
  }
}

TEST_F(ArtworkCommands, BuyingNeedsTheWholeCoinsAndChargesOnce) {
  editor->editMode = "editArtwork";
  // An item of price 13000.
  int32_t item = 0;
  while (cEditor2::itemPrice("editArtwork_" + std::to_string(item)) != 13000) ++item;
  Var("polybase")->SetInt(item);
  Var("thisDialog")->SetString("gridButton1");
  Var("editorCoinValue")->SetFloat(12999.9f);
  Send("MSG_panel_PlaceMoveNow_pre");
  EXPECT_EQ(host->chosenItem, item);
  EXPECT_EQ(editor->currentGroup->size(), 1u) << "an unowned item is not placed";
  Click("gridButton1");
  EXPECT_TRUE(Showing("areyousureNomoney_menu"));
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "button_ok_Nomoney");
  EXPECT_FALSE(Enabled("select_menu"));
  Click("button_yes_TXEdit");
  EXPECT_FLOAT_EQ(Var("editorCoinValue")->GetFloat(), 12999.9f) << "nothing bought without the coins";
  EXPECT_EQ(host->IsItemOwned(), 0);

  Var("editorCoinValue")->SetFloat(20000.0f);
  Click("gridButton1");
  EXPECT_TRUE(Showing("areyousureTXEdit_menu"));
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "button_no_TXEdit");
  EXPECT_NE(Click("button_yes_TXEdit").find("BUY  editArtwork_" + std::to_string(item) + " \n"), std::string::npos);
  EXPECT_FLOAT_EQ(Var("editorCoinValue")->GetFloat(), 7000.0f);
  EXPECT_EQ(host->IsItemOwned(), 1);
  Click("button_yes_TXEdit");
  EXPECT_FLOAT_EQ(Var("editorCoinValue")->GetFloat(), 7000.0f) << "a second confirmation spends nothing";

  // Owned now: the cell places it at once.
  Send("MSG_panel_PlaceMoveNow_pre");
  ASSERT_EQ(editor->currentGroup->size(), 2u);
  EXPECT_EQ(editor->currentGroup->back().kind, 1);
  EXPECT_EQ(editor->currentGroup->back().name, item);
  EXPECT_EQ(editor->tool, "moveplacenow_poly");
  EXPECT_EQ(host->pressConsumed, 1);
}

TEST_F(ArtworkCommands, SlotsSaveTheLeftOneBeforeLoadingTheChosenOne) {
  const std::string a = folder->root + "/artwork_userid_a_editorpoly.dat";
  const std::string b = folder->root + "/artwork_userid_b_editorpoly.dat";
  Click("button_A_slot");
  EXPECT_FALSE(std::filesystem::exists(a)) << "the current slot: nothing";
  Add({1, 0, 2}, 3);
  Click("button_B_slot");
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(editor->saveSlot, "b");
  EXPECT_EQ(Var("editorLastSlot")->GetString(), "b");
  Click("button_A_slot");
  EXPECT_TRUE(std::filesystem::exists(b));
  bool found = false;
  for (const sArtworkPoly& poly : editor->polyGroups["0"].polys) found |= poly.layer == 3 && poly.position.z == 2;
  EXPECT_TRUE(found) << "slot a read back";
}

TEST_F(ArtworkCommands, GridPagesStepBySeventyTwoWithinTheCount) {
  editor->paints["playfield"].files.assign(200, "x");
  Send("MSG_panel_Artwork_poly");
  EXPECT_EQ(editor->panelCount, 200);
  EXPECT_FALSE(Enabled("gridnextbutton1"));
  EXPECT_TRUE(Enabled("gridnextbutton2"));
  Click("gridnextbutton2");
  EXPECT_EQ(Var("polybase")->GetInt(), 72);
  EXPECT_TRUE(Enabled("gridnextbutton1"));
  EXPECT_TRUE(Enabled("gridnextbutton2"));
  Click("gridnextbutton2");
  EXPECT_EQ(Var("polybase")->GetInt(), 144);
  EXPECT_FALSE(Enabled("gridnextbutton2")) << "the next page would start at 216";
  Click("gridnextbutton1");
  EXPECT_EQ(Var("polybase")->GetInt(), 72);
}

TEST_F(ArtworkCommands, PanelItemsListAPageAndTheSelectedPolygon) {
  editor->paints["playfield"].files.assign(200, "x");
  Var("polybase")->SetInt(144);
  editor->editMode = "editArtwork";
  Printed([&] { editor->buildPanelItems(); });
  ASSERT_EQ(editor->shownItems.size(), 72u);
  EXPECT_EQ(editor->panelCount, 200);
  EXPECT_EQ(editor->shownItems.at(0).words[0], 144);
  EXPECT_EQ(editor->shownItems.at(71).words[0], 215);
  EXPECT_EQ(editor->shownItems.at(71).words[1], 72);
  EXPECT_EQ(editor->selectedPolyItem, 73);

  editor->editMode = "color_poly";
  editor->buildPanelItems();
  EXPECT_EQ(editor->panelCount, 72);
  EXPECT_EQ(editor->shownItems.at(0).words[0], 0);
  EXPECT_EQ(editor->shownItems.at(71).words[0], 71);

  auto poly = Add({0, 0, 0}, 1);
  poly->name = 17;
  editor->selectedPoly = poly->polyID;
  editor->buildPanelItems();
  ASSERT_EQ(editor->shownItems.size(), 73u);
  EXPECT_EQ(editor->shownItems.at(72).words[0], 17);
  EXPECT_EQ(editor->shownItems.at(72).words[1], 73);
  editor->editMode = "editMesh";
  editor->buildPanelItems();
  ASSERT_EQ(editor->shownItems.size(), 1u);
  EXPECT_EQ(editor->shownItems.at(0).words[1], 1);

  editor->selectedPolys.clear();
  for (VECTOR3 p : {VECTOR3{-10, 0, 4}, VECTOR3{6, 2, -8}}) editor->selectedPolys.push_back(Add(p, 1)->polyID);
  editor->updatePolyPivot();
  EXPECT_FLOAT_EQ(editor->polyPivot.x, -2.0f);
  EXPECT_FLOAT_EQ(editor->polyPivot.y, 1.0f);
  EXPECT_FLOAT_EQ(editor->polyPivot.z, -2.0f);
  std::string name;
  EXPECT_EQ(editor->editMeshName(name, 12), "editMesh_12");
}

TEST_F(ArtworkCommands, DeletingAndSweepingTheSelection) {
  editor->currentGroup->clear();
  for (int32_t k = 0; k < 4; ++k) Add({static_cast<float>(k), 0, 0}, 1);
  for (int32_t k = 0; k < 3; ++k) editor->selectedPolys.push_back(editor->currentGroup->at(k).polyID);
  editor->selectedPoly = editor->currentGroup->at(0).polyID;
  Send("MSG_panel_Delete_poly");
  ASSERT_EQ(editor->currentGroup->size(), 1u) << "three at once";
  EXPECT_EQ(editor->selectedPoly, editor->currentGroup->at(0).polyID) << "the last one is current";

  // Off the table: the selection strictly, the sweep with bounds included.
  editor->currentGroup->clear();
  auto edge = Add({35, 0, 0}, 1);
  Add({34.9f, 0, 80}, 1);
  Add({36, 0, 0}, 1);
  editor->selectedPolys.clear();
  editor->selectedPolys.push_back(edge->polyID);
  Printed([&] { editor->removeOffTable(); });
  ASSERT_EQ(editor->currentGroup->size(), 1u);
  EXPECT_EQ(editor->currentGroup->at(0).position.z, 80.0f) << "on the edge and not selected: kept";
}

TEST_F(ArtworkCommands, RainbowsMirrorThroughTheCurrentPolygonOnly) {
  editor->currentGroup->clear();
  auto rainbow = Add({0, 0, 0}, 0, 4);
  editor->selectPoly(rainbow->polyID, true, true);
  EXPECT_TRUE(editor->selectedPolys.empty()) << "never selected";
  editor->selectedPoly = rainbow->polyID;
  Send("MSG_panel_MirrorX_poly");
  EXPECT_EQ(editor->currentGroup->at(0).mirroredX, 1);
}

TEST_F(ArtworkCommands, LayerStepsSkipLinkedFollowersAndNeedAnOverlap) {
  editor->currentGroup->clear();
  auto p = Add({0, 0, 0}, 5);
  Add({20, 0, 0}, 2);  // below but apart
  Printed([&] { editor->lowerPolyLayer(p->polyID); });
  EXPECT_EQ(editor->currentGroup->at(0).layer, 5);
  EXPECT_EQ(editor->currentGroup->at(1).layer, 2) << "nothing below overlaps: unchanged";

  // q below p; a linked pair between them whose follower neither counts
  // nor shifts.
  editor->currentGroup->clear();
  Add({0, 0, 0}, 5);
  Add({0.5f, 0, 0}, 2);
  auto leader = Add({0.2f, 0, 0}, 3);
  leader->linkGroup = 9;
  auto follower = Add({0.3f, 0, 0}, 4);
  follower->linkGroup = 9;
  editor->lowerPolyLayer(editor->currentGroup->at(0).polyID);
  EXPECT_EQ(editor->currentGroup->at(3).linkRole, 1);
  EXPECT_EQ(editor->currentGroup->at(3).layer, 4) << "the follower stays";
  EXPECT_EQ(editor->currentGroup->at(2).layer, 4) << "the leader moved up past p's old place";
  EXPECT_EQ(editor->currentGroup->at(0).layer, 3) << "p just below the leader";
}

TEST_F(ArtworkCommands, DuplicatingALinkedPairMakesOneNewGroup) {
  editor->currentGroup->clear();
  auto a = Add({0, 0, 0}, 1);
  a->linkGroup = 3;
  auto b = Add({1, 0, 0}, 2);
  b->linkGroup = 3;
  editor->selectPoly(editor->currentGroup->at(0).polyID, true, true);
  ASSERT_EQ(editor->selectedPolys.size(), 2u) << "the whole group";
  editor->duplicateSelectedPolys();
  ASSERT_EQ(editor->currentGroup->size(), 4u);
  EXPECT_EQ(editor->currentGroup->at(2).linkGroup, 4);
  EXPECT_EQ(editor->currentGroup->at(3).linkGroup, 4);
  EXPECT_EQ(editor->selectedPolys.size(), 2u);
  EXPECT_EQ(editor->selectedPoly, editor->currentGroup->at(3).polyID);
}

TEST_F(ArtworkCommands, WeldJoinsShapesOrDissolvesTheirGroups) {
  editor->currentGroup->clear();
  Add({0, 0, 0}, 1)->linkGroup = 4;
  for (int32_t k = 0; k < 3; ++k) editor->selectedPolys.push_back(Add({1, 0, 0}, 1)->polyID);
  auto text = Add({2, 0, 0}, 1, 2);
  editor->selectedPolys.push_back(text->polyID);
  editor->weldSelection();
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(editor->currentGroup->at(k).linkGroup, 5);
  EXPECT_EQ(editor->currentGroup->at(4).linkGroup, 0) << "texts are never welded";

  editor->selectedPolys.clear();
  editor->selectedPolys.push_back(editor->currentGroup->at(1).polyID);
  editor->weldSelection();
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(editor->currentGroup->at(k).linkGroup, 0) << "the whole group goes";
  EXPECT_EQ(editor->currentGroup->at(0).linkGroup, 4);
}

}  // namespace
}  // namespace zqv

namespace zqv {
namespace {

TEST_F(ArtworkCommands, OutlinesPulseFromRedToYellow) {
  editor->elapsed = 0.0f;
  EXPECT_EQ(editor->coverPasses().outlineColor(*editor, 0), 0xFFFF0000u);
  EXPECT_EQ(editor->coverPasses().outlineColor(*editor, 1), 0xFFFF7F00u);
  const VECTOR4 pulse = ColorToFloats(editor->coverPasses().outlineColor(*editor, 1));
  EXPECT_FLOAT_EQ(pulse.x, 255.0f / 256.0f);
  EXPECT_FLOAT_EQ(pulse.y, 127.0f / 256.0f);
  EXPECT_FLOAT_EQ(pulse.w, 255.0f / 256.0f);
  editor->elapsed = 0.35f;  // a quarter of the 1.4 s swing: yellow
  EXPECT_EQ(editor->coverPasses().outlineColor(*editor, 1), 0xFFFFFF00u);
}

TEST_F(ArtworkCommands, TheStickStepsToTheNearestPolygonAhead) {
  editor->currentGroup->clear();
  const VECTOR3 right{1, 0, 0}, forward{0, 0, 1}, push{1, 0, 0};
  for (VECTOR3 p : {VECTOR3{0, 0, 0}, VECTOR3{-5, 0, 0}, VECTOR3{5, 0, 2}, VECTOR3{5, 0, -2}, VECTOR3{2, 0, 0},
                    VECTOR3{1000, 0, 0}}) {
    Add(p, 1);
  }
  editor->currentGroup->at(4).kind = 4;  // a gradient straight ahead
  editor->selectedPoly = kNoPoly;
  Printed([&] { editor->selectInDirection(push, right, forward); });
  EXPECT_EQ(editor->selectedPoly, editor->currentGroup->back().polyID) << "the first push takes the last one";

  editor->setActivePolygon(editor->currentGroup->at(0).polyID);
  Printed([&] { editor->selectInDirection(push, right, forward); });
  EXPECT_EQ(editor->selectedPoly, editor->currentGroup->at(3).polyID)
      << "equal scores: the later; never behind, a gradient or past 1000";
  ASSERT_EQ(editor->selectedPolys.size(), 1u);

  editor->setActivePolygon(editor->currentGroup->at(1).polyID);
  editor->currentGroup->at(1).position = {40, 0, 0};
  const int32_t before = editor->selectedPoly;
  Printed([&] { editor->selectInDirection(push, right, forward); });
  EXPECT_EQ(editor->selectedPoly, before) << "nothing ahead: no change";
}

TEST_F(ArtworkCommands, TablesLinkCoversThatShareATexture) {
  editor->currentGroup->clear();
  Add({1, 0, 1}, 1);
  editor->tableCovers["three"] = {"playfield", "left", "right"};
  editor->setTable("three");
  EXPECT_TRUE(editor->polyGroups["0"].polys.empty());
  Add({1, 0, 1}, 1);
  editor->setTable("three");
  EXPECT_EQ(editor->polyGroups["0"].polys.size(), 1u) << "the same table again changes nothing";
  // No model: no meshes, so every cover shows "no texture" and they share.
  EXPECT_EQ(cArtworkGroupTextures::groupCover(*editor, "0"), "0");
  EXPECT_EQ(cArtworkGroupTextures::groupCover(*editor, "1"), "1");
  EXPECT_EQ(cArtworkGroupTextures::groupCover(*editor, "2"), "1");

  editor->setCurrentLayer(1);
  EXPECT_EQ(editor->currentGroupKey, "1");
  editor->setCurrentLayer(7);
  EXPECT_EQ(editor->currentGroupKey, "1") << "a missing layer changes nothing";
  editor->rememberPlayfieldTexture();
  EXPECT_EQ(editor->groupTextures().rememberedPlayfieldTexture(), "")
      << "nothing to remember without the playfield mesh";
}

TEST_F(ArtworkCommands, WeldPassesOverRemovedShapes) {
  editor->currentGroup->clear();
  auto parked = Add({sArtworkPoly::kParkedX, 0, 0}, 1);
  auto shape = Add({1, 0, 0}, 1);
  editor->selectedPolys.push_back(parked->polyID);
  editor->selectedPolys.push_back(shape->polyID);
  editor->weldSelection();
  EXPECT_EQ(editor->currentGroup->at(0).linkGroup, 0);
  EXPECT_EQ(editor->currentGroup->at(1).linkGroup, 2) << "no group yet: the new one is 2";
  editor->markLinkGroups();
  EXPECT_EQ(editor->currentGroup->at(1).linkRole, 2);
}

}  // namespace
}  // namespace zqv

namespace zqv {
namespace {

TEST_F(ArtworkCommands, PanelButtonsFollowTheActivePolygonsKind) {
  const char* buttons[] = {"panel_MirrorY_poly", "panel_Border_poly", "panel_Move_poly",
                           "panel_Color_poly",   "panel_Wood_poly",   "panel_Weld_poly"};
  for (const char* name : buttons) AddTo<cDialogButton>(root, name);
  for (const char* name : {"panel_Place", "panel_Rotate_poly", "panel_MirrorX_poly"}) AddTo<cDialogButton>(root, name);
  editor->currentGroup->clear();
  auto poly = Add({0, 0, 0}, 1);
  editor->selectedPoly = poly->polyID;
  struct Row {
    int32_t kind;
    float x;
    bool lamps;
    bool id;
    int32_t states[6];
  };
  const Row rows[] = {
      {0, 0, false, true, {1, 1, 1, 1, 1, 1}},
      {1, 0, false, true, {1, 0, 1, 0, 0, 0}},
      {2, 0, false, true, {1, 1, 1, 1, 0, 0}},
      {3, 0, false, true, {1, 0, 1, 1, 0, 0}},
      {4, 0, false, true, {1, 0, 0, 0, 0, 0}},
      {5, 0, false, true, {1, 1, 1, 0, 1, 1}},
      {0, sArtworkPoly::kParkedX, false, true, {0, 0, 0, 0, 0, 0}},  // removed
      {0, 0, false, false, {0, 0, 0, 0, 0, 0}},                      // not found
      {4, 0, true, true, {1, 1, 0, 1, 0, 0}},                        // the lamps selected
      {1, 0, true, true, {1, 1, 1, 1, 0, 0}},
  };
  for (const Row& row : rows) {
    editor->currentGroup->at(0).kind = row.kind;
    editor->currentGroup->at(0).position.x = row.x;
    editor->selectedPoly = row.id ? editor->currentGroup->at(0).polyID : 4242;
    editor->lampMarks().lampBorderMode = row.lamps ? 1 : 0;
    editor->updatePanels(0.0f);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(Enabled(buttons[k]), row.states[k] != 0) << row.kind << " " << buttons[k];
    }
    EXPECT_EQ(Enabled("panel_Rotate_poly"), row.states[2] != 0);
    EXPECT_EQ(Enabled("panel_MirrorX_poly"), row.states[2] != 0);
  }
  EXPECT_FALSE(Enabled("panel_Place")) << "the object panels stay off";

  // No current layer: the polygon panels keep their state.
  editor->currentGroup = nullptr;
  editor->selectedPoly = kNoPoly;
  editor->drawOrder = 9;
  editor->updatePanels(0.0f);
  EXPECT_TRUE(Enabled("panel_MirrorY_poly"));
  EXPECT_EQ(editor->drawOrder, 1);
}

TEST_F(ArtworkCommands, StaleModelsGoOnePerUpdateInKeyOrder) {
  cManObject objects;
  m_kernel->m_manObject = &objects;
  editor->m_manObject = &objects;
  for (const char* name : {"b_model", "a_model", "c_model", "kept"}) {
    objects.Create(name, 0);
    editor->meshStamps[name] = 0;
  }
  for (int32_t frame = 0; frame < 3; ++frame) {
    editor->meshStamps["kept"] = editor->meshGeneration;
    editor->updatePanels(0.0f);
    for (int32_t byte = 0; byte < 4; ++byte) EXPECT_LT((editor->meshGeneration >> (8 * byte)) & 255u, 255u);
  }
  EXPECT_EQ(editor->meshStamps.size(), 1u);
  EXPECT_EQ(editor->meshStamps.count("kept"), 1u) << "stamped every frame";
  EXPECT_TRUE(objects.Lookup("a_model")->IsMarkedForClearUp());
  EXPECT_FALSE(objects.Lookup("kept")->IsMarkedForClearUp());
  editor->m_manObject = nullptr;
  m_kernel->m_manObject = nullptr;
}

}  // namespace
}  // namespace zqv

namespace zqv {
namespace {

TEST_F(ArtworkCommands, CoinLabelsShowTheWholeCoins) {
  for (const char* name : {"coinValue_label", "coinValue_label2"}) AddTo<cDialogText>(root, name);
  Var("editorCoinValue")->SetFloat(12.9f);
  host->updateCoinLabels();
  for (const char* name : {"coinValue_label", "coinValue_label2"}) {
    EXPECT_EQ(static_cast<cDialogText*>(FindDialogText(name))->GetText(), u"12") << name;
  }
}

}  // namespace
}  // namespace zqv
