// The artwork editor's construction, catalogues, slot files and helpers.
#include "editor/artwork/artwork_editor.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "../ui/dialog_fixture.h"
#include "editor/artwork/artwork_host.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "editor/artwork/internal/poly_files.h"
#include "editor/editor_ids.h"
#include "fs/mem_file.h"
#include "fs/save_container.h"
#include "fs/user_profiles.h"
#include "fs/xml_helpers.h"
#include "kernel/color_wheel.h"
#include "kernel/variable_table.h"

namespace zqv {
namespace {

using editortest::LibraryFile;
using editortest::Printed;
using editortest::TempSaveFolder;

const char* kTableInfo = R"(<root>
  <table name="artwork"><cover name="playfield"/><cover name="cover_left"/></table>
  <table name="twice"><cover name="old"/></table>
  <table name="twice"><cover name="new1"/><cover name="new2"/></table>
  <other name="x"/>
</root>)";

const char* kLibrary = R"(<root>
  <texture artworkID="noid" path="p0"><entry file="a"/></texture>
  <texture id="1" artworkID="editArtwork" path="first"><entry file="one.png" pack="x"/></texture>
  <texture id="2" artworkID="editArtwork" path="second"><entry file="two.png"/><odd/></texture>
  <paint id="editRainbow" path="rain"><entry file="r1"/><entry file="r2"/></paint>
  <paint path="nokey"><entry file="z"/></paint>
  <group id="g"/>
</root>)";

struct ArtworkEditor : DialogFixture {
  std::unique_ptr<LibraryFile> tableInfo, library;
  std::unique_ptr<TempSaveFolder> folder;

  void SetUp() override {
    DialogFixture::SetUp();
    tableInfo = std::make_unique<LibraryFile>("artwork_test_tableinfo", kTableInfo);
    library = std::make_unique<LibraryFile>("artwork_test_library", kLibrary);
    folder = std::make_unique<TempSaveFolder>();
  }
  void TearDown() override {
    folder.reset();
    library.reset();
    tableInfo.reset();
    DialogFixture::TearDown();
  }
  std::unique_ptr<cEditor2> Make() {
    return std::make_unique<cEditor2>("artwork_test_library", "artwork_test_tableinfo");
  }
};

TEST_F(ArtworkEditor, ConstructionFillsPaletteGroupsSlotAndUser) {
  m_kernel->m_variableTable->Get("editorLastSlot")->SetString("x");
  auto editor = Make();
  EXPECT_EQ(editor->palette[0], 0xFFFF0000u);
  EXPECT_EQ(editor->palette[2], 0xFF0000FFu);
  EXPECT_EQ(editor->palette[11], 0xFFFFFFFFu);
  EXPECT_EQ(editor->palette[60], 0xFF2A0000u);
  EXPECT_EQ(editor->palette[71], 0xFF000000u);

  ASSERT_EQ(editor->polyGroups.size(), 3u);
  EXPECT_TRUE(editor->polyGroups.at("000").polys.empty());
  const sArtworkPoly& first = editor->polyGroups.at("0").polys.at(0);
  const sArtworkPoly& second = editor->polyGroups.at("1").polys.at(0);
  EXPECT_EQ(first.kind, 4);
  EXPECT_EQ(second.name, 1);
  EXPECT_EQ(first.polyID, second.polyID);
  EXPECT_EQ(first.color, 0xFFFFFFFFu);
  EXPECT_EQ(editor->currentGroup, &editor->polyGroups.at("1").polys);
  EXPECT_EQ(editor->currentGroupKey, "000");

  EXPECT_EQ(editor->saveSlot, "a");
  EXPECT_EQ(editor->userId, "userid");
  EXPECT_EQ(editor->ownedItems.at("editRainbow_0"), 1);

  m_kernel->m_variableTable->Get("editorLastSlot")->SetString("c");
  EXPECT_EQ(Make()->saveSlot, "c");
}

TEST_F(ArtworkEditor, CataloguesKeepTheirRules) {
  std::string printed;
  std::unique_ptr<cEditor2> editor;
  editor = Make();
  EXPECT_EQ(editor->paints.count("noid"), 0u);
  const sPaintSet& art = editor->paints.at("editArtwork");
  EXPECT_EQ(art.path, "second");
  EXPECT_EQ(art.files, (std::vector<std::string>{"one.png", "two.png"}));
  EXPECT_EQ(editor->paints.at("editRainbow").files.size(), 2u);
  EXPECT_EQ(editor->tableCovers.at("twice"), (std::vector<std::string>{"new1", "new2"}));

  editor->tableId = "artwork";
  EXPECT_EQ(editor->coverName("1"), "cover_left");
  EXPECT_EQ(editor->coverName("-1"), "...");
  EXPECT_EQ(editor->coverName("2"), "...");
  editor->tableId = "none";
  EXPECT_EQ(editor->coverName("0"), "...");
}

