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

// The game cannot start without a whole content package and the
// "engine_config.xml" in it: every way of lacking them leaves its reason
// (for the log and the player), and a whole package leaves none.
TEST_F(FileSystemTest, AContentPackageMissingEmptyOrCutShortLeavesItsReason) {
  MakePackage({{"engine_config.xml", "<engine/>"}, {"noise.txt", std::string(6000, 'n')}}, "packages/whole.ask");
  MakePackage({{"other.xml", "<other/>"}}, "packages/noconfig.ask");
  const std::string whole = fstest::ReadDiskFile(home.Base("packages/whole.ask"));
  const std::string noConfig = fstest::ReadDiskFile(home.Base("packages/noconfig.ask"));
  // The local entries end where the central directory begins (found in the
  // zip before scrambling, which keeps every byte in its place).
  const size_t directory = fstest::ReadDiskFile(home.root + "/src_0.zip").find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  const std::string damaged = "Content package Content/base.ask is empty, cut short or damaged";
  struct Case {
    const char* what;
    const char* package;  // null: no Content/ folder at all
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"whole", "base.ask", whole, ""},
      {"empty", "base.ask", "", damaged},
      {"cut inside an entry", "base.ask", whole.substr(0, whole.size() / 3), damaged},
      {"cut before its directory", "base.ask", whole.substr(0, directory), damaged},
      {"not a package", "base.ask", std::string(200, 'x'), damaged},
      {"missing", nullptr, "", "No content package in Content/ and no archive index"},
      {"no package among the files", "notes.txt", "text", "No content package in Content/"},
      {"no engine_config.xml", "base.ask", noConfig, "Cannot read engine_config.xml from the content packages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveIndex().clear();
    std::filesystem::remove_all(home.Base("Content"));
    if (c.package != nullptr) fstest::WriteDiskFile(home.Base(std::string("Content/") + c.package), c.bytes);
    fstest::OutputCapture output;
    InitFileSystem();
    const std::string log = output.Take();
    EXPECT_EQ(GetFileSystemStartFailure(), c.reason) << log;
    // FATAL: the level the game's default log shows.
    const std::string line = "[  FATAL][            cFileMan]" + c.reason;
    if (!c.reason.empty()) {
      EXPECT_NE(log.find(line), std::string::npos) << log;
    }
  }
}

}  // namespace file_system_test
