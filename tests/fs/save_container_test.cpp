#include "fs/save_container.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/scramble.h"

using namespace zqv;

namespace savetest {

// Saved data shaped like a real save: XML text with numbers that vary.
std::string SaveLikeText(size_t size, uint32_t seed) {
  std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
  uint32_t state = seed;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += "  <item id=\"" + std::to_string(state % 997) + "\" score=\"" + std::to_string(state >> 7) +
            "\" name=\"slot" + std::to_string(state % 13) + "\"/>\n";
  }
  text.resize(size);
  return text;
}

// The on-disk bytes of a container file, unscrambled, and the reverse.
std::string ReadImage(const std::string& path) {
  std::string bytes = fstest::ReadDiskFile(path);
  ScrambleContent(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
  return bytes;
}

void WriteImage(const std::string& path, std::string image) {
  ScrambleContent(image.data(), 0, static_cast<uint32_t>(image.size()));
  fstest::WriteDiskFile(path, image);
}

std::string Encoded(const std::string& data) {
  cSaveContainer container("unused.dat");
  uint8_t* image = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(SaveContainerEncode(container, data.data(), static_cast<uint32_t>(data.size()), &image, &size));
  std::string bytes(reinterpret_cast<const char*>(image), size);
  delete[] image;
  return bytes;
}

void PutU32(std::string& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

// A stream that passes the CRC test: a damaged stream with its CRC fixed.
void FixCrc(std::string& image) {
  PutU32(image, 8, ComputeCRC32(image.data() + 12, static_cast<uint32_t>(image.size() - 12)));
}

struct sLoaded {
  bool ok = false;
  std::string data;
  bool endsInZero = false;
};

sLoaded LoadFrom(const cSaveContainer& container) {
  char* buffer = nullptr;
  uint32_t size = 0;
  sLoaded loaded;
  loaded.ok = container.Load(&buffer, &size);
  EXPECT_NE(buffer, nullptr);
  if (buffer != nullptr) {
    loaded.data.assign(buffer, size);
    loaded.endsInZero = buffer[size] == '\0';
  }
  delete[] buffer;
  return loaded;
}

class SaveContainerTest : public testing::Test {
 protected:
  fstest::TempHome home;
};

TEST_F(SaveContainerTest, SavedTextLoadsBackFromTwoIdenticalScrambledFiles) {
  const std::string text = SaveLikeText(100, 1);
  cSaveContainer container("savegamenew.dat");
  ASSERT_TRUE(container.Save(text.data(), 100));

  std::string main = fstest::ReadDiskFile(home.Save("savegamenew.dat"));
  EXPECT_EQ(main, fstest::ReadDiskFile(home.Save("savegamenew.dat.backup")));
  EXPECT_FALSE(std::filesystem::exists(home.Save("savegamenew.dat.tmp")));
  EXPECT_FALSE(std::filesystem::exists(home.Save("savegamenew.dat.backup.tmp")));
  ASSERT_GE(main.size(), 12u);
  EXPECT_NE(main.substr(0, 2), std::string("\xAD\xBA")) << "the header is scrambled on disk too";

  std::string image = ReadImage(home.Save("savegamenew.dat"));
  EXPECT_EQ(image.substr(0, 4), std::string("\xAD\xBA\x02\x00", 4));
  EXPECT_EQ(image.substr(4, 4), std::string("\x64\x00\x00\x00", 4));

  sLoaded loaded = LoadFrom(container);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.data, text);
  EXPECT_TRUE(loaded.endsInZero);
}

TEST_F(SaveContainerTest, EmptyAndLimitSizedDataRoundTripAndLargerDataIsRefused) {
  cSaveContainer container("edge.dat");
  ASSERT_TRUE(container.Save("", 0));
  sLoaded empty = LoadFrom(container);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.data, "");

  const std::string full = SaveLikeText(cSaveContainer::kMaxDataSize, 2);
  ASSERT_TRUE(container.Save(full.data(), cSaveContainer::kMaxDataSize));
  EXPECT_EQ(LoadFrom(container).data, full);

  const std::string over = SaveLikeText(cSaveContainer::kMaxDataSize + 1, 3);
  EXPECT_FALSE(container.Save(over.data(), static_cast<uint32_t>(over.size())));
  EXPECT_EQ(LoadFrom(container).data, full) << "a refused save leaves the old one";
}

