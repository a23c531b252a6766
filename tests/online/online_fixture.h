// The online tests' ground: the offline store in a fresh folder, the save
// folder ("@") and the base folder (disk paths) beside it, all put back
// afterwards.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "support/store_fixture.h"

namespace zqv {

class OnlineTest : public testing::Test {
 protected:
  OnlineTest() {
    m_save = GetSaveFolder();
    m_base = GetBaseFolder();
    saveFolder = store.root + "/save/";
    baseFolder = store.root + "/base/";
    std::filesystem::create_directories(saveFolder);
    std::filesystem::create_directories(baseFolder);
    GetSaveFolder() = saveFolder;
    GetBaseFolder() = baseFolder;
  }
  ~OnlineTest() override {
    GetSaveFolder() = m_save;
    GetBaseFolder() = m_base;
  }

  bool SaveFileExists(const std::string& name) const { return std::filesystem::exists(saveFolder + name); }
  // A scrambled save file's text as the game reads it.
  static std::string ReadScrambled(const std::string& name) {
    std::string text;
    std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@" + name, nullptr, true, text));
    return text;
  }
  // Points "@" at a folder that is not there, so nothing can be written.
  void BreakSaveFolder() { GetSaveFolder() = store.root + "/missing/"; }
  void MendSaveFolder() { GetSaveFolder() = saveFolder; }

  StoreFolder store;
  std::string saveFolder;
  std::string baseFolder;

 private:
  std::string m_save;
  std::string m_base;
};

}  // namespace zqv
