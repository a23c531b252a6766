// Selecting, placing, duplicating, layering, welding and removing, on the
// editor's data alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor_fixture.h"

namespace zqv {
namespace {

using editortest::MakeEditor;
using editortest::Printed;

const char* kArrangeLibrary = R"(<library>
  <group id="rivovid"><entry file="t"/></group>
  <group id="bumper"><entry file="b1"/><entry file="b2"/></group>
  <group id="cover"><entry file="c"><mesh id="*matcover*" texture="pf"/></entry></group>
  <group id="parts" library="true"><entry file="p"/></group>
</library>)";

struct Arrange : testing::Test {
  std::unique_ptr<cEditor> editor = MakeEditor(kArrangeLibrary);

  sPlacedObject& Place(const std::string& group, VECTOR3 position, const std::string& placeId) {
    return editortest::PlaceObject(*editor, group, position, placeId);
  }
  // A polygon list of (x, z, layer, linkGroup, kind) records, each 2 x 2
  // around its position, as the current one.
  std::vector<int32_t> Polys(const std::vector<std::array<float, 5>>& records) {
    qvector<sPolyEntry>& list = editor->editedTx["list"];
    list.clear();
    std::vector<int32_t> ids;
    for (const auto& r : records) {
      sPolyEntry poly = NewPolyEntry();
      poly.position = {r[0], 0, r[1]};
      poly.layer = static_cast<int32_t>(r[2]);
      poly.linkGroup = static_cast<int32_t>(r[3]);
      poly.isArtwork = static_cast<int32_t>(r[4]);
      poly.bounds[0] = poly.bounds[2] = -1.0f;
      poly.bounds[3] = poly.bounds[5] = 1.0f;
      ids.push_back(poly.polyID);
      list.push_back(poly);
    }
    editor->currentPolys = &list;
    editor->selectedPolys.clear();
    editor->selectedPoly = 999999;
    return ids;
  }
  std::vector<int32_t> Selected() const {
    return std::vector<int32_t>(editor->selectedPolys.begin(), editor->selectedPolys.end());
  }
  sPolyEntry& Poly(int32_t id) { return (*editor->currentPolys)[editor->indexOfPoly(id)]; }
};

TEST_F(Arrange, ObjectSelectionByRectangleAndTheTableAlone) {
  editor->selection.clear();
  sPlacedObject& a = Place("bumper", {1, 0, 1}, "a");
  Place("bumper", {5, 0, 5}, "b");
  sPlacedObject& c = Place("bumper", {3, 0, 3}, "c");
  editor->rectSelectPlaced({0, 0, 0}, {3, 0, 3}, false);  // corners included, in list order
  // The table at the origin is taken first, then replaced by the others.
  EXPECT_EQ(std::vector<sPlacedObject*>(editor->selection.begin(), editor->selection.end()),
            (std::vector<sPlacedObject*>{&a, &c}));
  editor->selectPlaced(&editor->placed.front(), false);  // the table is not added beside others
  EXPECT_EQ(editor->selection.size(), 2u);
  editor->rectSelectPlaced({3, 0, 3}, {0, 0, 0}, true);  // toggles both off
  EXPECT_TRUE(editor->selection.empty());
  editor->selectPlaced(&a, false);
  editor->selectPlaced(&c, false);
  editor->updateSelectionPivot();
  EXPECT_FLOAT_EQ(editor->pivot.x, 2.0f);
  editor->clearSelection();
  EXPECT_TRUE(editor->selection.empty());
  EXPECT_EQ(editor->currentGroup, nullptr);
  editor->updateSelectionPivot();
  EXPECT_FLOAT_EQ(editor->pivot.x, 0.0f);
}

TEST_F(Arrange, PolygonSelection) {
  const auto ids =
      Polys({{{0, 0, 1, 0, 0}}, {{10, 0, 1, 7, 0}}, {{20, 0, 1, 0, 4}}, {{30, 0, 1, 7, 0}}, {{40, 0, 1, 0, 0}}});
  // One member of a link group selects the whole group in list order.
  editor->selectPoly(ids[3], false, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[1], ids[3]}));
  editor->selectPoly(ids[2], false, false);  // gradients are never selected
  editor->selectPoly(999999, false, false);
  editor->selectPoly(ids[0], false, false);
  editor->selectPoly(ids[4], false, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[1], ids[3], ids[0], ids[4]}));
  // A toggle takes an id out and the last id moves into its place.
  editor->selectPoly(ids[1], false, true);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[4], ids[3], ids[0]}));
  EXPECT_EQ(editor->selectedPoly, ids[4]);
  editor->selectPoly(ids[0], true, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[0]}));
}

