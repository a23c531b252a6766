// The front end's save file: what survives a save and a load, how each
// attribute is read back, the take-over of the older plain file and the
// road files.
#include "minigame/files/front_end_save.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fs/fs_test_support.h"
#include "fs/save_container.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/run_values.h"

using namespace zqv;

namespace {

std::string containerText(const char* name) {
  char* buffer = nullptr;
  uint32_t size = 0;
  cSaveContainer(name).Load(&buffer, &size);
  std::string text = buffer != nullptr ? std::string(buffer, size) : std::string();
  delete[] buffer;
  return text;
}

void saveContainerText(const char* name, const std::string& text) {
  ASSERT_TRUE(cSaveContainer(name).Save(text.data(), static_cast<uint32_t>(text.size())));
}

// A front end with two registry cars, the first with two parts.
struct TwoCars {
  TwoCars() {
    menu.runValues().carOwned = {{"buggy", 1}, {"car04", 0}};
    menu.carTable().carParts["buggy"] = {{"engine", 3, 5}, {"wheel", 1, 4}};
  }
  antMenu menu;
};

}  // namespace

TEST(FrontEndSave, ChangedProgressSurvivesASaveAndALoad) {
  fstest::TempHome home;
  {
    TwoCars saved;
    antMenu& menu = saved.menu;
    menu.n_coin = 1234;
    menu.n_star = 56;
    menu.cardData[5] = {3, 700, 40, 1, 1};
    menu.gfxQuality = 2;
    menu.lastplayedlevel = "lvl_7";
    menu.runValues().carOwned["car04"] = 1;
    menu.runValues().carScrollerIndex["car04"] = 12;
    EXPECT_TRUE(menu.saveGame());
  }
  const std::string text = containerText("carmenusavenew.dat");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "no terminating zero byte";
  // Attributes "cards_data_<letters><digits>=".
  int32_t cardFields = 0;
  for (size_t at = text.find("cards_data_"); at != std::string::npos; at = text.find("cards_data_", at + 1)) {
    size_t end = at + std::strlen("cards_data_");
    const size_t letters = end;
    while (end < text.size() && std::islower(static_cast<unsigned char>(text[end]))) ++end;
    const size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end > digits && digits > letters && end < text.size() && text[end] == '=') ++cardFields;
  }
  EXPECT_EQ(cardFields, 160);
  EXPECT_EQ(text.find("cards_data_enable32"), std::string::npos);
  EXPECT_NE(text.find("<upgrade name=\"engine\" actitem=\"3\" maxitem=\"5\"/>"), std::string::npos);
  EXPECT_NE(text.find("giftboxdist=\"1000.0000\""), std::string::npos) << "floats with four decimals";

  TwoCars loaded;
  antMenu& menu = loaded.menu;
  ASSERT_TRUE(menu.loadGame());
  EXPECT_EQ(menu.n_coin, 1234);
  EXPECT_EQ(menu.n_star, 56);
  EXPECT_EQ(menu.cardData[5].level, 3);
  EXPECT_EQ(menu.cardData[5].score, 700);
  EXPECT_EQ(menu.cardData[5].limit, 40);
  EXPECT_EQ(menu.cardData[5].enable, 1);
  EXPECT_EQ(menu.cardData[5].newunlock, 1);
  EXPECT_EQ(menu.gfxQuality, 2);
  EXPECT_EQ(menu.lastplayedlevel, "lvl_7");
  EXPECT_EQ(menu.runValues().carOwned["car04"], 1);
  EXPECT_EQ(menu.runValues().carScrollerIndex["car04"], 12);
  EXPECT_EQ(menu.findCarPart("buggy", "engine")->actitem, 0) << "a saved part comes back at level 0";
  EXPECT_EQ(menu.findCarPart("buggy", "engine")->maxitem, 5);
}

