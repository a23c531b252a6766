#include "minigame/files/level_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fs/fs_test_support.h"
#include "fs/mem_file.h"

using namespace zqv;

namespace {

TEST(LevelFiles, TheTextEndsAtTheFirstZeroByte) {
  cFileMan_MemData::RegisterCopy("levels/zero.txt", std::string("12 34\0 56", 9));
  std::string text = "old";
  readPlainFile("levels/zero.txt", text);
  EXPECT_EQ(text, "12 34");
  cFileMan_MemData::Unregister("levels/zero.txt");
}

TEST(LevelFiles, MissingOrEmptyFilesLeaveTheTextAlone) {
  cFileMan_MemData::RegisterCopy("levels/empty.txt", std::string());
  std::string text = "kept";
  readPlainFile("levels/none.txt", text);
  EXPECT_EQ(text, "kept");
  readPlainFile("levels/empty.txt", text);
  EXPECT_EQ(text, "kept");
  cFileMan_MemData::Unregister("levels/empty.txt");
}

TEST(LevelFiles, AtFilesComeFromTheSaveFolder) {
  fstest::TempHome home;
  std::ofstream(home.Save("road3.txt")) << "1.5 2.5";
  std::string text;
  readAtFile("road3.txt", text);
  EXPECT_EQ(text, "1.5 2.5");
}

}  // namespace
