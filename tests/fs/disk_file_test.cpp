#include "fs/disk_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/mem_file.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

class DiskFileTest : public testing::Test {
 protected:
  void TearDown() override { SetArchiveOpener(nullptr); }
  fstest::TempHome home;
};

TEST_F(DiskFileTest, SaveFolderFileIsCreatedByWriteOpen) {
  {
    cFileMan file("@leaderboards.xml", 0x14);
    ASSERT_TRUE(file.IsOpen());
    auto* disk = dynamic_cast<cFileMan_Basic*>(file.GetInterface());
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->GetFlags(), 0x54u);
    EXPECT_EQ(disk->GetMode(), "wb");
    EXPECT_EQ(disk->GetResolvedPath(), home.Save("leaderboards.xml"));
    EXPECT_EQ(file.WriteString("<root/>"), 7);
  }
  EXPECT_EQ(fstest::ReadDiskFile(home.Save("leaderboards.xml")), "<root/>");
  EXPECT_EQ(cFileMan_Basic::GetOpenCount(), 0);
}

TEST_F(DiskFileTest, MissingFileLogsTheSystemErrorAndFallsThroughToArchives) {
  static std::string archiveAsked;
  SetArchiveOpener([](const std::string& path, uint32_t flags) -> cFileMan_Interface* {
    archiveAsked = path + "|" + std::to_string(flags);
    return nullptr;
  });
  fstest::OutputCapture output;
  cFileMan file("@missing.xml", 0x12);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(archiveAsked, "missing.xml|82");
  std::string path = home.Save("missing.xml");
  std::string expected =
      "cFileMan_Basic[" + path + "][" + std::to_string(path.size()) + "][rb][2][No such file or directory][0]";
  const std::string& text = output.Take();
  EXPECT_NE(text.find("[  ERROR][            cFileMan]" + expected), std::string::npos) << text;
  EXPECT_NE(text.find("Open failed [missing.xml]"), std::string::npos) << text;
}

TEST_F(DiskFileTest, QuietOpenOfAMissingFileLogsNothing) {
  fstest::OutputCapture output;
  EXPECT_FALSE(FileExists("@missing.xml"));
  EXPECT_EQ(output.Take().find("cFileMan_Basic["), std::string::npos);
  EXPECT_EQ(output.Take().find("Open failed"), std::string::npos);
}

TEST_F(DiskFileTest, AppendPrefixOpensAtTheEndInAppendMode) {
  fstest::WriteDiskFile(home.Save("camera.xml"), "abc");
  {
    cFileMan file("+@camera.xml", 0x14);
    ASSERT_TRUE(file.IsOpen());
    auto* disk = dynamic_cast<cFileMan_Basic*>(file.GetInterface());
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->GetFlags(), 0x58u);
    EXPECT_EQ(disk->GetMode(), "ab+");
    EXPECT_EQ(disk->Tell(), 3);
    EXPECT_EQ(file.WriteString("de"), 2);
  }
  EXPECT_EQ(fstest::ReadDiskFile(home.Save("camera.xml")), "abcde");
}

TEST_F(DiskFileTest, ReadAndWriteNeedTheirFlags) {
  fstest::WriteDiskFile(home.Base("data.bin"), "0123456789");
  char buffer[4] = {};
  {
    cFileMan writer("~out.bin", 0x14);
    EXPECT_EQ(writer.Read(buffer, 4), -1);
  }
  cFileMan reader("~data.bin", 0x12);
  EXPECT_EQ(reader.Write("x", 1), -1);
  EXPECT_EQ(reader.Read(buffer, 4), 4);
}

TEST_F(DiskFileTest, SizeTellAndEndOfFile) {
  fstest::WriteDiskFile(home.Base("data.bin"), "0123456789");
  cFileMan file("~data.bin", 0x12);
  cFileMan_Interface* io = file.GetInterface();
  char buffer[16] = {};
  EXPECT_EQ(io->Seek(0, 4), 0);
  EXPECT_EQ(io->GetSize(), 10);
  EXPECT_EQ(io->Tell(), 4);
  EXPECT_EQ(file.Read(buffer, 6), 6);
  EXPECT_EQ(io->IsEOF(), 0);  // set only by a read that hits the end
  EXPECT_EQ(file.Read(buffer, 6), 0);
  EXPECT_NE(io->IsEOF(), 0);
  EXPECT_EQ(io->Seek(9, 0), -1);
}