TEST_F(SaveContainerTest, WithoutCompressionTheDataIsStoredAsItStands) {
  cSaveContainer container("plain.dat");
  container.SetCompression(0);
  ASSERT_TRUE(container.Save("abc", 3));
  EXPECT_EQ(ReadImage(home.Save("plain.dat")), "abc");
  sLoaded loaded = LoadFrom(container);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.data, "abc");
}

TEST_F(SaveContainerTest, TwoMissingFilesGiveOnlyTheZeroByteAndFailure) {
  cSaveContainer container("none.dat");
  sLoaded loaded = LoadFrom(container);
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.data, "");
  EXPECT_TRUE(loaded.endsInZero);
}

TEST_F(SaveContainerTest, VersionFieldIsIgnored) {
  std::string image = Encoded("version seven");
  image[2] = 7;
  WriteImage(home.Save("v7.dat"), image);
  EXPECT_EQ(LoadFrom(cSaveContainer("v7.dat")).data, "version seven");
}

// Each damage is applied to the main copy with a good backup beside it, and
// then to both copies.
TEST_F(SaveContainerTest, DamagedMainFallsBackToBackupAndTwoDamagedCopiesFailCleanly) {
  const std::string good = SaveLikeText(5000, 4);
  struct sDamage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  const sDamage damages[] = {
      {"empty file", [](std::string& image) { image.clear(); }},
      {"truncated header", [](std::string& image) { image.resize(8); }},
      {"wrong magic", [](std::string& image) { image[0] = 0x00; }},
      {"CRC mismatch", [](std::string& image) { image[8] ^= 0x01; }},
      {"flipped stream byte", [](std::string& image) { image[40] ^= 0x10; }},
      {"truncated file", [](std::string& image) { image.resize(image.size() / 2); }},
      {"truncated stream with its CRC fixed",
       [](std::string& image) {
         image.resize(image.size() / 2);
         FixCrc(image);
       }},
      {"stream bytes damaged with the CRC fixed",
       [](std::string& image) {
         image[image.size() - 3] ^= 0x55;
         FixCrc(image);
       }},
      {"stored size larger than the stream", [](std::string& image) { PutU32(image, 4, 5001); }},
      {"stored size smaller than the stream", [](std::string& image) { PutU32(image, 4, 4999); }},
      {"stored size over the limit", [](std::string& image) { PutU32(image, 4, cSaveContainer::kMaxDataSize + 1); }},
  };
  for (const sDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::string bad = Encoded(good);
    damage.apply(bad);
    cSaveContainer container("damaged.dat");

    WriteImage(home.Save("damaged.dat"), bad);
    WriteImage(home.Save("damaged.dat.backup"), Encoded(good));
    sLoaded fallback = LoadFrom(container);
    EXPECT_TRUE(fallback.ok);
    EXPECT_TRUE(fallback.data == good) << "the backup's data, " << fallback.data.size() << " bytes";

    WriteImage(home.Save("damaged.dat.backup"), bad);
    sLoaded failed = LoadFrom(container);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.data, "");
    EXPECT_TRUE(failed.endsInZero);
  }
}

TEST_F(SaveContainerTest, MissingMainFallsBackToBackup) {
  WriteImage(home.Save("only_backup.dat.backup"), Encoded("kept"));
  EXPECT_EQ(LoadFrom(cSaveContainer("only_backup.dat")).data, "kept");
}

TEST_F(SaveContainerTest, OversizedFileIsNotReadAtAll) {
  std::string image = Encoded("small");
  image.resize(cSaveContainer::kHeaderSize + compressBound(cSaveContainer::kMaxDataSize) + 1, '\0');
  WriteImage(home.Save("huge.dat"), image);
  fstest::OutputCapture output;
  EXPECT_FALSE(LoadFrom(cSaveContainer("huge.dat")).ok);
  EXPECT_NE(output.Take().find("larger than any save, refused"), std::string::npos) << output.Take();
}

