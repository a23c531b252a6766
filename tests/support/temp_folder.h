// A fresh temporary folder for one test, removed with everything in it
// afterwards, and the same folder standing in as the save folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fs/file_man.h"

namespace zqv {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "zqv_test") {
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_root = made != nullptr ? made : "/tmp";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (m_root != "/tmp") std::filesystem::remove_all(m_root, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Root() const { return m_root; }
  std::string Path(const std::string& name) const { return m_root + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Writes the text and returns the file's path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

 private:
  std::string m_root;
};

// The save folder (where "@" paths go) is the temporary folder while this
// lives.
class TempSaveFolder : public TempFolder {
 public:
  explicit TempSaveFolder(const std::string& prefix = "zqv_save") : TempFolder(prefix) {
    m_previous = GetSaveFolder();
    GetSaveFolder() = Root() + "/";
  }
  ~TempSaveFolder() { GetSaveFolder() = m_previous; }

 private:
  std::string m_previous;
};

}  // namespace zqv
