#include <gtest/gtest.h>

#include <string>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"

using namespace zqv;

namespace {

// Folders with recognisable texts; nothing here touches the disk.
class PathTest : public testing::Test {
 protected:
  void SetUp() override {
    m_base = GetBaseFolder();
    m_save = GetSaveFolder();
    GetBaseFolder() = "/base/";
    GetSaveFolder() = "/home/u/Documents/App/";
  }
  void TearDown() override {
    GetBaseFolder() = m_base;
    GetSaveFolder() = m_save;
  }
  std::string m_base;
  std::string m_save;
};

struct PathCase {
  const char* path;
  uint32_t flags;
  const char* name;      // normalised, prefixes removed: what the back ends get
  uint32_t nameFlags;    // the flags after the prefixes
  const char* resolved;  // the Linux path of the disk back end; "" when refused
};

TEST_F(PathTest, TableOfPathsFlagsAndResolvedLinuxPaths) {
  const PathCase cases[] = {
      // normalisation
      {"./a/b.xml", 0x12, "a\\b.xml", 0x12, "/base/a/b.xml"},
      {"././a", 0x12, ".\\a", 0x12, "/base/./a"},
      {"/a/b", 0x12, "a\\b", 0x12, "/base/a/b"},
      {"//a", 0x12, "\\a", 0x12, "/base//a"},
      {"\\a\\b", 0x12, "\\a\\b", 0x12, "/base//a/b"},
      {"a//b", 0x12, "a\\b", 0x12, "/base/a/b"},
      {"a///b", 0x12, "a\\\\b", 0x12, "/base/a//b"},
      {"a////b", 0x12, "a\\\\b", 0x12, "/base/a//b"},
      {"Tables/MiXeD\\Case.TXT", 0x12, "Tables\\MiXeD\\Case.TXT", 0x12, "/base/Tables/MiXeD/Case.TXT"},
      // prefixes
      {"~Content/disk.ask", 0x12, "Content\\disk.ask", 0x812, "/base/Content/disk.ask"},
      {"@leaderboards.xml", 0x14, "leaderboards.xml", 0x54, "/home/u/Documents/App/leaderboards.xml"},
      {"@~x.sav", 0x12, "x.sav", 0x852, "/home/u/Documents/App/x.sav"},
      {"~@x.sav", 0x12, "x.sav", 0x852, "/home/u/Documents/App/x.sav"},
      {"+@camera.xml", 0x14, "camera.xml", 0x5C, "/home/u/Documents/App/camera.xml"},
      {"#/opt/game/file.bin", 0x12, "\\opt\\game\\file.bin", 0x412, "/opt/game/file.bin"},
      {"#@x", 0x12, "x", 0x452, "x"},
      {"plain.xml", 0x52, "plain.xml", 0x52, "/home/u/Documents/App/plain.xml"},
      {"a~@.txt", 0x12, "a~@.txt", 0x12, "/base/a~@.txt"},
      // climbing out of the folder is refused; "#" paths are taken as they stand
      {"@../escape.txt", 0x14, "..\\escape.txt", 0x54, ""},
      {"~saves/../../etc/passwd", 0x12, "saves\\..\\..\\etc\\passwd", 0x812, ""},
      {"@..", 0x12, "..", 0x52, ""},
      {"#../up.txt", 0x12, "..\\up.txt", 0x412, "../up.txt"},
      {"~a..b/c..", 0x12, "a..b\\c..", 0x812, "/base/a..b/c.."},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    uint32_t flags = c.flags;
    std::string name = ParsePathPrefixes(NormalizePath(c.path), flags);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(flags, c.nameFlags);
    // The disk back end resolves the stripped name with the settled flags;
    // the folder operations resolve the full path with no flags of their own.
    EXPECT_EQ(ResolvePath(name, flags), c.resolved);
    EXPECT_EQ(ResolvePath(NormalizePath(c.path), c.flags), c.resolved);
  }
}

TEST_F(PathTest, RefusedPathsAreLogged) {
  fstest::OutputCapture output;
  std::string resolved = "unchanged";
  EXPECT_FALSE(ResolveDiskPath("@..\\..\\.ssh\\id_rsa", 0, resolved));
  EXPECT_EQ(resolved, "");
  EXPECT_NE(output.Take().find("Path leaves its folder, refused [@..\\..\\.ssh\\id_rsa]"), std::string::npos)
      << output.Take();
}

TEST_F(PathTest, AbsolutePathsAreRefusedOnlyWithoutAFolderInFront) {
  GetBaseFolder() = "";
  fstest::OutputCapture output;
  // "~\etc\passwd" would be "/etc/passwd" with the empty base folder.
  EXPECT_EQ(ResolvePath("~\\etc\\passwd", 0), "");
  EXPECT_EQ(ResolvePath("~relative\\file", 0), "relative/file");
  EXPECT_EQ(ResolvePath("#\\etc\\hosts", 0), "/etc/hosts");
  EXPECT_NE(output.Take().find("Path leaves its folder"), std::string::npos);
}

TEST(PathParts, FolderFileAndExtension) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
    const char* fileWithExtension;
    const char* extension;
  };
  const Case cases[] = {
      {"name.xml", "./", "name", "name.xml", "xml"},
      {"a/b/c.tar.gz", "a/b/", "c.tar", "c.tar.gz", "gz"},
      {"a\\b.d/c", "a\\b.d/", "c", "c", ""},
      {"a/b\\c.png", "a/b\\", "c", "c.png", "png"},
      {"folder.v2\\file", "folder.v2\\", "file", "file", ""},
      {"noext", "./", "noext", "noext", ""},
      {"dir/", "dir/", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFolderPart(c.path), c.folder);
    EXPECT_EQ(GetFileNamePart(c.path, false), c.file);
    EXPECT_EQ(GetFileNamePart(c.path, true), c.fileWithExtension);
    EXPECT_EQ(GetExtensionPart(c.path), c.extension);
  }
}

TEST(SaveFolder, DocumentsFolderRuleWithApplicationName) {
  fstest::TempHome home;
  GetKernel()->SetName("TestGame");
  // $XDG_DOCUMENTS_DIR first.
  EXPECT_EQ(DefaultSaveFolder(), home.root + "/docs/TestGame/");
  // Then $HOME/Documents, only when it exists.
  unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(DefaultSaveFolder(), home.root + "/TestGame/");
  std::filesystem::create_directories(home.root + "/Documents");
  EXPECT_EQ(DefaultSaveFolder(), home.root + "/Documents/TestGame/");
  setenv("XDG_DOCUMENTS_DIR", "", 1);
  EXPECT_EQ(DefaultSaveFolder(), home.root + "/Documents/TestGame/");
  GetKernel()->SetName("");
}

}  // namespace
