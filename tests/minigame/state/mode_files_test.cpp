#include "minigame/state/mode_files.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/mem_file.h"
#include "minigame/state/ant_menu.h"

using namespace zqv;

namespace {

TEST(LevelFiles, ModeFilesComeFromTheSelectedModesLevelFolder) {
  cFileMan_MemData::RegisterCopy("script/minigame7/level7/terrain_base1.txt", std::string("7"));
  cFileMan_MemData::RegisterCopy("script/minigame2/level2/terrain_base1.txt", std::string("2"));
  antMenu menu;
  std::string text;
  menu.selectMinigame("minigame_uphillTractor");
  readModeLevelFile("terrain_base1.txt", text);
  EXPECT_EQ(text, "7");
  menu.selectMinigame("minigame_HillClimb6");
  readModeLevelFile("terrain_base1.txt", text);
  EXPECT_EQ(text, "2");
  cFileMan_MemData::Unregister("script/minigame7/level7/terrain_base1.txt");
  cFileMan_MemData::Unregister("script/minigame2/level2/terrain_base1.txt");
}

}  // namespace