TEST_F(ArtworkEditor, SetTableMakesCoverGroupsAndReadsLampSizes) {
  LibraryFile lamps("script/editorcommon/artwork_editorlamp",
                    R"(<root><lampsize indx="3" x="1" y="2" z="3" w="4"/><lampsize indx="0" x="5"/></root>)");
  auto editor = Make();
  editor->polyGroups["1"].polys.push_back(NewArtworkPoly());
  editor->setTable("artwork");
  EXPECT_EQ(editor->currentGroupKey, "0");
  EXPECT_TRUE(editor->polyGroups.at("1").polys.empty());
  ASSERT_EQ(editor->lampMarks().lampSizes.size(), 2u);
  EXPECT_EQ(editor->lampMarks().lampSizes.at(0).w, 4.0f);
  EXPECT_EQ(editor->lampMarks().lampSizes.at(1).x, 5.0f);

  const std::string printed = Printed([&] { editor->saveLampSizes(); });
  EXPECT_EQ(printed, "NEWLAMP!\n");
  std::string written;
  {
    std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc("@artwork_editorlamp", ".xml", false));
    ASSERT_NE(document, nullptr);
    written = document->FirstChildElement()->FirstChildElement("lampsize")->Attribute("w");
  }
  EXPECT_EQ(written, "4.0000");
}

TEST_F(ArtworkEditor, SlotFileRoundTripsEveryField) {
  auto editor = Make();
  editor->setTable("artwork");
  sArtworkPoly poly = NewArtworkPoly();
  poly.name = 12;
  poly.position = {4.5f, 1.0f, -7.25f};
  poly.rotate = 1.5f;
  poly.scale = 2.0f;
  poly.color = 0xFF00FF00u;
  poly.layer = 3;
  poly.hasBorder = 0;
  poly.mirroredX = 1;
  poly.mirroredY = 1;
  poly.kind = 2;
  poly.linkGroup = 5;
  editor->polyGroups["1"].polys.push_back(poly);
  editor->lampMarks().lampBorderColor = 0xFF102030u;
  editor->lampMarks().lampBorderEna = 0;
  ASSERT_TRUE(editor->savePolyFile(false));

  auto loaded = Make();
  loaded->setTable("artwork");
  ASSERT_TRUE(loaded->loadPolyFile(false));
  // Setting the table emptied the cover groups, so the file holds just it.
  ASSERT_EQ(loaded->polyGroups.at("1").polys.size(), 1u);
  const sArtworkPoly& back = loaded->polyGroups.at("1").polys.at(0);
  EXPECT_EQ(back.name, 12);
  EXPECT_EQ(back.position.x, 4.5f);
  EXPECT_EQ(back.position.y, 1.0f);
  EXPECT_EQ(back.position.z, -7.25f);
  EXPECT_EQ(back.rotate, 1.5f);
  EXPECT_EQ(back.scale, 2.0f);
  EXPECT_EQ(back.color, 0xFF00FF00u);
  EXPECT_EQ(back.layer, 3);
  EXPECT_EQ(back.hasBorder, 0);
  EXPECT_EQ(back.mirroredX, 1);
  EXPECT_EQ(back.mirroredY, 1);
  EXPECT_EQ(back.kind, 2);
  EXPECT_EQ(back.polyID, poly.polyID);
  EXPECT_EQ(back.linkGroup, 5);
  EXPECT_EQ(loaded->lampMarks().lampBorderColor, 0xFF102030u);
  EXPECT_EQ(loaded->lampMarks().lampBorderEna, 0);
  EXPECT_EQ(loaded->polyFileName(), "artwork_userid_a_editorpoly.dat");
}

