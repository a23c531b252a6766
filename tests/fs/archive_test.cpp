#include "fs/archive.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "fs/archive_test_support.h"
#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/mem_file.h"
#include "fs/scramble.h"

using namespace zqv;

namespace archive_test {

using fstest::FileTree;
using fstest::ZipMode;

class ArchiveTest : public testing::Test {
 protected:
  // Zips the tree with the zip tool and stores it scrambled as base/<package>.
  std::string MakePackage(const FileTree& files, ZipMode mode, const std::string& package = "pkg.ask") {
    std::string folder = home.root + "/src_" + package;
    fstest::WriteTree(folder, files);
    std::string zip = home.root + "/" + package + ".zip";
    EXPECT_TRUE(fstest::RunZip(folder, zip, mode));
    std::string plain = fstest::ReadDiskFile(zip);
    fstest::WriteDiskFile(home.Base(package), fstest::Scrambled(plain));
    return plain;
  }

  fstest::TempHome home;
  fstest::ArchiveIndexReset reset;
};

const FileTree& MixedTree() {
  static const FileTree files = {
      {"engine_config.xml", "<engine><window/></engine>"}, {"Data/Table.XML", fstest::TextBytes(40000, 1)},
      {"Data/noise.bin", fstest::NoiseBytes(70000, 2)},    {"Data/deep/empty.txt", ""},
      {"sound/a.txt", fstest::TextBytes(300, 3)},          {"z_last.txt", fstest::TextBytes(5000, 4)},
  };
  return files;
}

class ArchiveModeTest : public ArchiveTest, public testing::WithParamInterface<ZipMode> {};

TEST_P(ArchiveModeTest, EveryEntryOfAZipToolArchiveReadsBackByteIdentical) {
  MakePackage(MixedTree(), GetParam());
  cFileMan_Zip::ScanArchive("~pkg.ask", "");
  EXPECT_EQ(ArchiveIndex().size(), MixedTree().size());
  for (const auto& [name, bytes] : MixedTree()) {
    std::string read;
    ASSERT_TRUE(fstest::ReadEntry(name, read)) << name;
    EXPECT_EQ(read.size(), bytes.size()) << name;
    EXPECT_TRUE(read == bytes) << name;
    EXPECT_TRUE(FileExists(name)) << name;
  }
  // Keys ignore letter case, whichever way the name is asked for.
  std::string read;
  EXPECT_TRUE(fstest::ReadEntry("data/table.xml", read));
  EXPECT_TRUE(fstest::ReadEntry("DATA/TABLE.xml", read));
  EXPECT_TRUE(fstest::ReadEntry("data\\TABLE.xml", read));
  EXPECT_EQ(read, MixedTree().at("Data/Table.XML"));
  EXPECT_FALSE(fstest::ReadEntry("Data/missing.xml", read));
}

INSTANTIATE_TEST_SUITE_P(ZipTool, ArchiveModeTest,
                         testing::Values(ZipMode::kDeflated, ZipMode::kStored, ZipMode::kStreamed),
                         [](const testing::TestParamInfo<ZipMode>& info) {
                           switch (info.param) {
                             case ZipMode::kDeflated: return std::string("Deflated");
                             case ZipMode::kStored: return std::string("Stored");
                             case ZipMode::kStreamed: return std::string("Streamed");
                           }
                           return std::string();
                         });

TEST_F(ArchiveTest, StreamedEntriesTakeTheirSizesFromTheCentralDirectory) {
  MakePackage({{"a.txt", fstest::TextBytes(9000, 5)}, {"b.txt", fstest::TextBytes(100, 6)}}, ZipMode::kStreamed);
  cFileMan_Zip::ScanArchive("~pkg.ask", "");
  ASSERT_EQ(ArchiveIndex().count("a.txt"), 1u);
  const sArchiveEntry& a = ArchiveIndex().at("a.txt");
  EXPECT_NE(a.flags & 0x8, 0);  // the local header defers its sizes
  EXPECT_EQ(a.uncompressedSize, 9000u);
  EXPECT_GT(a.compressedSize, 0u);
  EXPECT_EQ(ArchiveIndex().count("b.txt"), 1u);
}

// Zipping standard input, zip writes a Zip64 local header with unknown sizes.
TEST_F(ArchiveTest, EntryZippedFromStandardInputReadsBack) {
  std::string text = fstest::TextBytes(5000, 12);
  fstest::WriteDiskFile(home.root + "/in.txt", text);
  std::string command = "zip -q - - < '" + home.root + "/in.txt' | cat > '" + home.root + "/stdin.zip'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fstest::WriteDiskFile(home.Base("pkg.ask"), fstest::Scrambled(fstest::ReadDiskFile(home.root + "/stdin.zip")));
  cFileMan_Zip::ScanArchive("~pkg.ask", "in/");
  std::string read;
  ASSERT_TRUE(fstest::ReadEntry("in/-", read));
  EXPECT_TRUE(read == text);
}

TEST_F(ArchiveTest, RecordFieldsComeFromTheLocalHeader) {
  std::string plain = MakePackage({{"Dir/File.txt", "hello hello hello hello"}}, ZipMode::kDeflated);
  cFileMan_Zip::ScanArchive("~pkg.ask", "mnt/");
  ASSERT_EQ(ArchiveIndex().count("mnt\\dir\\file.txt"), 1u);
  const sArchiveEntry& entry = ArchiveIndex().at("mnt\\dir\\file.txt");
  EXPECT_EQ(entry.name, "Dir/File.txt");
  EXPECT_EQ(entry.nameLength, 12);
  EXPECT_EQ(entry.compressionMethod, 8);
  EXPECT_EQ(entry.uncompressedSize, 23u);
  EXPECT_EQ(entry.dataOffset, 30 + 12 + entry.extraLength);
  EXPECT_EQ(entry.diskName, "~pkg.ask");
  EXPECT_EQ(entry.mountPoint, "mnt/");
  EXPECT_EQ(plain.compare(14, 4, std::string(reinterpret_cast<const char*>(&entry.crc32), 4)), 0);
}

TEST_F(ArchiveTest, MountPointIsJoinedToTheNameAsItStands) {
  MakePackage({{"a.xml", "<a/>"}}, ZipMode::kDeflated);
  cFileMan_Zip::ScanArchive("~pkg.ask", "extra");
  cFileMan_Zip::ScanArchive("~pkg.ask", "extra/");
  std::string read;
  EXPECT_TRUE(fstest::ReadEntry("extraa.xml", read));
  EXPECT_TRUE(fstest::ReadEntry("extra/a.xml", read));
  EXPECT_TRUE(fstest::ReadEntry("extra\\a.xml", read));
  EXPECT_FALSE(fstest::ReadEntry("a.xml", read));
  EXPECT_EQ(read, "<a/>");
}

TEST_F(ArchiveTest, ArchiveScannedLastServesASharedPath) {
  MakePackage({{"same.txt", "first"}}, ZipMode::kDeflated, "one.ask");
  MakePackage({{"same.txt", "second"}}, ZipMode::kStored, "two.ask");
  cFileMan_Zip::ScanArchive("~one.ask", "");
  cFileMan_Zip::ScanArchive("~two.ask", "");
  std::string read;
  ASSERT_TRUE(fstest::ReadEntry("same.txt", read));
  EXPECT_EQ(read, "second");
}

TEST_F(ArchiveTest, QuietOpenFindsTheEntryWithoutLoadingIt) {
  MakePackage({{"a.txt", "abc"}}, ZipMode::kDeflated);
  cFileMan_Zip::ScanArchive("~pkg.ask", "");
  cFileMan file("a.txt", FILEMAN_QUIET | FILEMAN_BINARY | FILEMAN_READ);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetInterface()->GetSize(), 0);
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, 4), 0);
}