TEST_F(Arrange, RectangleSelectionOfPolygons) {
  const auto ids = Polys({{{0, 0, 1, 0, 0}}, {{5, 5, 1, 0, 0}}, {{20, 20, 1, 0, 0}}});
  // A long thin polygon crossing the rectangle: no corner inside either way.
  sPolyEntry& cross = Poly(ids[2]);
  cross.position = {25, 0, 10};
  cross.bounds[0] = -45.0f;
  cross.bounds[3] = -5.0f;
  cross.bounds[2] = -0.5f;
  cross.bounds[5] = 0.5f;
  editor->rectSelectPolys({-3, 0, 7}, {3, 0, 13}, false);
  EXPECT_TRUE(Selected().empty());
  // A corner of the polygon inside, or the rectangle's corner inside it.
  editor->rectSelectPolys({0.5f, 0, 0.5f}, {3, 0, 3}, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[0]}));
  editor->selectedPolys.clear();
  editor->rectSelectPolys({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[0]}));
}

TEST_F(Arrange, SortingAndPivotOfTheSelection) {
  const auto ids = Polys({{{-10, 4, 3, 0, 0}}, {{6, -8, 1, 0, 0}}, {{0, 0, 3, 0, 0}}});
  editor->selectedPolys.assign({ids[0], ids[2], ids[1]});
  editor->sortPolySelection();
  EXPECT_EQ(Selected(), (std::vector<int32_t>{ids[1], ids[0], ids[2]}));
  editor->updatePolyPivot();
  EXPECT_FLOAT_EQ(editor->pivot.x, -2.0f);
  EXPECT_FLOAT_EQ(editor->pivot.z, -2.0f);
  editor->selectedPolys.push_back(424242);
  EXPECT_EQ(Printed([&] { editor->updatePolyPivot(); }), "ERROR qvector::operator[] indx\n");
}

TEST_F(Arrange, LayersStepAmongOverlappingPolygons) {
  const auto ids = Polys({{{0, 0, 1, 0, 0}}, {{1, 0, 2, 0, 0}}, {{0.5f, 0.5f, 3, 0, 0}}, {{50, 50, 9, 0, 0}}});
  const int32_t a = ids[0], b = ids[1], p = ids[2];
  editor->selectedPoly = p;
  editor->lowerPolyLayer(Poly(p));
  EXPECT_EQ(Poly(a).layer, 1);
  EXPECT_EQ(Poly(p).layer, 2);
  EXPECT_EQ(Poly(b).layer, 3);
  EXPECT_EQ(editor->currentLayer, 2);
  editor->raisePolyLayer(Poly(a));
  EXPECT_EQ(Poly(p).layer, 1);
  EXPECT_EQ(Poly(a).layer, 2);
  EXPECT_EQ(Poly(b).layer, 3);
  EXPECT_EQ(Poly(ids[3]).layer, 9);  // apart from the others, it stays above them
}

TEST_F(Arrange, WeldingLinksThenDissolves) {
  const auto ids = Polys({{{0, 0, 1, 4, 0}},
                          {{1, 0, 1, 0, 0}},
                          {{2, 0, 1, 0, 5}},
                          {{3, 0, 1, 0, 0}},
                          {{4, 0, 1, 0, 1}},
                          {{2000000, 0, 1, 0, 0}}});
  editor->selectedPolys.assign({ids[1], ids[2], ids[3], ids[4], ids[5]});
  editor->weldSelectedPolys();
  for (int32_t id : {ids[1], ids[2], ids[3]}) EXPECT_EQ(Poly(id).linkGroup, 5);
  EXPECT_EQ(Poly(ids[4]).linkGroup, 0);  // a picture does not weld
  EXPECT_EQ(Poly(ids[5]).linkGroup, 0);  // parked
  EXPECT_EQ(Poly(ids[0]).linkGroup, 4);
  // All linked: their groups are dissolved, members outside the selection too.
  Poly(ids[0]).linkGroup = 5;
  editor->selectedPolys.assign({ids[1], ids[2], ids[3]});
  editor->weldSelectedPolys();
  for (int32_t id : {ids[0], ids[1], ids[2], ids[3]}) EXPECT_EQ(Poly(id).linkGroup, 0);
  // Some linked: the unlinked join the last group seen.
  Poly(ids[0]).linkGroup = 7;
  editor->selectedPolys.assign({ids[0], ids[1]});
  editor->weldSelectedPolys();
  EXPECT_EQ(Poly(ids[1]).linkGroup, 7);
}

