// Every minigame test runs with the save folder in a fresh temporary
// folder: the game object and the front end save as they go (the garage in
// every frame), and nothing may land in the working folder or the home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fs/file_man.h"

namespace {

class SaveFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/zqv_minigame_save_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "";
    previous = zqv::GetSaveFolder();
    if (!folder.empty()) zqv::GetSaveFolder() = folder + "/";
  }
  void TearDown() override {
    zqv::GetSaveFolder() = previous;
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

 private:
  std::string folder;
  std::string previous;
};

// gtest owns the environment once added.
const ::testing::Environment* const kSaveFolder = ::testing::AddGlobalTestEnvironment(new SaveFolderEnvironment);

}  // namespace