TEST_F(ArchiveTest, EntryIsReadOnlyAndSeeksLikeAFile) {
  MakePackage({{"a.txt", "0123456789"}}, ZipMode::kDeflated);
  cFileMan_Zip::ScanArchive("~pkg.ask", "");
  EXPECT_FALSE(cFileMan("a.txt", FILEMAN_BINARY | FILEMAN_WRITE).IsOpen());
  cFileMan file("a.txt", FILEMAN_BINARY | FILEMAN_READ);
  cFileMan_Interface* entry = file.GetInterface();
  ASSERT_NE(dynamic_cast<cFileMan_Zip*>(entry), nullptr);
  char buffer[16] = {};
  EXPECT_EQ(entry->Seek(0, 4), 4);
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "456");
  EXPECT_EQ(entry->Seek(1, -2), 5);
  EXPECT_EQ(entry->Seek(2, 0), 10);
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(entry->IsEOF(), 1);
  EXPECT_EQ(entry->Seek(2, 5), 15);  // not clamped
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(entry->Seek(0, -3), -3);
  EXPECT_EQ(file.Read(buffer, 4), 0);
  entry->Seek(0, INT32_MAX);
  entry->Seek(1, INT32_MAX);  // wraps, never reads outside the entry
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(entry->Write("x", 1), 0);
}