TEST(FrontEndSave, EachAttributeIsReadAsItsColumnSays) {
  fstest::TempHome home;
  saveContainerText(
      "carmenusavenew.dat",
      "<root><tiers><tier name=\"0\"/></tiers><lvllocked id=\"1\"/>"
      "<cars gametimefull=\"3725.5000\" giftboxdist=\"2500.0000\" repairprice=\"1499.9\""
      " extratime=\"9.0000\" n_turbo=\"7abc\" n_skip=\"x\" version=\"5\">"
      "<car name=\"buggy\" is_owned=\"1\" scrollerindex0=\"31\">"
      "<upgrade name=\"engine\" actitem=\"4\" maxitem=\"5\"/><upgrade name=\"turbo\" actitem=\"2\"/></car>"
      "<car name=\"car04\" scrollerindex0=\"30\"/>"
      "<car name=\"unknown\" is_owned=\"1\"/>"
      "</cars></root>");
  TwoCars loaded;
  antMenu& menu = loaded.menu;
  menu.runValues().carScrollerIndex["buggy"] = 4;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(menu.loadGame());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("GAMETIMEFULL: 3725.000000 sec\n"), std::string::npos);
  EXPECT_EQ(menu.saveFile().gameTime(), 3725.0f) << "read as an integer";
  EXPECT_EQ(menu.giftboxdist, 2500.0f);
  EXPECT_EQ(menu.runValues().repairprice, 1499) << "a float, truncated";
  EXPECT_EQ(menu.extratime, 150.0f) << "ignored";
  EXPECT_EQ(menu.n_turbo, 7) << "leading digits";
  EXPECT_EQ(menu.n_skip, 0) << "no digits read 0";
  EXPECT_EQ(menu.runValues().carOwned["buggy"], 1);
  EXPECT_EQ(menu.runValues().carScrollerIndex["buggy"], 0) << "31 is past the scroller";
  EXPECT_EQ(menu.runValues().carScrollerIndex["car04"], 30);
  EXPECT_EQ(menu.runValues().carOwned.count("unknown"), 0u) << "no entry for an unknown car";
  EXPECT_EQ(menu.findCarPart("buggy", "engine")->actitem, 0);
  EXPECT_EQ(menu.findCarPart("buggy", "wheel")->actitem, 1) << "not in the file";
  EXPECT_EQ(menu.findCarPart("buggy", "turbo"), nullptr);

  saveContainerText("carmenusavenew.dat", "<root><cars><car name=\"buggy\" scrollerindex0=\"-1\"/></cars></root>");
  menu.runValues().carScrollerIndex["buggy"] = 9;
  ASSERT_TRUE(menu.loadGame());
  EXPECT_EQ(menu.runValues().carScrollerIndex["buggy"], 0);
}

TEST(FrontEndSave, NoFileOrTextThatIsNotXmlLeavesTheDefaults) {
  fstest::TempHome home;
  TwoCars loaded;
  antMenu& menu = loaded.menu;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(menu.loadGame());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("GAMETIMEFULL: 0.000000 sec\n"), std::string::npos);
  EXPECT_EQ(menu.n_turbo, 1);
  EXPECT_EQ(menu.runValues().resetroad_update, 0) << "the road files are left for a readable save";
  for (const char* text : {"not xml <<", "<root><cars n_coin=\"5\"", ""}) {
    saveContainerText("carmenusavenew.dat", text);
    EXPECT_FALSE(menu.loadGame()) << text;
    EXPECT_EQ(menu.n_coin, 0) << text;
  }
  // Numbers out of range and damaged floats keep to the field's range.
  int32_t price = 3;
  float health = 0.5f;
  const std::vector<SaveField> fields = {{"p", SaveFieldKind::IntReadAsFloat, &price, nullptr, nullptr},
                                         {"h", SaveFieldKind::Float, nullptr, &health, nullptr}};
  const std::string huge = "<root><cars p=\"1e300\" h=\"nan\"/></root>";
  ASSERT_TRUE(readFrontEndSaveText(huge.c_str(), huge.size(), fields, {}));
  EXPECT_EQ(price, 2147483647);
  EXPECT_EQ(health, 0.5f);
  EXPECT_EQ(parseSaveInt("-99999999999"), -2147483647 - 1);
}

TEST(FrontEndSave, AnOlderPlainFileIsTakenOverOnceAndTheRoadFilesGoOnce) {
  fstest::TempHome home;
  std::ofstream(home.Save("carmenusave.dat")) << "<root><cars n_coin=\"77\" resetroad_update=\"0\"/></root>";
  for (const char* road : {"road.txt", "road2.txt", "road3.txt", "road4.txt"}) std::ofstream(home.Save(road)) << "1";
  {
    antMenu menu;
    ASSERT_TRUE(menu.loadGame());
    EXPECT_EQ(menu.n_coin, 77);
    EXPECT_EQ(menu.runValues().resetroad_update, 6);
    menu.saveGame();  // writes the 6 back
  }
  EXPECT_FALSE(std::filesystem::exists(home.Save("carmenusave.dat")));
  EXPECT_TRUE(std::filesystem::exists(home.Save("carmenusavenew.dat")));
  for (const char* road : {"road.txt", "road2.txt", "road3.txt", "road4.txt"}) {
    EXPECT_FALSE(std::filesystem::exists(home.Save(road))) << road;
  }
  antMenu again;
  std::ofstream(home.Save("road.txt")) << "new";
  ASSERT_TRUE(again.loadGame()) << "the container now";
  EXPECT_EQ(again.n_coin, 77);
  EXPECT_TRUE(std::filesystem::exists(home.Save("road.txt"))) << "once only";
}

TEST(FrontEndSave, AnUnchangedTextIsNotWrittenAgain) {
  fstest::TempHome home;
  antMenu menu;
  menu.saveGame();
  std::filesystem::remove(home.Save("carmenusavenew.dat"));
  menu.saveGame();
  EXPECT_FALSE(std::filesystem::exists(home.Save("carmenusavenew.dat")));
  menu.n_coin = 1;
  menu.saveGame();
  EXPECT_TRUE(std::filesystem::exists(home.Save("carmenusavenew.dat")));
  EXPECT_EQ(menu.saveFile().saves(), 3);
}
