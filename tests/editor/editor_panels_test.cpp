// The selection panel (what each mode lists, what a click does) and the
// frame's panel state (which tool panels are enabled), over fixture
// libraries and a fixture dialog tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/dialog_fixture.h"
#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor_fixture.h"
#include "ui/dialog_script.h"

namespace zqv {
namespace {

using editortest::MakeEditor;

// A global script that counts its runs.
class CountingScript : public cDialogScript {
 public:
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override {
    ++runs;
    return result;
  }
  int32_t runs = 0;
};

std::string PanelLibrary() {
  std::string text = "<library>\n<group id=\"rivovid\"><entry file=\"t\"/></group>\n<group id=\"many\">";
  for (int32_t i = 0; i < 45; ++i) text += "<entry file=\"m" + std::to_string(i) + "\"/>";
  text += R"(</group>
  <group id="lamp"><entry file="big" static="true"/></group>
  <group id="post"><base file="post"><reference group="cap" position="hook_*"/></base></group>
  <group id="cap"><entry file="cap1"/><entry file="cap2"/></group>
  <group id="single"><base file="s"><reference group="knob" position="*"/></base></group>
  <group id="knob"><entry file="k1"><mesh id="knob" texture="two"/></entry><entry file="k2"/></group>
  <group id="plain"><entry file="p"><mesh id="body" texture="one"/></entry></group>
  <group id="form"><entry file="f"><reference group="frame" position="*"/></entry></group>
  <group id="frame" baseform="true" library="true"><entry file="fr"/></group>
  <texture id="two"><entry file="a"/><entry file="b"/></texture>
  <texture id="one"><entry file="a"/></texture>
</library>)";
  return text;
}

struct Panels : DialogFixture {
  std::unique_ptr<cEditor> editor;
  CountingScript hide, onSelect;

  void SetUp() override {
    DialogFixture::SetUp();
    editor = MakeEditor(PanelLibrary());
    GlobalDialogScripts()["selectmenuhide"] = &hide;
    GlobalDialogScripts()["onSelectMesh"] = &onSelect;
  }
  void TearDown() override {
    GlobalDialogScripts().clear();
    editor.reset();
    DialogFixture::TearDown();
  }
  void Page(int32_t first) { m_kernel->m_variableTable->Get("polybase")->SetInt(first); }
  void Choose(const std::string& group) {
    editor->selectGroupByName(group);
    ASSERT_NE(editor->currentGroup, nullptr) << group;
  }
  sPlacedObject& Place(const std::string& group, VECTOR3 position, const std::string& placeId) {
    return editortest::PlaceObject(*editor, group, position, placeId);
  }
  // (number, entry file) of the shown items.
  std::vector<std::pair<int32_t, std::string>> Shown() const {
    std::vector<std::pair<int32_t, std::string>> items;
    for (const sPanelItem& item : editor->shownItems) {
      items.emplace_back(item.number, item.entry != nullptr ? item.entry->file : "");
    }
    return items;
  }
};

TEST_F(Panels, EntriesArePagedFromPolybase) {
  Choose("many");
  editor->editMode = "editMesh";
  editor->buildPanelItems();
  EXPECT_EQ(editor->shownItems.size(), 40u);
  EXPECT_EQ(editor->panelCount, 45);
  Page(40);
  editor->buildPanelItems();
  const std::vector<std::pair<int32_t, std::string>> second = {
      {1, "m40"}, {2, "m41"}, {3, "m42"}, {4, "m43"}, {5, "m44"}};
  EXPECT_EQ(Shown(), second);
  EXPECT_EQ(editor->panelCount, 45);
}

TEST_F(Panels, GroupsArePagedByIconPriorityAndNumberedAcrossPages) {
  std::string text = "<library>";
  for (int32_t i = 0; i < 50; ++i) {
    const std::string id = i == 0 ? "rivovid" : "g" + std::to_string(i);
    text += "<group id=\"" + id + "\" iconpriority=\"" + std::to_string(i) + "\"><entry file=\"f" + std::to_string(i) +
            "\"/></group>";
  }
  text += "<group id=\"hidden\" library=\"true\"><entry file=\"h\"/></group><group id=\"empty\"/></library>";
  editor = MakeEditor(text);
  editor->editMode = "editGroup";
  editor->buildPanelItems();
  ASSERT_EQ(editor->shownItems.size(), 40u);
  EXPECT_EQ(editor->shownItems[0].label, "rivovid");
  EXPECT_EQ(editor->shownItems[39].number, 40);
  EXPECT_EQ(editor->shownItems[39].label, "g39");
  EXPECT_EQ(editor->panelCount, 50);
  Page(40);
  editor->buildPanelItems();
  ASSERT_GE(editor->shownItems.size(), 10u);
  EXPECT_EQ(editor->shownItems[0].number, 41);
  EXPECT_EQ(editor->shownItems[0].label, "g40");
  EXPECT_EQ(editor->shownItems[9].number, 50);
  EXPECT_EQ(editor->currentSelectionItem, 51);
}

TEST_F(Panels, AClickPicksTheItemOfTheCellsTrailingNumber) {
  Choose("many");
  sPlacedObject& object = Place("many", {0, 0, 0}, "obj");
  editor->selectedObject = &object;
  editor->editMode = "editMesh";
  editor->buildPanelItems();
  editor->onPanelItem("gridButton12");
  EXPECT_EQ(editor->currentEntry->file, "m11");
  EXPECT_EQ(editor->groups["many"].options["obj"].objID, 11);
  EXPECT_EQ(editor->hideSelectionItem, 0);
  for (const char* name : {"gridButton", "g", "9", "gridButtonx"}) {
    editor->onPanelItem(name);
    EXPECT_EQ(editor->currentEntry->file, "m11") << name;
  }
}

TEST_F(Panels, AStaticEntryStandsAloneOnTheTable) {
  Choose("lamp");
  Place("lamp", {1, 0, 0}, "l1");
  Place("lamp", {2, 0, 0}, "l2");
  Place("many", {3, 0, 0}, "other");
  sPlacedObject& current = Place("lamp", {kParkedX, 0, 0}, "l3");
  editor->selectedObject = &current;
  editor->selection.assign({&current});
  editor->editMode = "editMesh";
  editor->buildPanelItems();
  editor->onPanelItem("gridButton1");
  std::vector<std::string> left;
  for (const sPlacedObject& object : editor->placed) left.push_back(object.placeID);
  ASSERT_NE(editor->selectedObject, nullptr);
  EXPECT_EQ(editor->selectedObject->placeID, "l3");
  EXPECT_EQ(std::count(left.begin(), left.end(), "l1") + std::count(left.begin(), left.end(), "l2"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), "other"), 1);
}

