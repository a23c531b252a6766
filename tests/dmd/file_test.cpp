// The table's animation file: settings, animations with what they inherit,
// frames from an atlas, the idle page's texts, and the file's failures.
#include <tinyxml2.h>

#include "dmd/internal/settings.h"
#include "dmd_test_support.h"
#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"

using namespace zqv;
using namespace zqv::dmdtest;
using zqv::test2d::MakeTGA;
using zqv::test2d::MemoryFiles;

namespace {

class AnimationFile : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    files.Add("elsewhere/other.tga", MakeTGA(4, 4));
    files.Add("elsewhere/other.xml",
              "<root version=\"4\"><texture id=\"other\"/><items><item name=\"other_001\" x=\"0\" y=\"0\""
              " width=\"4\" height=\"4\"/></items></root>");
    kernel->m_manTexture = new cManTexture();
    kernel->m_manAtlasMap = new cManAtlasMap();
    // An atlas of 24 frames of 4 x 4 in one column.
    std::string items;
    for (int i = 0; i < 24; ++i) {
      items += "<item name=\"frames_" + std::to_string(1000 + i + 1).substr(1) + "\" x=\"0\" y=\"" +
               std::to_string(i * 4) + "\" width=\"4\" height=\"4\"/>";
    }
    files.Add("anim/t/frames.tga", MakeTGA(4, 96));
    files.Add("anim/t/frames.xml", "<root version=\"4\"><texture id=\"frames\"/><items>" + items + "</items></root>");
    files.Add("texture/dots.tga", MakeTGA(2, 2));
  }
  void TearDown() override {
    display.reset();
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    DisplayTest::TearDown();
  }
  // Loads body (the root's children) as the table "t"; returns what the
  // reader printed.
  std::string Load(const std::string& body, bool* loaded = nullptr) {
    files.Add("script/t/t_animation.xml", "<display>" + body + "</display>");
    testing::internal::CaptureStdout();
    const bool ok = display->LoadAnimations("script/t/", "t");
    if (loaded != nullptr) *loaded = ok;
    cFileMan_MemData::Unregister("script/t/t_animation.xml");
    return testing::internal::GetCapturedStdout();
  }

  MemoryFiles files;
};

