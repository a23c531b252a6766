// The editor's data files and the curve files.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/curve_file.h"
#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/internal/files.h"
#include "editor_fixture.h"
#include "fs/mem_file.h"
#include "fs/save_container.h"

namespace zqv {
namespace {

using editortest::MakeEditor;
using editortest::Printed;
using editortest::TempSaveFolder;

const char* kFilesLibrary = R"(<library>
  <group id="rivovid"><entry file="t"><mesh id="*playfield*" texture="pf"/></entry></group>
  <group id="bumper"><entry file="b1"/><entry file="b2"/></group>
</library>)";

// Writes the text as the container the editor reads.
void SaveRaw(const char* name, const std::string& text) {
  ASSERT_TRUE(cSaveContainer(name).Save(text.data(), static_cast<uint32_t>(text.size())));
}

TEST(EditorFiles, SavingAndLoadingReproducesTheData) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  sPlacedObject bumper;
  bumper.placeID = "4242";
  bumper.groupID = "bumper";
  bumper.position = {1.25f, -2.5f, 3.0625f};
  bumper.rotationy = 0.5f;
  bumper.mirroredX = 1;
  bumper.colorBGRD = 0xFF102030u;
  bumper.colorBorder = 0xFF000000u;
  editor->placed.push_back(bumper);
  sGroupOption& option = editor->groups["bumper"].options["4242"];
  option.objID = 1;
  option.textureMap["metal"] = 3;
  editor->sideBoxColors[1][2] = 0xFF123456u;
  editor->sidelineColor = 0x80FF0000u;
  sPolyEntry poly = NewPolyEntry();
  poly.name = 12;
  poly.position = {4.5f, 0.0f, -7.25f};
  poly.rotate = 1.5f;
  poly.scale = 2.0f;
  poly.color = 0xFF00FF00u;
  poly.layer = 3;
  poly.hasBorder = 0;
  poly.mirroredY = 1;
  poly.isArtwork = 2;
  poly.linkGroup = 5;
  editor->editedTx["4242"].push_back(poly);

  ASSERT_TRUE(editor->savePlaced(false));
  ASSERT_TRUE(editor->savePoly(false));
  EXPECT_TRUE(std::filesystem::exists(folder.root + "/editorplaced.dat"));
  EXPECT_TRUE(std::filesystem::exists(folder.root + "/editorpoly.dat.backup"));
  // The text is XML with signed colours and 4 decimals.
  const std::string text = cEditorFiles::placedText(*editor);
  EXPECT_NE(text.find("positionx=\"1.2500\""), std::string::npos) << text;
  EXPECT_NE(text.find("value=\"-35072\""), std::string::npos) << text;

  auto loaded = MakeEditor(kFilesLibrary);
  ASSERT_TRUE(loaded->loadPlaced(false));
  ASSERT_TRUE(loaded->loadPoly(false));
  ASSERT_EQ(loaded->placed.size(), 2u);
  const sPlacedObject& read = loaded->placed.back();
  EXPECT_EQ(read.placeID, "4242");
  EXPECT_EQ(read.groupID, "bumper");
  EXPECT_FLOAT_EQ(read.position.z, 3.0625f);
  EXPECT_FLOAT_EQ(read.rotationy, 0.5f);
  EXPECT_EQ(read.mirroredX, 1);
  EXPECT_EQ(read.colorBGRD, 0xFF102030u);
  EXPECT_EQ(loaded->placed.front().placeID, editor->placed.front().placeID);
  EXPECT_EQ(loaded->placed.front().colorBGRD, 0u);
  const sGroupOption& readOption = loaded->groups.at("bumper").options.at("4242");
  EXPECT_EQ(readOption.objID, 1);
  EXPECT_EQ(readOption.textureMap.at("metal"), 3);
  EXPECT_EQ(readOption.textureMap.at("base"), 0);
  EXPECT_EQ(loaded->groups.at("bumper").options.count("base"), 1u);
  EXPECT_EQ(loaded->sideBoxColors[1][2], 0xFF123456u);
  EXPECT_EQ(loaded->sideBoxColors[0][0], 0xFFFF7700u);
  EXPECT_EQ(loaded->sidelineColor, 0x80FF0000u);
  ASSERT_EQ(loaded->editedTx.at("4242").size(), 1u);
  const sPolyEntry& readPoly = loaded->editedTx.at("4242").at(0);
  EXPECT_EQ(readPoly.name, 12);
  EXPECT_FLOAT_EQ(readPoly.position.z, -7.25f);
  EXPECT_FLOAT_EQ(readPoly.rotate, 1.5f);
  EXPECT_FLOAT_EQ(readPoly.scale, 2.0f);
  EXPECT_EQ(readPoly.color, 0xFF00FF00u);
  EXPECT_EQ(readPoly.layer, 3);
  EXPECT_EQ(readPoly.hasBorder, 0);
  EXPECT_EQ(readPoly.mirroredY, 1);
  EXPECT_EQ(readPoly.isArtwork, 2);
  EXPECT_EQ(readPoly.polyID, poly.polyID);
  EXPECT_EQ(readPoly.linkGroup, 5);
  // The loaded lists replace the old ones: nothing points into them.
  EXPECT_EQ(loaded->currentPolys, nullptr);
}