TEST_F(ArtworkEditor, SlotFileReadingRules) {
  auto editor = Make();
  // Only the named groups load; pictures load white; ids are kept or fresh.
  ASSERT_TRUE(cArtworkPolyFiles::readPolyText(*editor, R"(<root><editedTx>
      <polyList name="2"><entry isArtwork="1" color="255" polyID="31000"/><entry name="7"/>
        <entry layer="1e30" color="-2004318072"/></polyList>
      <polyList><entry/></polyList>
    </editedTx></root>)",
                                              std::string::npos));
  ASSERT_EQ(editor->polyGroups.size(), 1u);
  const qvector<sArtworkPoly>& polys = editor->polyGroups.at("2").polys;
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys.at(0).color, 0xFFFFFFFFu);
  EXPECT_EQ(polys.at(0).polyID, 31000);
  EXPECT_TRUE(PolyIdRegistry().contains(31000));
  EXPECT_NE(polys.at(1).polyID, 31000);
  EXPECT_TRUE(PolyIdRegistry().contains(polys.at(1).polyID));
  EXPECT_EQ(polys.at(2).layer, INT32_MAX);
  EXPECT_EQ(polys.at(2).color, 0x88888888u);

  // A missing file keeps the reset groups.
  editor->tableId = "nothing";
  EXPECT_FALSE(editor->loadPolyFile(false));
  EXPECT_TRUE(editor->polyGroups.at("000").polys.empty());
  EXPECT_EQ(editor->polyGroups.at("0").polys.size(), 1u);
  EXPECT_EQ(editor->polyGroups.at("1").polys.size(), 1u);
}

TEST_F(ArtworkEditor, OwnedItemsInNameOrderWithSilentZeros) {
  auto editor = Make();
  editor->tableId = "artwork";
  editor->ownedItems["editArtwork_9"] = 0;
  editor->ownedItems["color_poly_3"] = 1;
  std::string printed = Printed([&] { ASSERT_TRUE(editor->saveOwnedItems(false)); });
  EXPECT_EQ(printed, "save   color_poly_3 1 \nsave   editRainbow_0 1 \nsave   editRainbow_1 1 \n");
  const std::string text = cArtworkPolyFiles::ownedText(*editor);
  EXPECT_LT(text.find("color_poly_3"), text.find("editArtwork_9"));
  EXPECT_LT(text.find("editArtwork_9"), text.find("editRainbow_0"));

  auto loaded = Make();
  loaded->tableId = "artwork";
  loaded->ownedItems["stale"] = 1;
  ASSERT_TRUE(loaded->loadOwnedItems(false));
  EXPECT_EQ(loaded->ownedItems, editor->ownedItems);

  // A missing file keeps what was owned.
  loaded->tableId = "other";
  loaded->ownedItems["kept"] = 1;
  EXPECT_FALSE(loaded->loadOwnedItems(false));
  EXPECT_EQ(loaded->ownedItems.count("kept"), 1u);
}

TEST_F(ArtworkEditor, CleaningLoadedGroups) {
  auto editor = Make();
  qvector<sArtworkPoly>& polys = editor->polyGroups["0"].polys;
  polys.clear();
  auto add = [&](float x, float z, int32_t kind) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.position = {x, 0, z};
    poly.kind = kind;
    polys.push_back(poly);
    return poly.polyID;
  };
  add(0, 0, 4);
  const int32_t inside = add(35, -80, 0);
  add(999999.0f, 0, 0);
  add(35.5f, 0, 0);
  const int32_t lastRainbow = add(1, 1, 4);
  editor->cleanLoadedGroups();
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys.at(0).polyID, inside);
  EXPECT_EQ(polys.at(1).polyID, lastRainbow);
}

TEST(ArtworkHelpers, NumbersTokensClampsAndHues) {
  EXPECT_EQ(cEditor2::trailingNumber("gridButton12"), 12);
  EXPECT_EQ(cEditor2::trailingNumber("gridButton"), 0);
  EXPECT_EQ(cEditor2::trailingNumber("7"), 0);
  EXPECT_EQ(cEditor2::trailingNumber("x99999999999999"), INT32_MAX);
  EXPECT_EQ(cEditor2::middleToken("editArtwork_12_x"), "12");
  EXPECT_EQ(cEditor2::middleToken("a_b"), "b");
  EXPECT_EQ(cEditor2::middleToken("plain"), "");
  EXPECT_EQ(clampFloat(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(clampDouble(-5.0, 0.0, 1.0), 0.0);

  float rgb[3];
  hueToRgb(0.25, rgb);
  EXPECT_FLOAT_EQ(rgb[0], 0.5f);
  EXPECT_FLOAT_EQ(rgb[2], 1.0f);
  float wrapped[3];
  hueToRgb(-0.75, wrapped);
  EXPECT_FLOAT_EQ(wrapped[0], rgb[0]);
  EXPECT_FLOAT_EQ(wrapped[2], rgb[2]);
  hueToRgb(1.0, rgb);
  EXPECT_EQ(rgb[0], 1.0f);
  EXPECT_EQ(rgb[1], 0.0f);
}

}  // namespace
}  // namespace zqv
