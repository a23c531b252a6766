// The image fixtures of tests/gfx/images (made by ImageMagick, python3-png,
// nvcompress and make_images.py, never by our own readers), served to the
// readers as memory files, and a fresh save folder for the writers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "gfx/image/image_record.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of an image's level 0.
inline Bytes Level0(const zqv::cTexture_Plugin_Base& record) {
  const uint8_t* pixels = record.GetPixels(0);
  return pixels != nullptr ? Bytes(pixels, pixels + record.GetLevelSize(0)) : Bytes();
}

// The bytes of a fixture; empty (and a failure) when it is missing.
inline Bytes Fixture(const std::string& name) {
  Bytes bytes = ReadFile(std::string(ZQV_SOURCE_DIR) + "/tests/gfx/images/" + name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// Memory files registered for the scope of a test.
class MemFiles {
 public:
  MemFiles() = default;
  ~MemFiles() {
    for (const std::string& name : m_names) zqv::cFileMan_MemData::Unregister(name);
  }
  MemFiles(const MemFiles&) = delete;
  MemFiles& operator=(const MemFiles&) = delete;

  // Registers bytes under name; returns the name.
  const std::string& Add(const std::string& name, const Bytes& bytes) {
    zqv::cFileMan_MemData::RegisterCopy(name, bytes);
    m_names.push_back(name);
    return m_names.back();
  }
  // A fixture under its own name.
  const std::string& AddFixture(const std::string& name) { return Add(name, Fixture(name)); }

 private:
  std::vector<std::string> m_names;
};

// The save folder (where the writers put files and the allow-disk readers
// look) is a new temporary folder while this lives.
class TempSaveFolder {
 public:
  TempSaveFolder() {
    char pattern[] = "/tmp/zqv_image_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    m_root = made != nullptr ? made : "/tmp";
    m_previous = zqv::GetSaveFolder();
    zqv::GetSaveFolder() = m_root + "/";
  }
  ~TempSaveFolder() {
    zqv::GetSaveFolder() = m_previous;
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  TempSaveFolder(const TempSaveFolder&) = delete;
  TempSaveFolder& operator=(const TempSaveFolder&) = delete;

  std::string Path(const std::string& name) const { return m_root + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

 private:
  std::string m_root;
  std::string m_previous;
};

}  // namespace imagetest