TEST_F(AnimationFile, SoundChannelsDisplayTypeAndSettings) {
  struct Case {
    const char* channel;
    std::vector<int16_t> channels;
  };
  const Case cases[] = {{"1,2,3", {1, 2, 3}}, {"1,,2", {1}}, {"", {}}, {"6, 7", {6, 7}}, {"x", {}}};
  for (const Case& c : cases) {
    MakeDisplay(DMD_MODE_DMD);
    Load(std::string("<settings><sound channel=\"") + c.channel + "\"/></settings>");
    EXPECT_EQ(display->Settings().GetSoundChannels(), c.channels) << "\"" << c.channel << "\"";
  }

  MakeDisplay(DMD_MODE_DMD);
  bool loaded = false;
  Load(
      "<settings><display type=\"VFD\"/><color r=\"255\" b=\"12.5\"/><scale value=\"0.5\"/><margin value=\"0.1\"/>"
      "<position align=\"TOP|RIGHT\" x=\"3\" y=\"4\"/><texture path=\"texture/\" file=\"dots\"/><other/></settings>",
      &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(display->GetDisplayMode(), DMD_MODE_DMD) << "an unknown display type changes nothing";
  EXPECT_EQ(display->Settings().GetTint()[0], 255.0f);
  EXPECT_EQ(display->Settings().GetTint()[1], 0.0f) << "a missing colour counts 0";
  EXPECT_EQ(display->Settings().GetTint()[2], 12.5f);
  EXPECT_EQ(display->Settings().GetScale(), 0.5f);
  EXPECT_EQ(display->Settings().GetMargin(), 0.1f);
  EXPECT_EQ(display->Settings().GetAlign(), 0x6);
  EXPECT_EQ(display->Settings().GetPositionX(), 3.0f);
  EXPECT_EQ(display->GetDotTexture(), kernel->m_manTexture->Search("dots"));

  // A display type after the animations does not change how they were read.
  MakeDisplay(DMD_MODE_DMD);
  Load("<animations><animation id=\"a\"/></animations><settings><display type=\"LCD\"/></settings>");
  EXPECT_EQ(display->GetDisplayMode(), DMD_MODE_LCD);
  ASSERT_NE(display->FindAnimation("a"), nullptr);
}

TEST_F(AnimationFile, AnimationFieldsDefaultsAndFrames) {
  Load(
      "<animations path=\"anim/t/\" fps=\"30\">"
      "<animation id=\"auto\" file=\"frames\" nframe=\"auto\"/>"
      "<animation id=\"ten\" file=\"frames\" nframe=\"10\" fps=\"12\"/>"
      "<animation id=\"looped\" loop=\"2\" delay=\"0.5\" inverse=\"true\" skipable=\"1\" showOriginal=\"true\""
      " show_remaining=\"true\" priority=\"-3\" next=\"auto\" callback=\"done\" sound=\"s${n}\" randomSFX=\"4\"/>"
      "<animation id=\"plain\"/>"
      "<animation id=\"missing\" file=\"nothing\"/>"
      "<animation file=\"frames\"/>"
      "</animations>");
  cDMDAnimation* automatic = display->FindAnimation("auto");
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->frameCount, 24) << "\"auto\": the atlas's item count";
  EXPECT_NE(automatic->atlas, nullptr);
  EXPECT_EQ(automatic->atlas->GetRefCount(), 2) << "each animation holds a reference";
  EXPECT_EQ(automatic->fps, 30);
  EXPECT_EQ(display->FindAnimation("ten")->frameCount, 10) << "whatever the atlas holds";
  EXPECT_FLOAT_EQ(display->FindAnimation("ten")->delayFrames, 24.0f) << "its own fps x the default 2 s";

  cDMDAnimation* looped = display->FindAnimation("looped");
  EXPECT_EQ(looped->playCount, 3) << "loop 2 plays three times";
  EXPECT_FLOAT_EQ(looped->delayFrames, 15.0f);
  EXPECT_EQ(looped->inverse, 1);
  EXPECT_EQ(looped->skipable, 1);
  EXPECT_EQ(looped->showOriginal, 1);
  EXPECT_EQ(looped->showRemaining, 1);
  EXPECT_EQ(looped->priority, -3);
  EXPECT_EQ(looped->next, "auto");
  EXPECT_EQ(looped->callback, "done");
  EXPECT_EQ(looped->sound, "s${n}");
  EXPECT_EQ(looped->randomSFX, 4);

  cDMDAnimation* plain = display->FindAnimation("plain");
  EXPECT_FLOAT_EQ(plain->delayFrames, 60.0f) << "no delay at fps 30: 2 s";
  EXPECT_EQ(plain->playCount, 1);
  EXPECT_EQ(plain->frameCount, 0);
  EXPECT_EQ(plain->atlas, nullptr);
  EXPECT_EQ(display->FindAnimation("missing")->frameCount, 0) << "no atlas and no model: still made";
  EXPECT_EQ(display->GetAnimations().size(), 5u) << "an element without id is ignored";
}

TEST_F(AnimationFile, BadValuesAreReportedOnlyAtTheTop) {
  const std::string out = Load(
      "<animations fps=\"10\">"
      "<animation id=\"bad\" priority=\"high\"/>"
      "<animation id=\"parent\"><animation id=\"badchild\" loop=\"twice\"/><animation id=\"child\"/></animation>"
      "<animation id=\"fine\"/>"
      "<other/>"
      "</animations>"
      "<animations nframe=\"many\"><animation id=\"skipped\"/></animations>"
      "<animations fps=\"fast\"><animation id=\"skipped2\"/></animations>");
  EXPECT_EQ(out, "Unknow node :\n\t\tnode: animation\n") << "once, for the top-level element only";
  EXPECT_EQ(display->FindAnimation("bad"), nullptr);
  EXPECT_NE(display->FindAnimation("fine"), nullptr);
  ASSERT_NE(display->FindAnimation("parent"), nullptr);
  EXPECT_EQ(display->FindAnimation("parent")->children.size(), 1u) << "the bad nested one is dropped silently";
  EXPECT_EQ(display->FindAnimation("skipped"), nullptr) << "a bad nframe skips the whole element";
  EXPECT_EQ(display->FindAnimation("skipped2"), nullptr) << "so does a bad fps";
}

