// Helpers of the rewind tests: an entry's bytes, an entry read from bytes
// and a fresh folder for recording files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "tablephy/physics_rewind.h"

namespace rewind_test {

using namespace zqv;
using Bytes = std::vector<uint8_t>;

inline Bytes Saved(BPhysis_ReWind& entry) {
  DataStream stream;
  entry.save(stream);
  return stream.getRaw();
}

inline std::unique_ptr<BPhysis_ReWind> Loaded(const Bytes& bytes) {
  DataStream stream;
  stream.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  auto entry = std::make_unique<BPhysis_ReWind>();
  entry->load(stream);
  return entry;
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zqv_rewind_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path = made != nullptr ? made : "";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The handle's name of a file in the folder: disk, no folder in front.
  std::string Handle(const std::string& name) const { return "~#" + path + "/" + name; }
  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string path;
};

}  // namespace rewind_test
