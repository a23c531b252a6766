// Reading atlas descriptions and the atlas manager: texture rectangles by
// version and inset, item attributes, the reading's stop rules, loading once
// by name across threads, failures and lookups across atlases.
#include "draw2d/atlas_map.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "draw2d_test_support.h"
#include "gfx/texture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

// An atlas over a 256 x 128 texture "atlas/sheet".
struct AtlasFiles {
  KernelScope scope;
  MemoryFiles files;
  AtlasFiles() { files.Add("atlas/sheet.tga", MakeTGA(256, 128)); }
  void Describe(const std::string& name, const std::string& root, const std::string& items) {
    files.Add("atlas/" + name + ".xml",
              "<?xml version=\"1.0\"?><root " + root + "><texture id=\"sheet\"/><items>" + items + "</items></root>");
  }
};

struct RectCase {
  const char* what;
  const char* root;
  const char* item;
  float uLeft, vTop, uRight, vBottom;
  float width, height, realWidth, realHeight, deltaX, deltaY;
};

TEST(AtlasMap, TextureRectanglesAndItemFieldsByVersionAndInset) {
  const std::string plain = "name=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"40\"";
  const std::string trimmed = plain + " deltaX=\"3\" deltaY=\"4\" realWidth=\"64\" realHeight=\"48\"";
  const RectCase cases[] = {
      {"version 4, inset by default", "version=\"4\"", plain.c_str(), 11 / 256.f, 21 / 128.f, 39 / 256.f, 59 / 128.f,
       30, 40, 30, 40, 0, 0},
      {"version 0 without inset", "version=\"0\" linearFilterFix=\"false\"", plain.c_str(), 11 / 256.f, 21 / 128.f,
       40 / 256.f, 60 / 128.f, 30, 40, 30, 40, 0, 0},
      {"no version counts as 0", "linearFilterFix=\"no\"", plain.c_str(), 11 / 256.f, 21 / 128.f, 40 / 256.f,
       60 / 128.f, 30, 40, 30, 40, 0, 0},
      {"version 2 grows right and bottom", "version=\"2\"", plain.c_str(), 11 / 256.f, 21 / 128.f, 40 / 256.f,
       60 / 128.f, 30, 40, 30, 40, 0, 0},
      {"version 1 keeps pixels", "version=\"1\"", plain.c_str(), 11, 21, 39, 59, 30, 40, 30, 40, 0, 0},
      {"a negative version keeps pixels", "version=\"-3\" linearFilterFix=\"false\"", plain.c_str(), 10, 20, 40, 60, 30,
       40, 30, 40, 0, 0},
      {"offsets give the right and bottom edges", "version=\"3\" linearFilterFix=\"false\"",
       "name=\"a\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" offsetX=\"100\" offsetY=\"90\"", 10 / 256.f, 20 / 128.f,
       100 / 256.f, 90 / 128.f, 30, 40, 30, 40, 0, 0},
      {"version 3 ignores the trim", "version=\"3\"", trimmed.c_str(), 11 / 256.f, 21 / 128.f, 39 / 256.f, 59 / 128.f,
       30, 40, 30, 40, 0, 0},
      {"version 4 reads the trim", "version=\"4\"", trimmed.c_str(), 11 / 256.f, 21 / 128.f, 39 / 256.f, 59 / 128.f, 30,
       40, 64, 48, 3, 4},
      {"signs are dropped", "version=\"4\"", "name=\"a\" x=\"-10\" y=\"-20\" width=\"-30\" height=\"-40\"", 11 / 256.f,
       21 / 128.f, 39 / 256.f, 59 / 128.f, 30, 40, 30, 40, 0, 0},
  };
  AtlasFiles atlas;
  int index = 0;
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "case" + std::to_string(index++);
    atlas.Describe(name, c.root, std::string("<item ") + c.item + "/>");
    cAtlasMap map(MANAGER_STATIC);
    map.Load("atlas/", name);
    ASSERT_EQ(map.GetItemCount(), 1);
    const sAtlasItem* item = map.FindItem("a");
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->uLeft, c.uLeft);
    EXPECT_FLOAT_EQ(item->vTop, c.vTop);
    EXPECT_FLOAT_EQ(item->uRight, c.uRight);
    EXPECT_FLOAT_EQ(item->vBottom, c.vBottom);
    EXPECT_EQ(item->width, c.width);
    EXPECT_EQ(item->height, c.height);
    EXPECT_EQ(item->realWidth, c.realWidth);
    EXPECT_EQ(item->realHeight, c.realHeight);
    EXPECT_EQ(item->deltaX, c.deltaX);
    EXPECT_EQ(item->deltaY, c.deltaY);
    EXPECT_EQ(item->atlas, &map);
    EXPECT_EQ(item->texture, map.GetTexture());
    EXPECT_EQ(item->rotate, 0);
  }
}

