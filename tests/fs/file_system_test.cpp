#include "fs/file_system.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "fs/archive.h"
#include "fs/archive_test_support.h"
#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/scramble.h"
#include "fs/xml_helpers.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace file_system_test {

using fstest::FileTree;
using fstest::ZipMode;

// Start-up works from the working folder: each test runs in base/.
class FileSystemTest : public testing::Test {
 protected:
  FileSystemTest() {
    char here[PATH_MAX];
    m_workingFolder = getcwd(here, sizeof here) != nullptr ? here : "/";
    EXPECT_EQ(chdir((home.root + "/base").c_str()), 0);
    m_name = GetKernel()->GetName();
    GetKernel()->SetName("ZqvFsTest");
  }
  ~FileSystemTest() override {
    GetKernel()->SetName(m_name);
    EXPECT_EQ(chdir(m_workingFolder.c_str()), 0);
  }

  // A zip-tool archive of the tree, stored scrambled at base/<path>.
  void MakePackage(const FileTree& files, const std::string& path) {
    std::string folder = home.root + "/src_" + std::to_string(m_packages++);
    fstest::WriteTree(folder, files);
    std::string zip = folder + ".zip";
    ASSERT_TRUE(fstest::RunZip(folder, zip, ZipMode::kDeflated));
    fstest::WriteDiskFile(home.Base(path), fstest::Scrambled(fstest::ReadDiskFile(zip)));
  }

  static std::string Read(const std::string& name) {
    std::string bytes;
    return fstest::ReadEntry(name, bytes) ? bytes : "<missing>";
  }

  fstest::TempHome home;
  fstest::ArchiveIndexReset reset;

 private:
  std::string m_workingFolder;
  std::string m_name;
  int m_packages = 0;
};

TEST_F(FileSystemTest, ContentPackagesThenTheConfigMountsInDocumentOrder) {
  const char* config =
      "<engine><window/>"
      "<filesystem>"
      "<mounts><a id='~extra/one.ask' mount='one/'/><b id='~extra/two.ask' mount=''/><c mount='x/'/></mounts>"
      "<other/>"
      "<mounts><archive id='~extra/three.ask' mount='three'/></mounts>"
      "</filesystem>"
      "<filesystem><mounts><a id='~extra/four.ask' mount='four/'/></mounts></filesystem>"
      "</engine>";
  MakePackage({{"engine_config.xml", config}, {"shared.txt", "from pkg"}, {"pkg.txt", "pkg"}}, "Content/pkg.ask");
  MakePackage({{"upper.txt", "upper"}}, "Content/UPPER.ASK");
  fstest::WriteDiskFile(home.Base("Content/notes.txt"), "not a package");
  std::filesystem::create_directories(home.Base("Content/sub"));
  MakePackage({{"sub.txt", "sub"}}, "Content/sub/inner.ask");
  MakePackage({{"a.txt", "one"}}, "extra/one.ask");
  MakePackage({{"shared.txt", "from two"}}, "extra/two.ask");
  MakePackage({{"b.txt", "three"}}, "extra/three.ask");
  MakePackage({{"c.txt", "four"}}, "extra/four.ask");

  fstest::OutputCapture output;
  InitFileSystem();
  const std::string& log = output.Take();

  EXPECT_EQ(Read("pkg.txt"), "pkg");
  EXPECT_EQ(Read("upper.txt"), "<missing>");
  EXPECT_EQ(Read("sub.txt"), "<missing>");
  EXPECT_EQ(Read("one/a.txt"), "one");
  EXPECT_EQ(Read("shared.txt"), "from two");  // mounted later, so it wins
  EXPECT_EQ(Read("threeb.txt"), "three");
  EXPECT_EQ(Read("four/c.txt"), "<missing>");
  EXPECT_NE(log.find("Not found[Content/pkg.ask]"), std::string::npos) << log;
  EXPECT_EQ(log.find("Not found[~extra/one.ask]"), std::string::npos) << log;  // on disk: found
  EXPECT_EQ(log.find("disk.ask"), std::string::npos) << log;
  EXPECT_NE(log.find("save_directory: " + GetSaveFolder()), std::string::npos) << log;
  EXPECT_NE(log.find("media_directory: \n"), std::string::npos) << log;
}