TEST_F(Panels, SingleReferenceChoicesAreTakenAtOnce) {
  // The base of "post" references "cap", whose two entries are the only
  // mesh choice: the panel switches to choosing among cap's entries.
  Choose("post");
  editor->editMode = "editReferenceMesh";
  editor->buildPanelItems();
  EXPECT_EQ(editor->editMode, "editMesh");
  EXPECT_EQ(editor->groupName(editor->currentGroup), "cap");
  EXPECT_EQ(onSelect.runs, 1);
  // The base of "single" references "knob", whose first entry is the only
  // one with a slot of two files: the panel is built again in the texture
  // mode and lists those two files.
  Choose("single");
  editor->referenceMode = true;
  editor->editMode = "editReferenceTexture";
  editor->buildPanelItems();
  EXPECT_EQ(editor->editMode, "editTexture");
  EXPECT_FALSE(editor->referenceMode);
  EXPECT_EQ(editor->currentEntry->file, "k1");
  EXPECT_EQ(editor->panelCount, 2);
  EXPECT_EQ(editor->shownItems[1].value, 1);
  // Bases and references of another group are listed, each once.
  Choose("post");
  editor->editMode = "editReference";
  editor->buildPanelItems();
  EXPECT_EQ(Shown(), (std::vector<std::pair<int32_t, std::string>>{{1, "cap1"}, {2, "post"}}));
  EXPECT_EQ(editor->shownItems[1].kind, 1);
}

TEST_F(Panels, TheLastBaseformReferenceBecomesCurrent) {
  Choose("form");
  editor->selectBaseForm(editor->currentEntry);
  EXPECT_EQ(editor->groupName(editor->currentGroup), "frame");
  int32_t count = 0;
  editor->listReferenceGroups(&editor->groups["form"].entries[0], &count);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(editor->shownItems.empty());
}