TEST_F(Arrange, DuplicatingPolygonsSelectsExactlyTheCopies) {
  const auto ids = Polys({{{0, 0, 1, 3, 0}}, {{1, 0, 2, 3, 0}}, {{2, 0, 2, 0, 0}}});
  editor->selectedPolys.assign({ids[0], ids[1], ids[2]});
  editor->duplicateSelectedPolys();
  ASSERT_EQ(editor->currentPolys->size(), 6u);
  const qvector<sPolyEntry>& list = *editor->currentPolys;
  EXPECT_EQ(Selected(), (std::vector<int32_t>{list[3].polyID, list[4].polyID, list[5].polyID}));
  EXPECT_EQ(editor->selectedPoly, list[5].polyID);
  EXPECT_EQ(list[3].linkGroup, list[4].linkGroup);
  EXPECT_NE(list[3].linkGroup, 3);
  EXPECT_EQ(list[5].linkGroup, 0);
}

TEST_F(Arrange, NewObjectsFromTheLibrary) {
  editor->selectGroupByName("bumper");
  ASSERT_EQ(editor->currentGroupName(), "bumper");
  const size_t before = editor->placed.size();
  editor->selectedObject = nullptr;
  editor->newPlacedFromEntry(true);
  ASSERT_EQ(editor->placed.size(), before + 1);
  sPlacedObject* made = editor->selectedObject;
  EXPECT_EQ(made->groupID, "bumper");
  EXPECT_FLOAT_EQ(made->position.x, 0.0f);
  EXPECT_EQ(made->colorBGRD, 0xFFFFFFFFu);
  EXPECT_EQ(std::vector<sPlacedObject*>(editor->selection.begin(), editor->selection.end()),
            std::vector<sPlacedObject*>{made});
  // A parked current object is reused.
  made->position.x = kParkedX;
  editor->newPlacedFromEntry(true);
  EXPECT_EQ(editor->placed.size(), before + 1);
  EXPECT_EQ(editor->selectedObject, made);
  // From an object on the table, the new one copies its choices and polygons.
  editor->groups["bumper"].options[made->placeID].objID = 1;
  editor->editedTx[made->placeID].push_back(NewPolyEntry());
  editor->newPlacedFromEntry(true);
  ASSERT_EQ(editor->placed.size(), before + 2);
  sPlacedObject* copy = editor->selectedObject;
  EXPECT_NE(copy, made);
  EXPECT_EQ(editor->groups["bumper"].options[copy->placeID].objID, 1);
  EXPECT_EQ(editor->editedTx[copy->placeID].size(), 1u);
  // Library-only groups and no group place nothing.
  editor->selectGroupByName("parts");
  editor->newPlacedFromEntry(true);
  editor->selectGroupByName("nowhere");
  EXPECT_EQ(editor->currentGroup, nullptr);
  editor->newPlacedFromEntry(true);
  EXPECT_EQ(editor->placed.size(), before + 2);
}

TEST_F(Arrange, ParkedObjectsAndUnusedOptionsGo) {
  sPlacedObject& parked = Place("bumper", {kParkedX, 0, 0}, "parked");
  UsedPlaceIds().insert("parked");
  editor->selection.clear();
  editor->selection.push_back(&parked);
  editor->selectedObject = &parked;
  editor->removeUnplaced();
  EXPECT_EQ(editor->placed.size(), 1u);
  EXPECT_TRUE(editor->selection.empty());
  EXPECT_EQ(editor->selectedObject, nullptr);
  EXPECT_EQ(UsedPlaceIds().count("parked"), 0u);
  editor->groups["bumper"].options["gone"];
  editor->groups["bumper"].options[editor->placed.front().placeID];
  const std::string printed = Printed([&] { editor->purgeUnusedPlaceIds(); });
  EXPECT_EQ(editor->groups["bumper"].options.size(), 1u);  // "base" and "gone" erased
  EXPECT_NE(printed.find("delete unused placeID\n"), std::string::npos);
}

