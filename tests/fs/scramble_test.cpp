#include "fs/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/mem_file.h"

using namespace zqv;

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 13) & 0xFF);
  return bytes;
}

class ScrambleTest : public testing::TestWithParam<uint32_t> {
 protected:
  fstest::TempHome home;
};

// Written scrambled in uneven pieces, read back whole and in pieces of 1, 3
// and 7 bytes from several starting positions.
TEST_P(ScrambleTest, PiecesGiveTheSameBytesAsOneRead) {
  const uint32_t scramble = GetParam();
  const std::string plain = Pattern(1000);
  {
    cFileMan file("@scrambled.bin", 0x14 | scramble);
    ASSERT_TRUE(file.IsOpen());
    size_t at = 0;
    for (size_t piece : {5u, 1u, 250u, 3u, 741u}) {
      EXPECT_EQ(file.Write(plain.data() + at, static_cast<uint32_t>(piece)), static_cast<int32_t>(piece));
      at += piece;
    }
  }
  std::string stored = fstest::ReadDiskFile(home.Save("scrambled.bin"));
  ASSERT_EQ(stored.size(), plain.size());
  EXPECT_NE(stored, plain);

  cFileMan whole("@scrambled.bin", 0x12 | scramble);
  EXPECT_EQ(fstest::ReadAll(whole), plain);
  for (uint32_t piece : {1u, 3u, 7u}) {
    for (int32_t start : {0, 5, 13, 998}) {
      SCOPED_TRACE("piece " + std::to_string(piece) + " from " + std::to_string(start));
      cFileMan file("@scrambled.bin", 0x12 | scramble);
      file.GetInterface()->Seek(0, start);
      std::string read;
      char buffer[8];
      int32_t n;
      while ((n = file.Read(buffer, piece)) > 0) read.append(buffer, static_cast<size_t>(n));
      EXPECT_EQ(read, plain.substr(static_cast<size_t>(start)));
    }
  }
}

TEST_P(ScrambleTest, ReadOfNothingAtTheEndLeavesTheBuffer) {
  cFileMan_MemData::RegisterCopy("tiny", std::string("ab"));
  cFileMan file("tiny", 0x12 | GetParam());
  file.GetInterface()->Seek(2, 0);
  char buffer[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "wxyz");
  cFileMan_MemData::UnregisterAll();
}

INSTANTIATE_TEST_SUITE_P(Flags, ScrambleTest, testing::Values(0x80u, 0x200u, 0x280u));

TEST(Scramblers, ApplyingTwiceGivesThePlainBytesInAnyOrder) {
  const std::string plain = Pattern(4096);
  for (auto scrambler : {&ScrambleContent, &ScrambleContentAlt}) {
    std::string bytes = plain;
    scrambler(bytes.data(), 100, static_cast<uint32_t>(bytes.size()));
    EXPECT_NE(bytes, plain);
    // Undone piece by piece, from the back to the front.
    for (size_t end = bytes.size(); end > 0;) {
      size_t start = end >= 29 ? end - 29 : 0;
      scrambler(bytes.data() + start, static_cast<uint32_t>(100 + start), static_cast<uint32_t>(end - start));
      end = start;
    }
    EXPECT_EQ(bytes, plain);
  }
}

// Stored files depend on these values: a change here makes every scrambled
// package and save unreadable.
TEST(Scramblers, FixedOutputForZeroBytes) {
  uint8_t a[12] = {};
  uint8_t b[12] = {};
  ScrambleContent(a, 0, 12);
  ScrambleContentAlt(b, 0, 12);
  const uint8_t expectedA[12] = {0x5A, 0x3C, 0x96, 0xE1, 0x85, 0xB9, 0x5A, 0xFA, 0x39, 0xD8, 0x24, 0xAA};
  const uint8_t expectedB[12] = {0xDF, 0xDA, 0x57, 0xE4, 0xED, 0x18, 0x1A, 0x80, 0x3A, 0x06, 0x8D, 0xE1};
  EXPECT_EQ(std::memcmp(a, expectedA, 12), 0);
  EXPECT_EQ(std::memcmp(b, expectedB, 12), 0);
}

