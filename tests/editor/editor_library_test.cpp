// The object library as the editor reads it.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "support/log_capture.h"

namespace zqv {
namespace {

using editortest::MakeEditor;

// The library under test follows the table group every editor needs.
std::string Library(const std::string& elements) {
  return std::string(R"(<library><group id="rivovid"><entry file="t"/></group>)") + elements + "</library>";
}

TEST(EditorLibrary, AGroupWithOneEntryAndOneBase) {
  auto editor = MakeEditor(Library(R"(<group id="a" path="pins">
      <entry file="pin1" static="true"><mesh id="body" texture="metal" shader="standard"/>
        <reference group="b" position="hook*"/><projecting object="o" texture="t"/></entry>
      <base file="foot"/></group>)"));
  const sLibraryGroup& group = editor->groups.at("a");
  ASSERT_EQ(group.entries.size(), 1u);
  ASSERT_EQ(group.bases.size(), 1u);
  EXPECT_EQ(group.iconpriority, 10000);
  EXPECT_EQ(group.iconcamera, 0);
  EXPECT_FALSE(group.library);
  const sLibraryEntry& entry = group.entries.at(0);
  EXPECT_EQ(entry.path, "pins");
  EXPECT_EQ(entry.group, "a");
  EXPECT_EQ(entry.file, "pin1");
  EXPECT_EQ(entry.isStatic, 1);
  EXPECT_EQ(entry.meshes.at("body").texture, "metal");
  EXPECT_EQ(entry.meshes.at("body").shader, "standard");
  EXPECT_EQ(entry.meshes.at("body").phy, "");
  ASSERT_EQ(entry.references.size(), 1u);
  EXPECT_EQ(entry.references[0], std::make_pair(std::string("b"), std::string("hook*")));
  EXPECT_EQ(entry.projectings.size(), 1u);
  EXPECT_EQ(group.bases[0].file, "foot");
  EXPECT_EQ(group.options.at("base").textureMap.at("base"), 0);
}

TEST(EditorLibrary, GroupAttributes) {
  struct Case {
    const char* elements;
    int32_t iconcamera;
    int32_t iconpriority;
    bool library;
    int32_t isStatic;
  };
  const Case cases[] = {
      {R"(<group id="a" iconcamera="sideways"><entry file="x"/></group>)", 0, 10000, false, 0},
      {R"(<group id="a" iconcamera="left"/><group id="a" iconcamera="sideways"><entry file="x"/></group>)", 6, 10000,
       false, 0},
      {R"(<group id="a" iconcamera="top" iconpriority="5" library="true"><entry file="x" static="TRUE"/></group>)", 1,
       5, true, 0},
      {R"(<group id="a" iconpriority="many" library="maybe"><entry file="x" static="true"/></group>)", 0, 10000, false,
       1},
  };
  for (const Case& c : cases) {
    auto editor = MakeEditor(Library(c.elements));
    const sLibraryGroup& group = editor->groups.at("a");
    EXPECT_EQ(group.iconcamera, c.iconcamera) << c.elements;
    EXPECT_EQ(group.iconpriority, c.iconpriority) << c.elements;
    EXPECT_EQ(group.library, c.library) << c.elements;
    ASSERT_EQ(group.entries.size(), 1u) << c.elements;
    EXPECT_EQ(group.entries.at(0).isStatic, c.isStatic) << c.elements;
  }
}

TEST(EditorLibrary, ElementsWithoutTheirRequiredAttributesAreSkipped) {
  auto editor = MakeEditor(Library(R"(<group path="x"><entry file="lost"/></group>
      <group id="a"><entry/><base/><entry file="e"><reference group="g"/><projecting object="o"/>
        <mesh texture="t"/></entry></group><texture path="p"/><paint/>)"));
  const sLibraryGroup& group = editor->groups.at("a");
  EXPECT_EQ(group.entries.size(), 1u);
  EXPECT_TRUE(group.bases.empty());
  EXPECT_TRUE(group.entries.at(0).references.empty());
  EXPECT_TRUE(group.entries.at(0).projectings.empty());
  EXPECT_TRUE(group.entries.at(0).meshes.empty());
  EXPECT_EQ(editor->groups.size(), 2u);
  EXPECT_TRUE(editor->textures.empty());
}

TEST(EditorLibrary, ATextureWithAnArtworkIdFillsBothMaps) {
  auto editor = MakeEditor(Library(R"(<texture id="wood" artworkID="playfield" path="tex/wood">
      <entry file="w1.tga" pack="1"/><entry/><entry file="w2.tga"/></texture>
      <texture id="bare"><entry file="b.tga"/></texture>
      <paint id="shape" path="shapes"><entry file="s1"/><other file="x"/><entry file="s2"/></paint>)"));
  const sTextureSet& set = editor->textures.at("wood");
  EXPECT_EQ(set.path, "tex/wood");
  EXPECT_EQ(std::vector<std::string>(set.files.begin(), set.files.end()),
            (std::vector<std::string>{"w1.tga", "w2.tga"}));
  const sPaintSet& paint = editor->paints.at("playfield");
  EXPECT_EQ(paint.path, "tex/wood");
  EXPECT_EQ(paint.files, (std::vector<std::string>{"w1.tga", "w2.tga"}));
  EXPECT_EQ(editor->textures.at("bare").path, "");
  EXPECT_EQ(editor->paints.at("shape").path, "shapes");
  EXPECT_EQ(editor->paints.at("shape").files, (std::vector<std::string>{"s1", "s2"}));
}

TEST(EditorLibrary, UnknownElementsAreLoggedWithTheirPlace) {
  LogCapture log(LOG_FATAL);
  auto editor = MakeEditor(Library(R"(<sound/><group id="a"><light/><entry file="e"><light/></entry></group>
      <texture id="t"><image/></texture>)"));
  const std::string lines = log.Take();
  EXPECT_NE(lines.find("unknown editor entry [sound]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("unknown editor entry [group::light]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("unknown editor entry [group::entry/base::light]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("unknown editor entry [texture::image]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("cEditor"), std::string::npos) << lines;
}

TEST(EditorLibrary, AMissingOrBrokenLibraryLeavesTheMapsEmpty) {
  for (const char* text : {"", "<library><group id=", "not xml"}) {
    auto editor = MakeEditor(text);
    EXPECT_TRUE(editor->groups.empty()) << text;
    EXPECT_TRUE(editor->textures.empty()) << text;
    EXPECT_EQ(editor->placed.size(), 1u);
  }
}

}  // namespace
}  // namespace zqv