TEST_F(Panels, AGroupClickParksANewObjectAndATextureClickIsStored) {
  CountingScript send, visible;
  GlobalDialogScripts()["sendmessage"] = &send;
  GlobalDialogScripts()["selectmenuvisible"] = &visible;
  Place("many", {kParkedX, 0, 0}, "waiting");
  editor->editMode = "editGroup";
  editor->buildPanelItems();
  size_t plain = 0;
  while (plain < editor->shownItems.size() && editor->shownItems[static_cast<int>(plain)].label != "plain") ++plain;
  ASSERT_LT(plain, editor->shownItems.size());
  editor->onPanelItem("gridButton" + std::to_string(plain + 1));
  EXPECT_EQ(editor->editMode, "editMesh");
  EXPECT_EQ(editor->currentGroupName(), "plain");
  ASSERT_NE(editor->selectedObject, nullptr);
  EXPECT_EQ(editor->selectedObject->groupID, "plain");
  EXPECT_TRUE(editor->selectedObject->isParked());
  EXPECT_EQ(editor->findPlaced("waiting"), nullptr);
  EXPECT_EQ(m_kernel->m_variableTable->Get("parm")->GetString(), "MSG_panel_MeshSelect");
  EXPECT_EQ(send.runs, 1);
  EXPECT_EQ(visible.runs, 1);
  // The texture panel lists the entry's slot; a click stores the choice.
  Choose("knob");
  editor->selectedObject = &Place("knob", {0, 0, 0}, "k");
  editor->editMode = "editTexture";
  editor->buildPanelItems();
  ASSERT_EQ(editor->panelCount, 2);
  editor->onPanelItem("gridButton2");
  EXPECT_EQ(editor->panelChoice, 1);
  EXPECT_EQ(editor->groups["knob"].options["k"].textureMap["two"], 1);
}

TEST_F(Panels, SideBoxClicksFillThreeColumnsThenCloseTheMenu) {
  Choose("many");
  editor->editMode = "editSideBoxcolor";
  editor->buildPanelItems();
  for (const char* cell : {"gridButton3", "gridButton4", "gridButton5"}) editor->onPanelItem(cell);
  EXPECT_EQ(editor->sideBoxColors[0][0], editor->palette[2]);
  EXPECT_EQ(editor->sideBoxColors[0][1], editor->palette[3]);
  EXPECT_EQ(editor->sideBoxColors[0][2], editor->palette[4]);
  EXPECT_EQ(hide.runs, 1);
  EXPECT_EQ(editor->sideBoxColumn, 0);
  // A cell outside the palette applies no colour (and moves no column).
  editor->onPanelItem("gridButton77");
  EXPECT_EQ(editor->sideBoxColumn, 0);
}

// The selected-polygon number (whose cell the icons leave alone) belongs
// only to the selected polygon's own item: the side colours, listed after
// it, keep their first cell whether a polygon is selected or not.
TEST_F(Panels, OnlyTheSelectedPolygonsOwnItemTakesItsNumber) {
  qvector<sPolyEntry>& list = editor->editedTx["pf"];
  sPolyEntry poly = NewPolyEntry();
  poly.name = 2;
  list.push_back(poly);
  editor->currentPolys = &list;
  editor->selectedPoly = poly.polyID;
  Choose("many");
  struct Case {
    bool polyMode;
    const char* mode;
    int32_t number;  // of the selected polygon's item; 0 without one
  };
  for (const Case& c : {Case{false, "editSideBoxcolor", 0}, Case{true, "editPoly", 41}}) {
    editor->polyMode = c.polyMode;
    editor->editMode = c.mode;
    editor->buildPanelItems();
    EXPECT_EQ(editor->selectedPolyItem, c.number) << c.mode;
    ASSERT_GE(editor->shownItems.size(), 40u) << c.mode;
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(editor->shownItems[static_cast<size_t>(i)].number, i + 1) << c.mode;
  }
}

TEST_F(Panels, PolygonModesAddPolygonsAndColourThem) {
  qvector<sPolyEntry>& list = editor->editedTx["pf"];
  editor->currentPolys = &list;
  editor->polyMode = true;
  Page(3);
  editor->editMode = "editPoly";
  editor->buildPanelItems();
  EXPECT_EQ(editor->shownItems.size(), 40u);
  EXPECT_EQ(editor->shownItems[0].value, 3);
  editor->onPanelItem("gridButton2");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, 4);
  EXPECT_EQ(list[0].color, 0xFFFFFF00u);
  EXPECT_FLOAT_EQ(list[0].position.x, kParkedX);
  EXPECT_EQ(list[0].layer, 2);
  EXPECT_EQ(editor->selectedPoly, list[0].polyID);
  // The selected polygon gets an item of its own after the page.
  EXPECT_EQ(editor->shownItems.size(), 41u);
  EXPECT_EQ(editor->selectedPolyItem, 41);
  // A gradient is placed at once and closes the menu.
  editor->editMode = "editRainbow";
  editor->onPanelItem("gridButton1");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].isArtwork, 4);
  EXPECT_FLOAT_EQ(list[1].position.x, 0.0f);
  EXPECT_EQ(list[1].layer, 0);
  EXPECT_EQ(hide.runs, 1);
  // Colouring: the gradient only as the current polygon, never as one of
  // the selection; shapes, texts and patterns of the selection too.
  const int32_t shape = list[0].polyID;
  const int32_t gradient = list[1].polyID;
  editor->editMode = "color_poly";
  editor->selectedPoly = shape;
  editor->selectedPolys.assign({shape, gradient});
  editor->onPanelItem("gridButton6");
  EXPECT_EQ(list[0].color, editor->palette[5]);
  EXPECT_EQ(list[1].color, 0xFFFFFFFFu);
  editor->selectedPoly = gradient;
  editor->onPanelItem("gridButton7");
  EXPECT_EQ(list[1].color, editor->palette[6]);
  // Without an open list nothing is added.
  editor->currentPolys = nullptr;
  editor->editMode = "editPoly";
  editor->onPanelItem("gridButton1");
  EXPECT_EQ(list.size(), 2u);
}