TEST_F(ArchiveTest, DeflatedEntryWithAWrongCrcFailsButAStoredOneOpens) {
  std::string deflated = MakePackage({{"a.txt", fstest::TextBytes(2000, 7)}}, ZipMode::kDeflated, "d.ask");
  fstest::Put32(deflated, 14, 0x12345678);  // the local header's CRC-32
  fstest::WriteDiskFile(home.Base("d.ask"), fstest::Scrambled(deflated));
  std::string stored = MakePackage({{"b.txt", "stored bytes"}}, ZipMode::kStored, "s.ask");
  size_t data = 30 + 5 + (static_cast<uint8_t>(stored[28]) | (static_cast<uint8_t>(stored[29]) << 8));
  stored[data] = 'X';
  fstest::WriteDiskFile(home.Base("s.ask"), fstest::Scrambled(stored));
  cFileMan_Zip::ScanArchive("~d.ask", "");
  cFileMan_Zip::ScanArchive("~s.ask", "");
  std::string read;
  EXPECT_FALSE(fstest::ReadEntry("a.txt", read));
  ASSERT_TRUE(fstest::ReadEntry("b.txt", read));
  EXPECT_EQ(read, "Xtored bytes");
}

TEST_F(ArchiveTest, UnknownFirstSignatureOrMissingArchiveAddsNothing) {
  fstest::WriteDiskFile(home.Base("junk.ask"), fstest::Scrambled("not a zip archive at all"));
  fstest::OutputCapture output;
  cFileMan_Zip::ScanArchive("~junk.ask", "");
  cFileMan_Zip::ScanArchive("~missing.ask", "m/");
  EXPECT_TRUE(ArchiveIndex().empty());
  EXPECT_NE(output.Take().find("Mount failed[~missing.ask][m/]"), std::string::npos) << output.Take();
}

// Every prefix of an archive: the scan and the opens never read past what
// is there, and whatever opens is the real entry.
TEST_F(ArchiveTest, TruncatedArchivesFailCleanly) {
  for (ZipMode mode : {ZipMode::kDeflated, ZipMode::kStreamed}) {
    FileTree files = {{"a.txt", fstest::TextBytes(3000, 8)},
                      {"b.bin", fstest::NoiseBytes(500, 9)},
                      {"c.txt", fstest::TextBytes(40, 10)}};
    std::string plain = MakePackage(files, mode);
    for (size_t cut = 0; cut < plain.size(); ++cut) {
      ArchiveIndex().clear();
      fstest::WriteDiskFile(home.Base("cut.ask"), fstest::Scrambled(plain.substr(0, cut)));
      cFileMan_Zip::ScanArchive("~cut.ask", "");
      for (const auto& [name, bytes] : files) {
        std::string read;
        if (fstest::ReadEntry(name, read)) {
          EXPECT_TRUE(read == bytes) << name << " cut at " << cut;
        }
      }
    }
  }
}