TEST_F(Arrange, DuplicatingObjectsCopiesChoicesAndPolygons) {
  sPlacedObject& a = Place("bumper", {1, 0, 2}, "a");
  a.mirroredX = 1;
  a.colorBGRD = 0xFF123456u;
  editor->groups["bumper"].options["a"].textureMap["wood"] = 2;
  editor->editedTx["a"].push_back(NewPolyEntry());
  editor->selection.clear();
  editor->selection.push_back(&a);
  editor->duplicateSelected();
  ASSERT_EQ(editor->selection.size(), 1u);
  sPlacedObject* copy = editor->selection[0];
  EXPECT_NE(copy, &a);
  EXPECT_NE(copy->placeID, "a");
  EXPECT_EQ(copy->mirroredX, 1);
  EXPECT_EQ(copy->colorBGRD, 0xFF123456u);
  EXPECT_FLOAT_EQ(copy->position.z, 2.0f);
  EXPECT_EQ(editor->groups["bumper"].options[copy->placeID].textureMap["wood"], 2);
  EXPECT_EQ(editor->editedTx[copy->placeID].size(), 1u);
}

TEST_F(Arrange, LibraryChoiceOfAnObject) {
  sPlacedObject& b = Place("bumper", {0, 0, 0}, "b");
  editor->groups["bumper"].setOptionObject("b", 1);
  editor->selectLibraryOf(b);
  EXPECT_EQ(editor->currentGroup, &editor->groups["bumper"]);
  EXPECT_EQ(editor->currentEntry, &editor->groups["bumper"].entries[1]);
  editor->currentGroup = nullptr;
  editor->currentEntry = nullptr;
  editor->restoreLibrarySelection();
  EXPECT_EQ(editor->currentEntry, &editor->groups["bumper"].entries[1]);
  EXPECT_TRUE(editor->isOffTable(Place("bumper", {35, 0, 0}, "edge")));
  EXPECT_FALSE(editor->isOffTable(b));
}

TEST_F(Arrange, RemovingPolygons) {
  // An empty selection changes nothing and still refreshes the panels.
  auto ids = Polys({{{0, 0, 1, 0, 0}}, {{1, 0, 1, 0, 0}}, {{2, 0, 1, 0, 0}}, {{3, 0, 1, 0, 0}}});
  editor->selectedPolyItem = 5;
  editor->shownItems.push_back(sPanelItem{});
  EXPECT_EQ(editor->deleteSelectedPolygons(), 1);
  EXPECT_EQ(editor->currentPolys->size(), 4u);
  EXPECT_EQ(editor->selectedPolyItem, 0);    // no selected polygon, no item of its own
  ASSERT_EQ(editor->shownItems.size(), 1u);  // the table's entry
  EXPECT_NE(editor->shownItems[0].entry, nullptr);
  // The last record moves into the freed place; the current polygon goes
  // and the last one becomes current.
  editor->selectedPolys.assign({ids[1]});
  editor->selectedPoly = ids[1];
  editor->deleteSelectedPolygons();
  ASSERT_EQ(editor->currentPolys->size(), 3u);
  EXPECT_EQ((*editor->currentPolys)[1].polyID, ids[3]);
  EXPECT_EQ(editor->selectedPoly, (*editor->currentPolys)[2].polyID);
  EXPECT_TRUE(editor->selectedPolys.empty());
  // Only the selected polygons go, not one waiting to be placed.
  Poly(ids[0]).position.x = 999999.0f;
  editor->selectedPolys.assign({ids[2]});
  editor->deleteSelectedPolygons();
  EXPECT_NE(editor->indexOfPoly(ids[0]), 999999);
  EXPECT_EQ(editor->indexOfPoly(ids[2]), 999999);
}

TEST_F(Arrange, DroppingOutsideTheTableIsStrict) {
  const auto ids = Polys({{{35, 0, 1, 0, 0}}, {{0, 80, 1, 0, 0}}, {{34.9f, -79.9f, 1, 0, 0}}, {{-36, 0, 1, 0, 0}}});
  editor->selectedPolys.assign({ids[0], ids[1], ids[2], 999999, 777777});
  editor->dropPolygonsOutside();
  ASSERT_EQ(editor->currentPolys->size(), 2u);
  EXPECT_NE(editor->indexOfPoly(ids[2]), 999999);
  EXPECT_NE(editor->indexOfPoly(ids[3]), 999999);  // outside, but not selected
  editor->currentPolys->clear();
  editor->selectedPoly = 5;
  editor->dropPolygonsOutside();
  EXPECT_EQ(editor->selectedPoly, 999999);
}

}  // namespace
}  // namespace zqv