TEST_F(FileSystemTest, SaveFolderIsMadeOnceAndKept) {
  InitFileSystem();
  EXPECT_EQ(GetBaseFolder(), "");
  EXPECT_EQ(GetSaveFolder(), home.root + "/docs/ZqvFsTest/");
  // Only the last level is made: here the Documents folder is missing.
  EXPECT_FALSE(std::filesystem::exists(GetSaveFolder()));

  std::filesystem::create_directories(home.root + "/docs");
  InitFileSystem();
  ASSERT_TRUE(std::filesystem::is_directory(GetSaveFolder()));
  fstest::WriteDiskFile(GetSaveFolder() + "profile.xml", "kept");
  InitFileSystem();
  EXPECT_EQ(fstest::ReadDiskFile(GetSaveFolder() + "profile.xml"), "kept");
}

// The index file lies in Content/ itself and does not count as a file there.
TEST_F(FileSystemTest, ContentWithOnlySubFoldersReadsTheArchiveIndex) {
  MakePackage({{"engine_config.xml", "<engine/>"}, {"Data/Table.xml", "<table/>"}}, "packages/pkg.ask");
  std::filesystem::create_directories(home.Base("Content/sub"));
  cFileMan_Zip::ScanArchive("~packages/pkg.ask", "");
  std::string index = WriteArchiveIndex();
  ScrambleContent(index.data(), 0, static_cast<uint32_t>(index.size()));
  fstest::WriteDiskFile(home.Base("Content/disk.ask"), index);
  ASSERT_EQ(ArchiveIndex().size(), 2u);
  ArchiveIndex().clear();

  fstest::OutputCapture output;
  InitFileSystem();
  EXPECT_EQ(Read("data/table.xml"), "<table/>") << output.Take();
  EXPECT_EQ(ArchiveIndex().size(), 2u);
}

TEST_F(FileSystemTest, ContentWithOnlyATextFileMountsNothing) {
  fstest::WriteDiskFile(home.Base("Content/readme.txt"), "x");
  fstest::OutputCapture output;
  InitFileSystem();
  EXPECT_TRUE(ArchiveIndex().empty());
  EXPECT_EQ(output.Take().find("disk.ask"), std::string::npos) << output.Take();
}

TEST_F(FileSystemTest, MissingContentTriesTheIndexFileAndGoesOn) {
  fstest::OutputCapture output;
  InitFileSystem();
  EXPECT_TRUE(ArchiveIndex().empty());
  EXPECT_NE(output.Take().find("Open failed [Content\\disk.ask]"), std::string::npos) << output.Take();
  EXPECT_NE(output.Take().find("Open failed [engine_config.xml]"), std::string::npos) << output.Take();
}

// The package the build makes from the project's content/ folder.
TEST_F(FileSystemTest, BuiltContentPackageHoldsTheEngineConfig) {
  std::string package = fstest::ReadDiskFile(ZQV_CONTENT_PACKAGE);
  ASSERT_FALSE(package.empty()) << ZQV_CONTENT_PACKAGE;
  fstest::WriteDiskFile(home.Base("Content/base.ask"), package);
  InitFileSystem();
  std::unique_ptr<tinyxml2::XMLDocument> config(loadXMLDoc("engine_config.xml", nullptr, false));
  ASSERT_NE(config, nullptr);
  const tinyxml2::XMLElement* root = config->RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->FirstChildElement("window"), nullptr);
  const tinyxml2::XMLElement* filesystem = root->FirstChildElement("filesystem");
  ASSERT_NE(filesystem, nullptr);
  EXPECT_NE(filesystem->FirstChildElement("mounts"), nullptr);
}

}  // namespace file_system_test