class BinaryHelpers : public testing::Test {
 protected:
  void TearDown() override { cFileMan_MemData::UnregisterAll(); }
};

TEST_F(BinaryHelpers, SizedStringsIntsAndFloatsRoundTrip) {
  fstest::TempHome home;
  {
    cFileMan file("@values.bin", 0x94);
    int32_t number = -123456;
    float value = 2.5f;
    EXPECT_EQ(file.WriteInt(&number), 4);
    EXPECT_EQ(file.WriteFloat(&value), 4);
    EXPECT_EQ(file.WriteSizedString("hello"), 9);
    EXPECT_EQ(file.WriteSizedString(nullptr), 4);
    EXPECT_EQ(file.WriteSizedString(""), 4);
  }
  cFileMan file("@values.bin", 0x92);
  int32_t number = 0;
  float value = 0;
  EXPECT_EQ(file.ReadInt(&number), 4);
  EXPECT_EQ(file.ReadFloat(&value), 4);
  EXPECT_EQ(number, -123456);
  EXPECT_EQ(value, 2.5f);
  char* text = nullptr;
  EXPECT_EQ(file.ReadSizedString(&text), 9);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(file.ReadSizedString(&text), 0);  // pointer already set: nothing read
  delete[] text;
  for (int i = 0; i < 2; ++i) {
    char* empty = nullptr;
    EXPECT_EQ(file.ReadSizedString(&empty), 4);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    delete[] empty;
  }
  char* none = nullptr;
  EXPECT_EQ(file.ReadSizedString(&none), 0);  // nothing left
  EXPECT_EQ(none, nullptr);
}

TEST_F(BinaryHelpers, SizedStringLengthBeyondTheFileFailsCleanly) {
  struct Case {
    uint32_t length;
    const char* name;
  };
  for (Case c : {Case{9, "nine"}, Case{0xFFFFFFFFu, "all ones"}, Case{0x7FFFFFFFu, "int max"}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(9);
    std::memcpy(bytes.data(), &c.length, 4);
    std::memcpy(bytes.data() + 4, "abcde", 5);  // 5 bytes follow
    cFileMan_MemData::RegisterCopy("sized.bin", bytes);
    cFileMan file("sized.bin", 0x12);
    fstest::OutputCapture output;
    char* text = nullptr;
    EXPECT_EQ(file.ReadSizedString(&text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_NE(output.Take().find("ReadSizedString length"), std::string::npos) << output.Take();
  }
}

TEST_F(BinaryHelpers, ShortReadsNeverPassOnStaleBytes) {
  cFileMan_MemData::RegisterCopy("short.bin", std::string("\x01\x02", 2));
  cFileMan file("short.bin", 0x12);
  int32_t number = 0x55555555;
  EXPECT_EQ(file.ReadInt(&number), 2);
  EXPECT_EQ(number, 0);
  char* text = nullptr;
  EXPECT_EQ(file.ReadSizedString(&text), 0);
  EXPECT_EQ(text, nullptr);
}

TEST_F(BinaryHelpers, ReadByteTakesOneByteAndKeepsTheDestinationAtTheEnd) {
  fstest::TempHome home;
  {
    cFileMan file("@bytes.bin", 0x94);  // scrambled like a save file
    EXPECT_EQ(file.Write("\xA7\x00", 2), 2);
  }
  cFileMan_MemData::RegisterCopy("memory.bin", std::string("\xA7\x00", 2));
  for (const char* path : {"@bytes.bin", "memory.bin"}) {
    SCOPED_TRACE(path);
    cFileMan file(path, std::string(path)[0] == '@' ? 0x92 : 0x12);
    uint8_t value = 1;
    EXPECT_EQ(file.ReadByte(&value), 1);
    EXPECT_EQ(value, 0xA7);
    EXPECT_EQ(file.ReadByte(&value), 1);
    EXPECT_EQ(value, 0x00);
    value = 0x5A;
    EXPECT_EQ(file.ReadByte(&value), 0);
    EXPECT_EQ(value, 0x5A) << "the end of the file leaves the destination";
  }
}

}  // namespace