TEST(EditorFiles, TheFlagEncodesOnlyAndReadsNothing) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  EXPECT_FALSE(editor->savePlaced(true));
  EXPECT_FALSE(editor->savePoly(true));
  EXPECT_FALSE(std::filesystem::exists(folder.root + "/editorplaced.dat"));
  ASSERT_TRUE(editor->savePlaced(false));
  editor->placed.clear();
  EXPECT_FALSE(editor->loadPlaced(true));
  EXPECT_TRUE(editor->placed.empty());
}

TEST(EditorFiles, MissingOrBrokenFilesChangeNothing) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  EXPECT_FALSE(editor->loadPlaced(false));
  EXPECT_FALSE(editor->loadPoly(false));
  SaveRaw("editorplaced.dat", "<root><placeds>");
  std::string printed = Printed([&] { EXPECT_FALSE(editor->loadPlaced(false)); });
  EXPECT_EQ(editor->placed.size(), 1u);
  EXPECT_NE(editor->currentPolys, nullptr);
}

TEST(EditorFiles, PlacedFileFixtures) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  SaveRaw("editorplaced.dat", R"(<root>
    <placeds><other/><entry placeID="1" groupID="bumper" colorBGRD="-35072"/>
      <thing placeID="2" groupID="bumper" positionx="7.5" mirroredZ="3"/>
      <entry placeID="3"/><entry groupID="bumper"/></placeds>
    <groups><group name="bumper"><option placeID="1"><objID value="9"/>
        <textureMap txMapName="m" txMapIndx="1"/><textureMap txMapName="m" txMapIndx="4"/>
        <textureMap txMapIndx="6"/><objID value="x"/></option><option/></group>
      <group name="fresh"/><group/></groups>
    <sideBoxColors><Color id2="0" id="1" value="5"/><Color id2="4" id="0" value="6"/><Color id="2" value="7"/></sideBoxColors>
    <sidelineColor/></root>)");
  ASSERT_TRUE(editor->loadPlaced(false));
  ASSERT_EQ(editor->placed.size(), 2u);
  EXPECT_EQ(editor->placed.front().colorBGRD, 0xFFFF7700u);
  EXPECT_EQ(editor->placed.front().colorBorder, 0xFF000000u);
  EXPECT_FLOAT_EQ(editor->placed.back().position.x, 7.5f);
  EXPECT_EQ(editor->placed.back().mirroredZ, 3);
  EXPECT_EQ(editor->placed.back().colorBGRD, 0xFFFFFFFFu);
  const sLibraryGroup& bumper = editor->groups.at("bumper");
  ASSERT_EQ(bumper.options.size(), 1u);
  EXPECT_EQ(bumper.options.at("1").objID, 9);
  EXPECT_EQ(bumper.options.at("1").textureMap.at("m"), 4);
  EXPECT_EQ(bumper.options.at("1").textureMap.size(), 2u);
  EXPECT_TRUE(editor->groups.at("rivovid").options.empty());
  const sLibraryGroup& fresh = editor->groups.at("fresh");
  EXPECT_FALSE(fresh.library);
  EXPECT_FALSE(fresh.baseform);
  EXPECT_EQ(fresh.options.count("base"), 1u);
  EXPECT_EQ(editor->sideBoxColors[0][1], 5u);
  EXPECT_EQ(editor->sideBoxColors[0][0], 0xFFFF7700u);
  EXPECT_EQ(editor->sidelineColor, 0x00FFFFFFu);
  // The object whose entry is beyond the entries loads, and asking for its
  // entry gives the fallback with the guarded array's message.
  sLibraryGroup& group = editor->groups.at("bumper");
  EXPECT_FALSE(group.hasEntryFor("1"));
  sLibraryEntry* entry = nullptr;
  EXPECT_EQ(Printed([&] { entry = &group.getEntry("1"); }), "ERROR qvector::operator[] indx\n");
  EXPECT_EQ(entry, &group.entries.fallback());
}