TEST(AtlasMap, ItemListRulesAndTheTextureElement) {
  AtlasFiles atlas;
  atlas.files.Add("atlas/list.xml",
                  "<atlas version=\"4\">"
                  "<texture id=\"sheet\" texWidth=\"512\" texHeight=\"256\" width=\"800\" height=\"600\"/>"
                  "<ignored/>"
                  "<items>"
                  "<item name=\"first\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" rotate=\"true\"/>"
                  "<item name=\"first\" x=\"16\" y=\"0\" width=\"8\" height=\"8\"/>"
                  "<item name=\"sizeless\" x=\"0\" y=\"0\" height=\"8\"/>"
                  "<item x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>"
                  "<other name=\"other\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>"
                  "<item name=\"second\" x=\"32\" y=\"0\" width=\"8\" height=\"8\"/>"
                  "<item name=\"broken\" x=\"32\" width=\"8\" height=\"8\"/>"
                  "<item name=\"after\" x=\"48\" y=\"0\" width=\"8\" height=\"8\"/>"
                  "</items>"
                  "<items><item name=\"later\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/></items>"
                  "</atlas>");
  cAtlasMap map(MANAGER_STATIC);
  map.Load("atlas/", "list");
  EXPECT_EQ(map.GetItemCount(), 2) << "first (once) and second; a missing y ends the reading";
  const sAtlasItem* first = map.FindItem("first");
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->uLeft, 17 / 512.f) << "the later item of a name wins, in texWidth's pixel space";
  EXPECT_EQ(first->rotate, 0);
  EXPECT_NE(map.FindItem("second"), nullptr);
  for (const char* missing : {"sizeless", "other", "broken", "after", "later"}) {
    EXPECT_EQ(map.FindItem(missing), nullptr) << missing;
  }
  EXPECT_EQ(map.FindItem(nullptr), nullptr);
  EXPECT_EQ(map.GetTexWidth(), 512.0f);
  EXPECT_EQ(map.GetTexHeight(), 256.0f);
  EXPECT_EQ(map.GetWidth(), 800.0f);
  EXPECT_EQ(map.GetHeight(), 600.0f);
  ASSERT_NE(map.GetTexture(), nullptr);
  EXPECT_EQ(map.GetTexture()->GetWidth(), 256);

  // Defaults: the texture's size, 1024 x 768; "height" is read only with "width".
  atlas.files.Add("atlas/defaults.xml",
                  "<root><texture id=\"sheet\" height=\"10\"/><items>"
                  "<item name=\"turned\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" rotate=\"true\"/></items></root>");
  cAtlasMap defaults(MANAGER_STATIC);
  defaults.Load("atlas/", "defaults");
  EXPECT_EQ(defaults.GetTexWidth(), 256.0f);
  EXPECT_EQ(defaults.GetTexHeight(), 128.0f);
  EXPECT_EQ(defaults.GetWidth(), 1024.0f);
  EXPECT_EQ(defaults.GetHeight(), 768.0f);
  ASSERT_NE(defaults.FindItem("turned"), nullptr);
  EXPECT_EQ(defaults.FindItem("turned")->rotate, 1);
}