// A save interrupted after its temporary copy was written (in part or in
// whole) but before the rename: the previous save still loads, and the next
// save goes through.
TEST_F(SaveContainerTest, SaveInterruptedBeforeTheRenameKeepsThePreviousData) {
  cSaveContainer container("slot.dat");
  ASSERT_TRUE(container.Save("previous", 8));

  const std::string next = Encoded("next");
  const std::string interrupted[] = {next, next.substr(0, next.size() / 2)};
  for (const std::string& temp : interrupted) {
    WriteImage(home.Save("slot.dat.tmp"), temp);
    WriteImage(home.Save("slot.dat.backup.tmp"), temp);
    sLoaded loaded = LoadFrom(container);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.data, "previous");
  }

  ASSERT_TRUE(container.Save("after", 5));
  EXPECT_EQ(LoadFrom(container).data, "after");
  EXPECT_FALSE(std::filesystem::exists(home.Save("slot.dat.tmp")));
  EXPECT_FALSE(std::filesystem::exists(home.Save("slot.dat.backup.tmp")));
}

// The process is killed at random moments while it saves over and over:
// whatever moment it died, one of the saves loads whole.
TEST_F(SaveContainerTest, ProcessKilledDuringSavesLeavesALoadableSave) {
  const std::string versions[2] = {SaveLikeText(150000, 8), SaveLikeText(150000, 9)};
  cSaveContainer container("killed.dat");
  ASSERT_TRUE(container.Save(versions[0].data(), 150000));
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 1;; ++i) container.Save(versions[i % 2].data(), 150000);
    }
    usleep(static_cast<useconds_t>(3000 + round * 7919 % 40000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    sLoaded loaded = LoadFrom(container);
    EXPECT_TRUE(loaded.ok) << "round " << round;
    EXPECT_TRUE(loaded.data == versions[0] || loaded.data == versions[1]) << "round " << round;
  }
}

// root ignores file modes, so unwritable places are made of folders.
TEST_F(SaveContainerTest, CopyThatCannotBeWrittenFailsTheSaveAndKeepsTheOldFile) {
  cSaveContainer container("blocked.dat");
  ASSERT_TRUE(container.Save("old", 3));

  std::filesystem::create_directory(home.Save("blocked.dat.tmp"));
  {
    fstest::OutputCapture output;
    EXPECT_FALSE(container.Save("new", 3));
    EXPECT_NE(output.Take().find("Save file cannot be written"), std::string::npos) << output.Take();
  }
  EXPECT_EQ(LoadFrom(container).data, "old");
  std::filesystem::remove(home.Save("blocked.dat.tmp"));

  // The backup's place is taken: the main copy is new, the save still fails.
  std::filesystem::remove(home.Save("blocked.dat.backup"));
  std::filesystem::create_directories(home.Save("blocked.dat.backup/inside"));
  EXPECT_FALSE(container.Save("new", 3));
  EXPECT_EQ(LoadFrom(container).data, "new");
  EXPECT_FALSE(std::filesystem::exists(home.Save("blocked.dat.backup.tmp")));
}

TEST_F(SaveContainerTest, ImportSavesTheSourceAndDeletesItOnlyAfterReadingBack) {
  const std::string legacy = SaveLikeText(3000, 5);
  WriteImage(home.Save("old_save.xml"), legacy);  // read with the 0x80 scrambling
  cSaveContainer container("imported.dat");
  ASSERT_TRUE(container.ImportFile("old_save.xml"));
  EXPECT_FALSE(std::filesystem::exists(home.Save("old_save.xml")));
  EXPECT_EQ(LoadFrom(container).data, legacy);
  EXPECT_EQ(fstest::ReadDiskFile(home.Save("imported.dat.backup")), fstest::ReadDiskFile(home.Save("imported.dat")));
}

TEST_F(SaveContainerTest, FailedImportKeepsTheSource) {
  WriteImage(home.Save("source.xml"), "legacy");
  std::filesystem::create_directory(home.Save("target.dat.tmp"));
  EXPECT_FALSE(cSaveContainer("target.dat").ImportFile("source.xml"));
  EXPECT_TRUE(std::filesystem::exists(home.Save("source.xml")));

  EXPECT_FALSE(cSaveContainer("target.dat").ImportFile("missing.xml"));
  EXPECT_FALSE(std::filesystem::exists(home.Save("target.dat")));

  cSaveContainer plain("target.dat");
  plain.SetCompression(0);
  EXPECT_FALSE(plain.ImportFile("source.xml"));
  EXPECT_TRUE(std::filesystem::exists(home.Save("source.xml")));
}