// ---- the frame's panel state ----

const char* kObjectPanelNames[] = {"panel_Place",   "panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect",
                                   "panel_Select",  "panel_Move",        "panel_Rotate",     "panel_MirrorX",
                                   "panel_MirrorZ", "panel_Delete"};
const char* kPolyPanelNames[] = {"panel_MirrorY_poly", "panel_Border_poly",    "panel_Move_poly",
                                 "panel_Rotate_poly",  "panel_Scale_poly",     "panel_Delete_poly",
                                 "panel_LayerUp_poly", "panel_LayerDown_poly", "panel_MirrorX_poly",
                                 "panel_Color_poly",   "panel_Wood_poly",      "panel_Weld_poly"};

struct PanelStates : Panels {
  cDialog* root = nullptr;
  void SetUp() override {
    Panels::SetUp();
    MakeButtons();
  }
  // The panel buttons, all enabled as a dialog set makes them.
  void MakeButtons() {
    root = MakeRoot("editor_root");
    for (const char* name : kObjectPanelNames) AddTo(root, name);
    for (const char* name : kPolyPanelNames) AddTo(root, name);
  }
  // The names of the enabled panels, in the lists' order.
  std::vector<std::string> Enabled(bool poly) const {
    std::vector<std::string> names;
    for (const char* name : kObjectPanelNames) {
      if (!poly && FindDialog(name)->IsEnabledHere(true)) names.push_back(name);
    }
    for (const char* name : kPolyPanelNames) {
      if (poly && FindDialog(name)->IsEnabledHere(true)) names.push_back(name);
    }
    return names;
  }
};

TEST_F(PanelStates, ObjectPanelsFollowTheSelection) {
  using Names = std::vector<std::string>;
  // Nothing selected.
  editor->selectedObject = nullptr;
  editor->selection.clear();
  editor->updatePanels(0.0f);
  EXPECT_EQ(Enabled(false), (Names{"panel_Place", "panel_Select"}));
  EXPECT_EQ(FindDialog("panel_Move")->GetColor().r, 127.0f);
  // The table's own object alone.
  sPlacedObject* table = &editor->placed.front();
  editor->selectedObject = table;
  editor->selection.assign({table});
  editor->updatePanels(0.0f);
  EXPECT_EQ(Enabled(false), (Names{"panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect", "panel_Select"}));
  // One object of a static entry: deleted, but neither moved nor turned.
  sPlacedObject& lamp = Place("lamp", {1, 0, 1}, "lamp1");
  editor->selectedObject = &lamp;
  editor->selection.assign({&lamp});
  editor->selectLibraryOf(lamp);
  editor->updatePanels(0.0f);
  EXPECT_EQ(Enabled(false), (Names{"panel_Place", "panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect",
                                   "panel_Select", "panel_Delete"}));
  // Two objects: moved, turned and deleted together.
  sPlacedObject& other = Place("many", {2, 0, 2}, "many1");
  editor->selection.assign({&lamp, &other});
  editor->updatePanels(0.0f);
  EXPECT_EQ(Enabled(false),
            (Names{"panel_Select", "panel_Move", "panel_Rotate", "panel_MirrorX", "panel_MirrorZ", "panel_Delete"}));
}