TEST(AtlasMap, MissingOrBrokenDescriptionsLeaveTheAtlasEmpty) {
  AtlasFiles atlas;
  atlas.files.Add("atlas/broken.xml", "<root><items><item name=\"a\"");
  atlas.files.Add("atlas/notexture.xml",
                  "<root><texture id=\"nothing\"/><items><item name=\"a\" x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>"
                  "</items></root>");
  LogCapture capture(LOG_NONE);
  for (const char* name : {"missing", "broken"}) {
    cAtlasMap map(MANAGER_STATIC);
    map.Load("atlas/", name);
    EXPECT_EQ(map.GetItemCount(), 0) << name;
    EXPECT_EQ(map.GetTexture(), nullptr);
  }
  cAtlasMap noTexture(MANAGER_STATIC);
  noTexture.Load("atlas/", "notexture");
  ASSERT_EQ(noTexture.GetItemCount(), 1);
  EXPECT_EQ(noTexture.FindItem("a")->texture, nullptr) << "items read without a texture carry none";
}

struct AtlasManager : testing::Test {
  AtlasFiles atlas;
  cManAtlasMap manager;
  void SetUp() override {
    atlas.Describe("ui", "version=\"4\"", "<item name=\"button\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>");
    atlas.Describe("hud", "version=\"4\"", "<item name=\"ball\" x=\"8\" y=\"0\" width=\"8\" height=\"8\"/>");
    atlas.Describe("sizeless", "version=\"4\"", "<item name=\"a\" x=\"0\" y=\"0\"/>");
  }
};

TEST_F(AtlasManager, LoadsANameOnceWhateverTheFolder) {
  LogCapture capture(LOG_INFO);
  cAtlasMap* first = manager.Load("atlas/", "ui", 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager.Load("atlas/", "ui", 0), first);
  EXPECT_EQ(manager.Load("elsewhere/", "ui", 0), first) << "registered by name alone";
  EXPECT_EQ(first->GetCreationValue(), 2);
  EXPECT_TRUE(first->IsStatic());
  EXPECT_EQ(first->GetFolder(), "atlas/");
  EXPECT_EQ(manager.Search("ui"), first);
  EXPECT_EQ(LogCapture::Count(capture.Take(), "Already loaded [ui], skipped..."), 2u);
}

TEST_F(AtlasManager, TwoThreadsLoadOnce) {
  LogCapture capture(LOG_INFO);
  cAtlasMap* results[2] = {};
  std::thread other([&] { results[1] = manager.Load("atlas/", "hud", 0); });
  results[0] = manager.Load("atlas/", "hud", 0);
  other.join();
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(LogCapture::Count(capture.Take(), "Already loaded [hud], skipped..."), 1u);
}

TEST_F(AtlasManager, AnAtlasWithoutItemsFailsAndIsTriedAgain) {
  LogCapture capture(LOG_INFO);
  EXPECT_EQ(manager.Load("atlas/", "sizeless", 0), nullptr);
  EXPECT_EQ(manager.Load("atlas/", "missing", 0), nullptr);
  EXPECT_EQ(manager.Load("atlas/", "sizeless", 0), nullptr);
  const std::string log = capture.Take();
  EXPECT_EQ(LogCapture::Count(log, "Failed sizeless"), 2u) << log;
  EXPECT_EQ(LogCapture::Count(log, "Failed missing"), 1u) << log;
}

TEST_F(AtlasManager, FindsItemsAcrossAtlases) {
  cAtlasMap* ui = manager.Load("atlas/", "ui", 0);
  cAtlasMap* hud = manager.Load("atlas/", "hud", 0);
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(manager.FindItem("button"), ui->FindItem("button"));
  EXPECT_EQ(manager.FindItem("ball"), hud->FindItem("ball"));
  EXPECT_EQ(manager.FindItem("ball")->atlas, hud);
  EXPECT_EQ(manager.FindItem("nothing"), nullptr);
}

}  // namespace