TEST_F(DiskFileTest, DiskOnlyNameWithoutPrefixDoesNotOpen) {
  fstest::WriteDiskFile(home.Base("only_on_disk.xml"), "x");
  EXPECT_FALSE(FileExists("only_on_disk.xml"));
  EXPECT_TRUE(FileExists("~only_on_disk.xml"));
  EXPECT_EQ(OpenFile("only_on_disk.xml", 0x12), nullptr);
  std::unique_ptr<cFileMan> file(OpenFile("~only_on_disk.xml", 0x12));
  EXPECT_NE(file, nullptr);
}

TEST_F(DiskFileTest, WarnsAboveOneHundredOpenFilesButStillOpens) {
  fstest::WriteDiskFile(home.Base("many.bin"), "x");
  std::vector<std::unique_ptr<cFileMan>> files;
  fstest::OutputCapture output;
  for (int i = 0; i < 100; ++i) files.emplace_back(new cFileMan("~many.bin", 0x112));
  EXPECT_EQ(cFileMan_Basic::GetOpenCount(), 100);
  EXPECT_EQ(output.Take().find("Too many file handle"), std::string::npos);
  fstest::OutputCapture second;
  files.emplace_back(new cFileMan("~many.bin", 0x112));
  EXPECT_TRUE(files.back()->IsOpen());
  EXPECT_NE(second.Take().find("TODO FIX ME! Too many file handle![" + home.Base("many.bin") + "][101]"),
            std::string::npos)
      << second.Take();
  files.clear();
  EXPECT_EQ(cFileMan_Basic::GetOpenCount(), 0);
}

TEST_F(DiskFileTest, FolderListingCreationAndDeletion) {
  EXPECT_TRUE(cFileMan::CreateFolderPath("@profiles/player one/replays/"));
  EXPECT_TRUE(std::filesystem::is_directory(home.Save("profiles/player one/replays")));
  EXPECT_TRUE(cFileMan::CreateFolderPath("@profiles\\player one"));  // already there
  fstest::WriteDiskFile(home.Save("profiles/a.sav"), "1");
  fstest::WriteDiskFile(home.Save("profiles/b.sav"), "2");
  // A file in the way is not a folder.
  EXPECT_FALSE(cFileMan::CreateFolderPath("@profiles/a.sav/sub"));

  std::vector<std::string> folders = {"kept"};
  std::vector<std::string> files;
  cFileMan::ListFolder("@profiles/", folders, files);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"kept", "player one"}));
  EXPECT_EQ(files, (std::vector<std::string>{"a.sav", "b.sav"}));
  cFileMan::ListFolder("@no such folder", folders, files);
  EXPECT_EQ(folders.size(), 2u);

  fstest::OutputCapture output;
  EXPECT_TRUE(cFileMan::deleteFile("@profiles/a.sav"));
  EXPECT_FALSE(std::filesystem::exists(home.Save("profiles/a.sav")));
  EXPECT_FALSE(cFileMan::deleteFile("@profiles/a.sav"));
  const std::string& text = output.Take();
  EXPECT_NE(
      text.find("[   INFO][      cFileMan_Basic]deleteFile FileName : " + home.Save("profiles/a.sav") + " successful"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("[  ERROR][      cFileMan_Basic]deleteFile FileName : " + home.Save("profiles/a.sav") +
                      " unsuccessful"),
            std::string::npos)
      << text;
}

TEST_F(DiskFileTest, RelativeFolderPathWithMissingFirstFolder) {
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(home.root);
  GetBaseFolder() = "";
  EXPECT_TRUE(cFileMan::CreateFolderPath("first/second"));
  EXPECT_TRUE(std::filesystem::is_directory(home.root + "/first/second"));
  std::filesystem::current_path(cwd);
}

