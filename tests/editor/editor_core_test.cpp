// The editor core as constructed, its palette, ids, options and polygon
// duplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/internal/contour.h"
#include "editor_fixture.h"

namespace zqv {
namespace {

using editortest::MakeEditor;
using editortest::Printed;

TEST(EditorCore, ConstructionStartsOnTheTableObjectAndOpensItsPolygons) {
  std::unique_ptr<cEditor> editor;
  const std::string printed = Printed([&] { editor = MakeEditor(); });
  EXPECT_EQ(editor->editMode, "editMesh");
  EXPECT_EQ(editor->selectedPoly, 999999);
  EXPECT_EQ(editor->currentLayer, 1);
  EXPECT_EQ(editor->panelCount, 40);
  EXPECT_EQ(editor->screenText, "none");
  EXPECT_FLOAT_EQ(editor->startPoint.x, -20.0f);
  ASSERT_EQ(editor->placed.size(), 1u);
  const sPlacedObject& table = editor->placed.front();
  EXPECT_EQ(table.groupID, "rivovid");
  EXPECT_EQ(table.colorBGRD, 0u);
  EXPECT_EQ(table.colorBorder, 0u);
  EXPECT_EQ(UsedPlaceIds().count(table.placeID), 1u);
  // The table group is chosen, the object selected alone and its list open.
  EXPECT_EQ(editor->currentGroup, &editor->groups.at("rivovid"));
  EXPECT_EQ(editor->currentEntry, &editor->groups.at("rivovid").entries.front());
  EXPECT_EQ(editor->rememberedEntry, editor->currentEntry);
  EXPECT_EQ(editor->selectedObject, nullptr);
  ASSERT_EQ(editor->selection.size(), 1u);
  EXPECT_EQ(editor->selection[0], &table);
  EXPECT_EQ(editor->currentPolys, &editor->editedTx.at(table.placeID));
  EXPECT_NE(printed.find("info: NEED EditedTX\n"), std::string::npos);
  EXPECT_EQ(editor->sideBoxColors[2][0], 0xFFFF7700u);
  EXPECT_EQ(editor->sideBoxColors[3][3], 0xFF221100u);
  EXPECT_EQ(editor->sidelineColor, 0xFFFFFFFFu);
}

TEST(EditorCore, PaletteRowsDarkenTowardsBlack) {
  auto editor = MakeEditor();
  const std::pair<int, uint32_t> cases[] = {{0, 0xFFFF0000u},  {2, 0xFF0000FFu},  {6, 0xFFFF8000u},  {7, 0xFFFFFFFFu},
                                            {38, 0xFF331900u}, {39, 0xFF000000u}, {15, 0xFFCCCCCCu}, {8, 0xFFCC0000u}};
  for (const auto& [index, color] : cases) EXPECT_EQ(editor->palette[index], color) << index;
}

TEST(EditorCore, WithoutTheTableGroupTheChoiceStaysEmpty) {
  for (const char* library : {"<library/>", R"(<library><group id="rivovid"/></library>)"}) {
    auto editor = MakeEditor(library);
    EXPECT_EQ(editor->currentGroup, nullptr) << library;
    EXPECT_EQ(editor->rememberedGroup, nullptr);
    EXPECT_EQ(editor->currentEntry, nullptr);
    EXPECT_EQ(editor->currentPolys, nullptr);
    EXPECT_EQ(editor->placed.size(), 1u);
  }
}

TEST(EditorCore, TheTableObjectIsOnlyEverSelectedAlone) {
  auto editor = MakeEditor();
  sPlacedObject& table = editor->placed.front();
  sPlacedObject other;
  other.groupID = "flipper";
  editor->placed.push_back(other);
  sPlacedObject& flipper = editor->placed.back();
  editor->selectPlaced(&flipper, false);  // replaces the table
  EXPECT_EQ(std::vector<sPlacedObject*>(editor->selection.begin(), editor->selection.end()),
            std::vector<sPlacedObject*>{&flipper});
  editor->selectPlaced(&table, false);  // not beside another object
  EXPECT_EQ(editor->selection.size(), 1u);
  editor->selectPlaced(&flipper, true);  // toggled off
  EXPECT_TRUE(editor->selection.empty());
}

TEST(EditorCore, GetEntryOutsideTheEntriesPrintsAndGivesTheFallback) {
  auto editor = MakeEditor();
  sLibraryGroup& group = editor->groups.at("rivovid");
  group.setOptionObject("5", 7);
  EXPECT_FALSE(group.hasEntryFor("5"));
  sLibraryEntry* entry = nullptr;
  const std::string printed = Printed([&] { entry = &group.getEntry("5"); });
  EXPECT_EQ(printed, "ERROR qvector::operator[] indx\n");
  EXPECT_EQ(entry, &group.entries.fallback());
  EXPECT_TRUE(entry->file.empty());
  // A negative choice names no entry either.
  group.setOptionObject("6", -1);
  EXPECT_FALSE(group.hasEntryFor("6"));
  // Without an option of its own a place id uses "base".
  EXPECT_TRUE(group.hasEntryFor("unknown"));
  EXPECT_EQ(&group.getEntry("unknown"), &group.entries.front());
}

TEST(EditorCore, ThePulsedContourRunsFromRedToYellow) {
  auto editor = MakeEditor();
  EXPECT_EQ(cEditorContour::contourColor(*editor, false), 0xFFFF0000u);
  const std::pair<float, uint32_t> cases[] = {{0.0f, 0xFFFF7F00u}, {0.35f, 0xFFFFFF00u}, {1.05f, 0xFFFF0000u}};
  for (const auto& [time, color] : cases) {
    editor->runningTime = time;
    EXPECT_EQ(cEditorContour::contourColor(*editor, true), color) << time;
  }
}

TEST(EditorCore, NeedsEditedTextureOnlyForTheExactMeshIds) {
  sLibraryEntry entry;
  entry.meshes["playfield"];
  EXPECT_FALSE(cEditor::needsEditedTexture(&entry));
  entry.meshes["*matcover*"];
  EXPECT_TRUE(cEditor::needsEditedTexture(&entry));
  EXPECT_FALSE(cEditor::needsEditedTexture(nullptr));
}

TEST(EditorCore, CopyOptionsCopiesEveryGroupsChoice) {
  auto editor = MakeEditor(R"(<l><group id="rivovid"><entry file="a"/></group><group id="b"/></l>)");
  sGroupOption& source = editor->groups["b"].options["10"];
  source.objID = 3;
  source.textureMap["wood"] = 2;
  editor->copyOptions("10", "11");
  ASSERT_EQ(editor->groups["b"].options.count("11"), 1u);
  EXPECT_EQ(editor->groups["b"].options["11"].objID, 3);
  EXPECT_EQ(editor->groups["b"].options["11"].textureMap.at("wood"), 2);
  EXPECT_EQ(editor->groups["rivovid"].options.count("11"), 0u);
}

TEST(EditorCore, PlacementMatrixTurnsThenMovesAndMirrorsItsAxes) {
  sPlacedObject object;
  object.position = {3, 4, 5};
  object.rotationy = 1.5707964f;
  MATRIX4 m;
  cEditor::placementMatrix(&m, object, false);
  EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(m.m[2], -1.0f, 1e-6f);
  EXPECT_NEAR(m.m[8], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m.m[12], 3.0f);
  object.mirroredX = 1;
  MATRIX4 mirrored;
  cEditor::placementMatrix(&mirrored, object, false);
  for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(mirrored.m[4 * row], -m.m[4 * row]);
  EXPECT_FLOAT_EQ(mirrored.m[12], 3.0f);  // the position stays
  MATRIX4 moved;
  cEditor::placementMatrix(&moved, object, true);
  EXPECT_FLOAT_EQ(moved.m[0], 1.0f);
  EXPECT_FLOAT_EQ(moved.m[14], 5.0f);
}

// A polygon list of the given (linkGroup, layer) pairs as the current one.
std::vector<int32_t> FillPolys(cEditor& editor, const std::vector<std::pair<int32_t, int32_t>>& records) {
  qvector<sPolyEntry>& list = editor.editedTx["test"];
  list.clear();
  std::vector<int32_t> ids;
  for (const auto& [group, layer] : records) {
    sPolyEntry poly = NewPolyEntry();
    poly.linkGroup = group;
    poly.layer = layer;
    ids.push_back(poly.polyID);
    list.push_back(poly);
  }
  editor.currentPolys = &list;
  return ids;
}

TEST(EditorCore, DuplicatingAnUnlinkedPolygonStacksOneCopyOnTop) {
  auto editor = MakeEditor();
  const auto ids = FillPolys(*editor, {{0, 1}, {0, 4}});
  std::vector<int32_t> newIds, done;
  const int32_t copy = editor->arrange().duplicatePoly(ids[0], newIds, done);
  ASSERT_EQ(editor->currentPolys->size(), 3u);
  const sPolyEntry& added = editor->currentPolys->back();
  EXPECT_EQ(added.polyID, copy);
  EXPECT_EQ(added.layer, 5);
  EXPECT_EQ(added.linkGroup, 0);
  EXPECT_EQ(newIds, std::vector<int32_t>{copy});
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(editor->arrange().duplicatePoly(123456, newIds, done), 999999);
}

TEST(EditorCore, DuplicatingALinkedPairCopiesBothIntoANewGroup) {
  auto editor = MakeEditor();
  const auto ids = FillPolys(*editor, {{3, 1}, {0, 2}, {3, 2}});
  std::vector<int32_t> newIds, done;
  const int32_t copy = editor->arrange().duplicatePoly(ids[0], newIds, done);
  const qvector<sPolyEntry>& list = *editor->currentPolys;
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[3].polyID, copy);
  EXPECT_EQ(list[3].linkGroup, 4);
  EXPECT_EQ(list[3].layer, 3);
  EXPECT_EQ(list[4].linkGroup, 4);
  EXPECT_EQ(list[4].layer, 4);
  EXPECT_EQ(newIds, (std::vector<int32_t>{list[3].polyID, list[4].polyID}));
  EXPECT_EQ(done, std::vector<int32_t>{3});
  // The partner with the same done list makes nothing.
  EXPECT_EQ(editor->arrange().duplicatePoly(ids[2], newIds, done), 999999);
  EXPECT_EQ(list.size(), 5u);
}

TEST(EditorCore, LastPolygonSelectionAndLookup) {
  auto editor = MakeEditor();
  const auto ids = FillPolys(*editor, {{0, 2}, {0, 7}});
  EXPECT_EQ(editor->arrange().selectLastPoly(), 7);
  EXPECT_EQ(editor->selectedPoly, ids[1]);
  EXPECT_EQ(editor->currentLayer, 7);
  EXPECT_EQ(editor->indexOfPoly(ids[1]), 1);
  EXPECT_EQ(editor->indexOfPoly(-5), 999999);
  EXPECT_EQ(editor->arrange().maxPolyLayer(), 7);
  editor->currentPolys->clear();
  EXPECT_EQ(editor->arrange().selectLastPoly(), 0);
  EXPECT_EQ(editor->selectedPoly, 999999);
  EXPECT_EQ(editor->arrange().maxPolyLayer(), 1);
}

TEST(EditorIds, PolygonIdsStayUniqueAndGoAboveTheRandomRangeWhenItIsFull) {
  const cPolyIdRegistry saved = PolyIdRegistry();
  cPolyIdRegistry& registry = PolyIdRegistry();
  std::set<int32_t> drawn;
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(drawn.insert(NewPolyId()).second);
  for (int32_t id = 0; id < cPolyIdRegistry::kRandomIds; ++id) registry.insert(id);
  EXPECT_EQ(NewPolyId(), 32768);
  for (int32_t id = 32769; id < 99990; ++id) registry.insert(id);
  EXPECT_EQ(NewPolyId(), 99991);  // the lamp marks' pick id is never given
  EXPECT_EQ(NewPolyId(), 99992);
  const std::string printed = Printed([] { RegisterPolyId(7); });
  EXPECT_EQ(printed, "mapIDPoly  7 \n");
  PolyIdRegistry() = saved;
}

TEST(EditorIds, PlaceIdsAreFreshUntilReleased) {
  std::unordered_set<std::string> saved = UsedPlaceIds();
  const std::string first = NewPlaceId();
  const std::string second = NewPlaceId();
  EXPECT_NE(first, second);
  EXPECT_EQ(UsedPlaceIds().count(first), 1u);
  for (int32_t value = 0; value < cPolyIdRegistry::kRandomIds; ++value) UsedPlaceIds().insert(std::to_string(value));
  EXPECT_EQ(NewPlaceId(), "32768");
  UsedPlaceIds() = saved;
}

}  // namespace
}  // namespace zqv
