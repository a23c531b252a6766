// Mounts the package the build makes from content/ and the generated
// content (Content/base.ask) at the root of the file system for one scope.
#pragma once

#include <filesystem>
#include <string>

#include "fs/archive.h"
#include "fs/file_man.h"

namespace zqv::testsupport {

class PackageMount {
 public:
  explicit PackageMount(const std::string& package) {
    const std::filesystem::path path(package);
    m_base = GetBaseFolder();
    present = std::filesystem::exists(path);
    GetBaseFolder() = path.parent_path().string() + "/";
    SetArchiveOpener(&cFileMan_Zip::Open);
    cFileMan_Zip::ScanArchive("~" + path.filename().string(), "");
  }
  ~PackageMount() { GetBaseFolder() = m_base; }
  PackageMount(const PackageMount&) = delete;
  PackageMount& operator=(const PackageMount&) = delete;

  bool present = false;

 private:
  std::string m_base;
};

}  // namespace zqv::testsupport