TEST_F(SaveContainerTest, ImportOfTheSaveItselfIsRefused) {
  cSaveContainer container("self.dat");
  ASSERT_TRUE(container.Save("mine", 4));
  for (const char* source : {"self.dat", "./self.dat", "self.dat.backup"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(container.ImportFile(source));
    EXPECT_TRUE(std::filesystem::exists(home.Save("self.dat")));
    EXPECT_TRUE(std::filesystem::exists(home.Save("self.dat.backup")));
    EXPECT_EQ(LoadFrom(container).data, "mine");
  }
}

TEST_F(SaveContainerTest, EncodeWritesNothingAndReturnsFalse) {
  cSaveContainer container("encode_only.dat");
  EXPECT_FALSE(container.Encode("data", 4));
  EXPECT_FALSE(std::filesystem::exists(home.Save("encode_only.dat")));
}

TEST(SaveContainerCrc, MatchesTheStandardCheckValue) {
  EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ComputeCRC32("", 0), 0u);
}

// ---- against an independent coder: Python's zlib ----------------------------

// Arguments: the mode, our zlib version, then pairs of source and target
// files; one run handles every pair (starting Python is slow).
const char kPythonCoder[] = R"PY(
import struct, sys, zlib
mode, version, files = sys.argv[1], sys.argv[2], sys.argv[3:]
for source, target in zip(files[0::2], files[1::2]):
    raw = open(source, 'rb').read()
    if mode == 'decode':
        magic, stored_version, size, crc = struct.unpack('<HHII', raw[:12])
        stream = raw[12:]
        if magic != 0xBAAD or stored_version != 2: sys.exit('bad header %x %d' % (magic, stored_version))
        if zlib.crc32(stream) != crc: sys.exit('bad crc')
        if stream[1] >> 6 != 3: sys.exit('not compressed at the highest level')
        data = zlib.decompress(stream)
        if len(data) != size: sys.exit('size %d, header says %d' % (len(data), size))
        if zlib.ZLIB_RUNTIME_VERSION == version and zlib.compress(data, 9) != stream:
            sys.exit('stream differs from zlib level 9')
        open(target, 'wb').write(data)
    else:
        stream = zlib.compress(raw, 9)
        open(target, 'wb').write(struct.pack('<HHII', 0xBAAD, 2, len(raw), zlib.crc32(stream)) + stream)
)PY";

const size_t kCoderSizes[] = {0, 1, 7, 100, 200000};

class SaveContainerPythonTest : public SaveContainerTest {
 protected:
  void SetUp() override {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    fstest::WriteDiskFile(home.root + "/coder.py", kPythonCoder);
  }
  std::string File(const std::string& name, size_t size) const { return home.root + "/" + name + std::to_string(size); }
  int RunCoder(const std::string& mode, const std::string& source, const std::string& target) {
    std::string command = "python3 " + home.root + "/coder.py " + mode + " " + zlibVersion();
    for (size_t size : kCoderSizes) command += " " + File(source, size) + " " + File(target, size);
    return std::system(command.c_str());
  }
};

TEST_F(SaveContainerPythonTest, PythonDecodesOurContainers) {
  for (size_t size : kCoderSizes) {
    const std::string data = SaveLikeText(size, 6);
    ASSERT_TRUE(cSaveContainer("ours.dat").Save(data.data(), static_cast<uint32_t>(size)));
    fstest::WriteDiskFile(File("ours.image", size), ReadImage(home.Save("ours.dat")));
  }
  ASSERT_EQ(RunCoder("decode", "ours.image", "ours.data"), 0);
  for (size_t size : kCoderSizes) {
    EXPECT_TRUE(fstest::ReadDiskFile(File("ours.data", size)) == SaveLikeText(size, 6)) << size << " bytes";
  }
}

TEST_F(SaveContainerPythonTest, WeLoadPythonsContainers) {
  for (size_t size : kCoderSizes) fstest::WriteDiskFile(File("theirs.data", size), SaveLikeText(size, 7));
  ASSERT_EQ(RunCoder("encode", "theirs.data", "theirs.image"), 0);
  for (size_t size : kCoderSizes) {
    WriteImage(home.Save("theirs.dat"), fstest::ReadDiskFile(File("theirs.image", size)));
    sLoaded loaded = LoadFrom(cSaveContainer("theirs.dat"));
    EXPECT_TRUE(loaded.ok) << size << " bytes";
    EXPECT_TRUE(loaded.data == SaveLikeText(size, 7)) << size << " bytes";
  }
}

}  // namespace savetest