TEST_F(ArchiveTest, AbsurdSizesFailWithoutHugeAllocations) {
  std::string plain = MakePackage({{"a.txt", fstest::TextBytes(3000, 11)}, {"b.txt", "bee"}}, ZipMode::kDeflated);
  // A stated uncompressed size of nearly 4 GiB: recorded, but the open fails.
  std::string huge = plain;
  fstest::Put32(huge, fstest::LocalHeaderOf(plain, "a.txt") + 22, 0xFFFFFFF0u);
  fstest::WriteDiskFile(home.Base("huge.ask"), fstest::Scrambled(huge));
  cFileMan_Zip::ScanArchive("~huge.ask", "");
  std::string read;
  fstest::OutputCapture output;
  EXPECT_FALSE(fstest::ReadEntry("a.txt", read));
  EXPECT_NE(output.Take().find("Entry sizes do not fit the archive [a.txt]"), std::string::npos) << output.Take();
  EXPECT_TRUE(fstest::ReadEntry("b.txt", read));

  // A compressed size beyond the end of the file stops the scan there.
  ArchiveIndex().clear();
  std::string beyond = plain;
  fstest::Put32(beyond, fstest::LocalHeaderOf(plain, "a.txt") + 18, 0x7FFFFFF0u);
  fstest::WriteDiskFile(home.Base("beyond.ask"), fstest::Scrambled(beyond));
  cFileMan_Zip::ScanArchive("~beyond.ask", "");
  EXPECT_EQ(ArchiveIndex().count("a.txt"), 0u);

  // Records from an index file are checked the same way when opened.
  ArchiveIndex().clear();
  MakePackage({{"c.txt", "sea"}}, ZipMode::kStored, "small.ask");
  for (auto [offset, compressed, uncompressed, method] :
       {std::tuple<int32_t, uint32_t, uint32_t, uint16_t>{-5, 3, 3, 0},
        {1 << 30, 3, 3, 0},
        {30, 0xFFFFFFF0u, 3, 0},
        {30, 3, 0x7FFFFFF0u, 8},
        {30, 3, 0xFFFFFFF0u, 8}}) {
    sArchiveEntry entry;
    entry.name = "c.txt";
    entry.diskName = "~small.ask";
    entry.dataOffset = offset;
    entry.compressedSize = compressed;
    entry.uncompressedSize = uncompressed;
    entry.compressionMethod = method;
    AddArchiveEntry(entry);
    EXPECT_FALSE(fstest::ReadEntry("c.txt", read)) << offset << " " << compressed << " " << uncompressed;
  }
}

TEST_F(ArchiveTest, IndexFileRoundTripsThroughTheWriter) {
  MakePackage(MixedTree(), ZipMode::kDeflated);
  cFileMan_Zip::ScanArchive("~pkg.ask", "");
  size_t count = ArchiveIndex().size();
  std::string text = WriteArchiveIndex();
  EXPECT_EQ(text.compare(0, 38, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0) << text;
  EXPECT_NE(text.find("<entry diskName=\"~pkg.ask\" mountPoint=\"\" dataOffset=\""), std::string::npos) << text;
  ScrambleContent(text.data(), 0, static_cast<uint32_t>(text.size()));
  fstest::WriteDiskFile(home.Base("Content/disk.ask"), text);

  ArchiveIndex().clear();
  ReadArchiveIndex("~Content/disk.ask");
  EXPECT_EQ(ArchiveIndex().size(), count);
  for (const auto& [name, bytes] : MixedTree()) {
    std::string read;
    ASSERT_TRUE(fstest::ReadEntry(name, read)) << name;
    EXPECT_TRUE(read == bytes) << name;
  }
}

TEST_F(ArchiveTest, IndexFileEntriesNeedEveryNumber) {
  std::string text =
      "<index><entrys>"
      "<entry diskName='~pkg.ask' mountPoint='m/' name='a.txt' dataOffset='1' compressionMethod='0' "
      "compressed='2' uncompressed='2' crc32='7'/>"
      "<entry diskName='~pkg.ask' name='no_crc.txt' dataOffset='1' compressionMethod='0' compressed='2' "
      "uncompressed='2'/>"
      "<entry diskName='~pkg.ask' mountPoint='only_mount' dataOffset='1' compressionMethod='0' compressed='2' "
      "uncompressed='2' crc32='1'/>"
      "<entry diskName='~pkg.ask' name='bad.txt' dataOffset='x' compressionMethod='0' compressed='2' "
      "uncompressed='2' crc32='1'/>"
      "</entrys><other><entry name='ignored.txt' dataOffset='1' compressionMethod='0' compressed='2' "
      "uncompressed='2' crc32='1'/></other></index>";
  ScrambleContent(text.data(), 0, static_cast<uint32_t>(text.size()));
  fstest::WriteDiskFile(home.Base("index.ask"), text);
  ReadArchiveIndex("~index.ask");
  EXPECT_EQ(ArchiveIndex().size(), 2u);
  ASSERT_EQ(ArchiveIndex().count("m\\a.txt"), 1u);
  EXPECT_EQ(ArchiveIndex().at("m\\a.txt").crc32, 7u);
  EXPECT_EQ(ArchiveIndex().count("only_mount"), 1u);
}

}  // namespace archive_test
