// A fresh temporary save folder for every test of an executable, made when
// the test starts and removed when it ends: the screens and games save as
// they go, nothing may land in the working folder or the home, and no test
// may read what an earlier test of the same process saved (a run of the
// whole executable, shuffled, is a run of every order).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fs/file_man.h"

namespace zqv::testsupport {

class SaveFolderPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    char pattern[] = "/tmp/zqv_test_save_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "";
    previous = GetSaveFolder();
    if (!folder.empty()) GetSaveFolder() = folder + "/";
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    GetSaveFolder() = previous;
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    folder.clear();
  }

  // The running test's folder, without the final '/'.
  std::string folder;

 private:
  std::string previous;
};

}  // namespace zqv::testsupport