TEST_F(DiskFileTest, FileTimes) {
  fstest::WriteDiskFile(home.Save("times.bin"), "t");
  std::filesystem::last_write_time(home.Save("times.bin"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  cFileMan_Basic::sFileTimes times = cFileMan_Basic::GetFileTimes("@times.bin");
  EXPECT_GT(times.lastWrite, 0);
  EXPECT_GT(times.lastAccess, times.lastWrite);
  cFileMan_Basic::sFileTimes missing = cFileMan_Basic::GetFileTimes("@absent.bin");
  EXPECT_EQ(missing.lastWrite, -1);
  EXPECT_EQ(missing.lastAccess, -1);
}

TEST_F(DiskFileTest, PathsClimbingOutOfTheirFolderAreRefused) {
  fstest::WriteDiskFile(home.root + "/secret.txt", "secret");
  fstest::OutputCapture output;
  {
    cFileMan escape("@../escape.txt", 0x14);
    EXPECT_FALSE(escape.IsOpen());
    cFileMan read("~../secret.txt", 0x12);
    EXPECT_FALSE(read.IsOpen());
  }
  EXPECT_FALSE(cFileMan::deleteFile("~..\\secret.txt"));
  EXPECT_FALSE(cFileMan::CreateFolderPath("@../../made"));
  std::vector<std::string> folders, files;
  cFileMan::ListFolder("@..", folders, files);
  EXPECT_TRUE(folders.empty());
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(std::filesystem::exists(home.root + "/escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(home.root + "/made"));
  EXPECT_EQ(fstest::ReadDiskFile(home.root + "/secret.txt"), "secret");
  const std::string& text = output.Take();
  EXPECT_NE(text.find("Path leaves its folder, refused [..\\escape.txt]"), std::string::npos) << text;
  EXPECT_NE(text.find("Path leaves its folder, refused [@..]"), std::string::npos) << text;
}

TEST_F(DiskFileTest, FlushTellsWhetherBufferedWritesReachedTheDisk) {
  {
    cFileMan file("@flushed.txt", 0x14);
    ASSERT_EQ(file.WriteString("kept"), 4);
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(fstest::ReadDiskFile(home.Save("flushed.txt")), "kept") << "on the disk before the handle closes";
  }
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  cFileMan full("~#/dev/full", 0x14);
  ASSERT_TRUE(full.IsOpen());
  EXPECT_EQ(full.WriteString("lost"), 4) << "only buffered so far";
  EXPECT_EQ(full.Flush(), -1);
}

// A file written whole under a temporary name replaces the old one; with
// no temporary file the old one stays and the failure is logged.
TEST_F(DiskFileTest, RenameDiskFilePutsATemporaryFileInPlace) {
  fstest::WriteDiskFile(home.Save("map.tga"), "old");
  fstest::WriteDiskFile(home.Save("map.tga.tmp"), "new");
  EXPECT_TRUE(RenameDiskFile("@map.tga.tmp", "@map.tga", "Test"));
  EXPECT_EQ(fstest::ReadDiskFile(home.Save("map.tga")), "new");
  EXPECT_FALSE(std::filesystem::exists(home.Save("map.tga.tmp")));

  LogCapture log(LOG_ERROR);
  EXPECT_FALSE(RenameDiskFile("@map.tga.tmp", "@map.tga", "Test"));
  EXPECT_EQ(fstest::ReadDiskFile(home.Save("map.tga")), "new");
  EXPECT_NE(log.Take().find("Test]Cannot"), std::string::npos);
}

TEST(NullBackEnd, DoesNothing) {
  cFileMan_Null null;
  char buffer[1] = {'k'};
  EXPECT_EQ(null.GetSize(), 0);
  EXPECT_EQ(null.Seek(0, 5), 0);
  EXPECT_EQ(null.Tell(), 0);
  EXPECT_EQ(null.Read(buffer, 1), 0);
  EXPECT_EQ(null.Write(buffer, 1), 0);
  EXPECT_EQ(null.IsEOF(), 1);
  EXPECT_FALSE(null.IsOpen());
  EXPECT_EQ(null.Flush(), 0);
  EXPECT_EQ(null.GetFlags(), 0u);
  EXPECT_EQ(buffer[0], 'k');
}

}  // namespace