TEST(EditorFiles, WithoutGroupsNoOptionIsLeft) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  SaveRaw("editorplaced.dat", "<root/>");
  ASSERT_TRUE(editor->loadPlaced(false));
  for (const auto& [name, group] : editor->groups) EXPECT_TRUE(group.options.empty()) << name;
  EXPECT_EQ(editor->placed.size(), 1u);  // no "placeds": the list stays
}

TEST(EditorFiles, PolyFileFixtures) {
  TempSaveFolder folder;
  auto editor = MakeEditor(kFilesLibrary);
  SaveRaw("editorpoly.dat", R"(<root><editedTx>
    <polyList name="7"><entry name="3.9" isArtwork="1" color="5" polyID="31000"/>
      <x name="1e30" layer="-1e30" scale="1e300" posx="nan" color="4294967295"/><entry/></polyList>
    <polyList/><polyList name="7b"/></editedTx></root>)");
  std::string printed;
  printed = Printed([&] { ASSERT_TRUE(editor->loadPoly(false)); });
  EXPECT_NE(printed.find("mapIDPoly  31000 \n"), std::string::npos);
  ASSERT_EQ(editor->editedTx.size(), 2u);
  const qvector<sPolyEntry>& list = editor->editedTx.at("7");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0).name, 3);
  EXPECT_EQ(list.at(0).color, 0xFFFFFFFFu);
  EXPECT_EQ(list.at(0).polyID, 31000);
  // Out-of-range numbers are clamped, never cast blindly.
  EXPECT_EQ(list.at(1).name, INT32_MAX);
  EXPECT_EQ(list.at(1).layer, INT32_MIN);
  EXPECT_FLOAT_EQ(list.at(1).position.x, 0.0f);
  EXPECT_EQ(list.at(1).color, 0xFFFFFFFFu);
  // Defaults for what is absent, each with an id of its own.
  EXPECT_EQ(list.at(2).color, 0xFF888888u);
  EXPECT_FLOAT_EQ(list.at(2).scale, 1.0f);
  EXPECT_EQ(list.at(2).hasBorder, 1);
  EXPECT_NE(list.at(2).polyID, list.at(1).polyID);
  // Ids from the file are never handed out again.
  EXPECT_TRUE(PolyIdRegistry().contains(31000));
  for (int i = 0; i < 2000; ++i) EXPECT_NE(NewPolyId(), 31000);
  // No "editedTx": the lists are emptied.
  SaveRaw("editorpoly.dat", "<root/>");
  ASSERT_TRUE(editor->loadPoly(false));
  EXPECT_TRUE(editor->editedTx.empty());
}

TEST(EditorFiles, CurvePointsInOrder) {
  cFileMan_MemData::RegisterCopy("curves/a.sv", R"(<svg><curve><point value="M"/><point value="1"/><other value="2"/>)"
                                                R"(<point/><point value="Z"/></curve></svg>)");
  qvector<std::string> tokens;
  tokens.push_back("old");
  ASSERT_TRUE(LoadCurvePoints(tokens, "curves/a.sv"));
  EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), (std::vector<std::string>{"M", "1", "2", "Z"}));
  cFileMan_MemData::RegisterCopy("curves/empty.sv", "<svg/>");
  EXPECT_TRUE(LoadCurvePoints(tokens, "curves/empty.sv"));
  EXPECT_TRUE(tokens.empty());
  EXPECT_FALSE(LoadCurvePoints(tokens, "curves/missing.sv"));
  cFileMan_MemData::RegisterCopy("curves/huge.sv", std::string(kMaxCurveFileSize + 1, ' '));
  EXPECT_FALSE(LoadCurvePoints(tokens, "curves/huge.sv"));
  for (const char* name : {"curves/a.sv", "curves/empty.sv", "curves/huge.sv"}) cFileMan_MemData::Unregister(name);
}

}  // namespace
}  // namespace zqv