TEST_F(PanelStates, ASecondEditorOverFreshButtonsSetsThemToo) {
  using Names = std::vector<std::string>;
  qvector<sPolyEntry> polys;
  for (int32_t round = 0; round < 2; ++round) {
    if (round == 1) {
      // The editor screen opened again: new buttons and a new editor.
      DeleteTopLevelDialogs();
      MakeButtons();
      editor = MakeEditor(PanelLibrary());
    }
    editor->selectedObject = nullptr;
    editor->selection.clear();
    editor->currentPolys = &polys;
    editor->updatePanels(0.0f);
    EXPECT_EQ(Enabled(false), (Names{"panel_Place", "panel_Select"})) << "editor " << round + 1;
    EXPECT_TRUE(Enabled(true).empty()) << "editor " << round + 1;
  }
}

TEST_F(PanelStates, OneOfTwoParkedObjectsGoesAFrame) {
  editor->placed.clear();
  Place("many", {kParkedX, 0, 0}, "first");
  Place("many", {kParkedX + 1, 0, 0}, "second");
  editor->selectedObject = nullptr;
  editor->selection.clear();
  editor->updatePanels(0.0f);
  ASSERT_EQ(editor->placed.size(), 1u);
  EXPECT_EQ(editor->placed.front().placeID, "second");
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->placed.size(), 1u);
}

TEST_F(PanelStates, ACurrentObjectOutsideTheSelectionIsReplaced) {
  sPlacedObject& a = Place("many", {1, 0, 1}, "a");
  sPlacedObject& b = Place("many", {2, 0, 2}, "b");
  editor->groups["many"].setOptionObject("b", 3);
  editor->selectedObject = &a;
  editor->selection.assign({&b});
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->selectedObject, &b);
  EXPECT_EQ(editor->currentEntry, &editor->groups["many"].entries[3]);
  // With an empty selection a new parked object of the group takes its place.
  editor->selectedObject = &a;
  editor->selection.clear();
  const size_t before = editor->placed.size();
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->placed.size(), before + 1);
  EXPECT_TRUE(editor->selectedObject->isParked());
}

TEST_F(PanelStates, PolygonPanelsFollowTheCurrentPolygonsKind) {
  using Names = std::vector<std::string>;
  qvector<sPolyEntry>& list = editor->editedTx["pf"];
  editor->currentPolys = &list;
  for (int32_t kind = 0; kind < 6; ++kind) {
    sPolyEntry poly = NewPolyEntry();
    poly.isArtwork = kind;
    list.push_back(poly);
  }
  const Names move = {"panel_Move_poly",    "panel_Rotate_poly",    "panel_Scale_poly",  "panel_Delete_poly",
                      "panel_LayerUp_poly", "panel_LayerDown_poly", "panel_MirrorX_poly"};
  const auto with = [&](Names extra, bool moving) {
    Names names = {"panel_MirrorY_poly"};
    if (std::find(extra.begin(), extra.end(), "panel_Border_poly") != extra.end()) names.push_back("panel_Border_poly");
    if (moving) names.insert(names.end(), move.begin(), move.end());
    for (const char* last : {"panel_Color_poly", "panel_Wood_poly", "panel_Weld_poly"}) {
      if (std::find(extra.begin(), extra.end(), last) != extra.end()) names.push_back(last);
    }
    return names;
  };
  const Names expected[6] = {
      with({"panel_Border_poly", "panel_Color_poly", "panel_Wood_poly", "panel_Weld_poly"}, true),
      with({}, true),
      with({"panel_Border_poly", "panel_Color_poly"}, true),
      with({"panel_Color_poly"}, true),
      with({}, false),
      with({"panel_Border_poly", "panel_Wood_poly", "panel_Weld_poly"}, true),
  };
  for (int32_t kind = 0; kind < 6; ++kind) {
    editor->selectedPoly = list[kind].polyID;
    editor->updatePanels(0.0f);
    EXPECT_EQ(Enabled(true), expected[kind]) << "kind " << kind;
  }
  // A polygon not yet placed, or none, enables nothing.
  list[0].position.x = 999999.0f;
  editor->selectedPoly = list[0].polyID;
  editor->updatePanels(0.0f);
  EXPECT_TRUE(Enabled(true).empty());
}

TEST_F(PanelStates, TheSelectMenusVisibilityIsNoted) {
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->panelState().selectMenuVisible, 0);  // no menu: closed
  cDialogBase* menu = AddTo(root, "select_menu");
  menu->SetVisible(true, false);
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->panelState().selectMenuVisible, 1);
  menu->SetVisible(false, false);
  editor->updatePanels(0.0f);
  EXPECT_EQ(editor->panelState().selectMenuVisible, 0);
}

}  // namespace
}  // namespace zqv