TEST_F(AnimationFile, NestedAnimationsInheritAndAreNotFound) {
  Load(
      "<animations path=\"anim/t/\" fps=\"8\" stringFont=\"dmd_small\" stringColor=\"#FF102030\" scaleFont=\"0.5\">"
      "<animation id=\"parent\" fps=\"20\" stringColor=\"#80FFFFFF\">"
      "  <strings text=\"top\"/>"
      "  <animation id=\"child\" file=\"frames\" nframe=\"auto\"><strings text=\"inner\" font=\"dmd_big\"/></animation>"
      "  <animation id=\"own\" path=\"elsewhere/\" fps=\"5\" file=\"other\"/>"
      "</animation>"
      "</animations>");
  cDMDAnimation* parent = display->FindAnimation("parent");
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(parent->children.size(), 2u);
  EXPECT_EQ(display->FindAnimation("child"), nullptr);
  cDMDAnimation* child = parent->children[0].get();
  EXPECT_EQ(child->fps, 20) << "the parent's fps";
  EXPECT_EQ(child->frameCount, 24) << "the inherited path finds the atlas";
  ASSERT_EQ(child->textItems.size(), 1u);
  EXPECT_EQ(child->textItems[0].font, "dmd_big");
  EXPECT_EQ(child->textItems[0].color, 0x80FFFFFFu) << "the parent's colour";
  EXPECT_EQ(child->textItems[0].scale, 0.5f);
  ASSERT_EQ(parent->textItems.size(), 1u);
  EXPECT_EQ(parent->textItems[0].font, "dmd_small");
  cDMDAnimation* own = parent->children[1].get();
  EXPECT_EQ(own->fps, 5);
  ASSERT_NE(own->atlas, nullptr) << "found on its own path";
  EXPECT_EQ(own->frameCount, 1);
}

TEST_F(AnimationFile, IdlePageFromStringsOrFromDefault) {
  Load("<strings><a text=\"${DMD_SCORE}\" dimension=\"0.5,0.25\"/><b text=\"BALL\"/></strings>");
  cDMDAnimation* idle = display->GetIdleAnimation();
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle, display->FindAnimation("default"));
  EXPECT_EQ(idle->playing, 0) << "not started here";
  ASSERT_EQ(idle->textItems.size(), 2u);
  EXPECT_EQ(idle->textItems[0].text, "${DMD_SCORE}");
  EXPECT_EQ(idle->textItems[0].font, "");
  EXPECT_EQ(idle->textItems[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(idle->textItems[1].align, 0x30u);

  MakeDisplay(DMD_MODE_DMD);
  Load(
      "<animations><animation id=\"default\"><strings text=\"own\"/></animation></animations>"
      "<strings><a text=\"ignored\"/></strings>");
  idle = display->GetIdleAnimation();
  ASSERT_EQ(idle, display->FindAnimation("default"));
  ASSERT_EQ(idle->textItems.size(), 1u);
  EXPECT_EQ(idle->textItems[0].text, "own") << "the animation stays; its strings are not read";
}

TEST_F(AnimationFile, DuplicateIdAssertsOnceAndKeepsTheLater) {
  testing::internal::CaptureStderr();
  Load("<animations><animation id=\"twin\" priority=\"1\"/><animation id=\"twin\" priority=\"7\"/></animations>");
  const std::string box = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = box.find("Assertion '(false)' failed"); at != std::string::npos;
       at = box.find("Assertion '(false)' failed", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << box;
  EXPECT_NE(box.find("with message :twin"), std::string::npos) << box;
  EXPECT_EQ(display->FindAnimation("twin")->priority, 7);
}

TEST_F(AnimationFile, MissingOrBrokenFileFails) {
  EXPECT_FALSE(display->LoadAnimations("script/none/", "none"));
  bool loaded = true;
  Load("<settings><animations></settings>", &loaded);
  EXPECT_FALSE(loaded) << "a file that does not parse";
  EXPECT_TRUE(display->GetAnimations().empty());
}

TEST(AttributeReaders, FloatAndString) {
  tinyxml2::XMLDocument document;
  document.Parse("<e f=\"2.5\" bad=\"x\" s=\"text\"/>");
  const tinyxml2::XMLElement* e = document.RootElement();
  EXPECT_EQ(ReadFloatAttribute(e, "f"), 2.5f);
  EXPECT_EQ(ReadFloatAttribute(e, "bad"), 0.0f);
  EXPECT_EQ(ReadFloatAttribute(e, "none"), 0.0f);
  EXPECT_EQ(ReadStringAttribute(e, "s"), "text");
  EXPECT_EQ(ReadStringAttribute(e, "none"), "");
}

}  // namespace
