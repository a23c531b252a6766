#include "fs/mem_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fs/disk_file.h"
#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace {

class MemFileTest : public testing::Test {
 protected:
  void TearDown() override {
    cFileMan_MemData::UnregisterAll();
    SetArchiveOpener(nullptr);
  }
};

std::string ReadName(const std::string& path, uint32_t flags = 0x12) {
  cFileMan file(path, flags);
  return file.IsOpen() ? fstest::ReadAll(file) : std::string("<closed>");
}

TEST_F(MemFileTest, NamesMatchAfterNormalisingAndKeepLetterCase) {
  cFileMan_MemData::RegisterCopy("ui/skin/menu.xml", std::string("<menu/>"));
  EXPECT_EQ(ReadName("ui\\skin\\menu.xml"), "<menu/>");
  EXPECT_EQ(ReadName("./ui//skin/menu.xml"), "<menu/>");
  EXPECT_EQ(ReadName("UI/skin/menu.xml"), "<closed>");
  EXPECT_NE(cFileMan_MemData::Find("ui/skin/menu.xml"), nullptr);
  EXPECT_EQ(cFileMan_MemData::Find(""), nullptr);
}

TEST_F(MemFileTest, MemoryFileShadowsDiskFileForEveryPrefixAndWriteOpens) {
  fstest::TempHome home;
  fstest::WriteDiskFile(home.Base("cfg.txt"), "disk");
  fstest::WriteDiskFile(home.Save("cfg.txt"), "save");
  EXPECT_EQ(ReadName("~cfg.txt"), "disk");
  cFileMan_MemData::RegisterCopy("cfg.txt", std::string("memory"));
  EXPECT_EQ(ReadName("cfg.txt"), "memory");
  EXPECT_EQ(ReadName("~cfg.txt"), "memory");
  EXPECT_EQ(ReadName("@cfg.txt", 0x52), "memory");
  {
    cFileMan writer("~cfg.txt", 0x14);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.WriteString("overwritten"), 0);
  }
  EXPECT_EQ(fstest::ReadDiskFile(home.Base("cfg.txt")), "disk");
}

TEST_F(MemFileTest, ZeroByteMemoryFileFallsThroughToDiskArchiveAndNull) {
  fstest::TempHome home;
  fstest::WriteDiskFile(home.Base("empty.bin"), "from disk");
  static std::vector<std::string> archiveAsked;
  archiveAsked.clear();
  SetArchiveOpener([](const std::string& path, uint32_t flags) -> cFileMan_Interface* {
    archiveAsked.push_back(path + "|" + std::to_string(flags));
    return nullptr;
  });
  uint8_t none = 0;
  cFileMan_MemData::Register("empty.bin", &none, 0);
  EXPECT_EQ(ReadName("~empty.bin"), "from disk");
  EXPECT_TRUE(archiveAsked.empty());
  // Without a disk prefix: memory, then archives, then the null back end.
  cFileMan file("empty.bin", 0x12);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.GetInterface()->GetFlags(), 0u);
  ASSERT_EQ(archiveAsked.size(), 1u);
  EXPECT_EQ(archiveAsked[0], "empty.bin|18");
}

TEST_F(MemFileTest, SeekReadAndEndOfFile) {
  const char bytes[] = "0123456789";
  cFileMan_MemData::Register("digits", bytes, 10);
  cFileMan file("digits", 0x12);
  cFileMan_Interface* io = file.GetInterface();
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(io->GetSize(), 10);
  EXPECT_EQ(io->Seek(1, -1), 10);  // before the start lands at the end
  EXPECT_EQ(io->Seek(0, 7), 7);
  char buffer[10] = {};
  EXPECT_EQ(file.Read(buffer, 10), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(io->IsEOF(), 1);
  EXPECT_EQ(io->Seek(2, 10), 10);
  EXPECT_EQ(file.Read(buffer, 10), 0);
  EXPECT_EQ(io->Seek(2, -4), 6);
  EXPECT_EQ(io->IsEOF(), 0);
  EXPECT_EQ(io->Seek(1, 2), 8);
  EXPECT_EQ(io->Seek(7, 0), 8);  // unknown origin keeps the position
  EXPECT_EQ(io->Tell(), 8);
  EXPECT_EQ(io->Write("x", 1), 0);
}

TEST_F(MemFileTest, RegisteringTwiceAndUnregisteringUnknownNames) {
  cFileMan_MemData::RegisterCopy("twice", std::string("first"));
  cFileMan_MemData::RegisterCopy("twice", std::vector<uint8_t>{'s', 'e', 'c'});
  EXPECT_EQ(ReadName("twice"), "sec");
  cFileMan_MemData::Unregister("never registered");
  EXPECT_EQ(ReadName("twice"), "sec");
  cFileMan_MemData::Unregister("twice");
  EXPECT_EQ(ReadName("twice"), "<closed>");
}

TEST_F(MemFileTest, UnregisteringBorrowedBytesWhileOpenLeavesTheHandleReadingNothing) {
  auto bytes = std::make_unique<char[]>(6);
  std::memcpy(bytes.get(), "abcdef", 6);
  cFileMan_MemData::Register("borrowed", bytes.get(), 6);
  cFileMan file("borrowed", 0x12);
  ASSERT_TRUE(file.IsOpen());
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 2), 2);
  cFileMan_MemData::Unregister("borrowed");
  bytes.reset();  // the registrant may free its bytes now
  std::memset(buffer, '?', sizeof(buffer));
  EXPECT_EQ(file.Read(buffer, 4), 0);
  EXPECT_EQ(buffer[0], '?');
}

TEST_F(MemFileTest, ReplacingOrClearingBorrowedBytesWhileOpenAlsoDetaches) {
  char first[] = "first";
  char second[] = "second";
  cFileMan_MemData::Register("name", first, 5);
  cFileMan a("name", 0x12);
  cFileMan_MemData::Register("name", second, 6);  // replaces the entry a reads
  char buffer[8] = {};
  EXPECT_EQ(a.Read(buffer, 5), 0);
  cFileMan b("name", 0x12);
  cFileMan_MemData::UnregisterAll();
  EXPECT_EQ(b.Read(buffer, 6), 0);
}

TEST_F(MemFileTest, ReadersRacingRemovalNeverSeeReleasedBytes) {
  std::atomic<bool> stop{false};
  std::atomic<int> stale{0};
  std::thread reader([&] {
    while (!stop) {
      cFileMan file("race", 0x112);
      char buffer[7];
      int32_t n;
      while ((n = file.Read(buffer, sizeof(buffer))) > 0) {
        for (int32_t i = 0; i < n; ++i) stale += buffer[i] != 'r';
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    auto bytes = std::make_unique<char[]>(64);
    std::memset(bytes.get(), 'r', 64);
    cFileMan_MemData::Register("race", bytes.get(), 64);
    std::this_thread::yield();
    cFileMan_MemData::Unregister("race");
    std::memset(bytes.get(), 'X', 64);  // what a reader must never see
  }
  stop = true;
  reader.join();
  EXPECT_EQ(stale.load(), 0);
}

TEST_F(MemFileTest, CopiesStayReadableForHandlesOpenedBeforeTheirRemoval) {
  cFileMan_MemData::RegisterCopy("copy", std::string("kept bytes"));
  cFileMan file("copy", 0x12);
  cFileMan_MemData::UnregisterAll();
  EXPECT_FALSE(cFileMan_MemData::Find("copy"));
  EXPECT_EQ(fstest::ReadAll(file), "kept bytes");
}

TEST_F(MemFileTest, BackEndOverACallersBuffer) {
  uint8_t* owned = new uint8_t[3]{1, 2, 3};
  cFileMan_MemData memory(owned, 3, true);  // frees the bytes itself
  EXPECT_TRUE(memory.IsOpen());
  EXPECT_EQ(memory.GetFlags(), 0x12u);
  uint8_t out[3] = {};
  EXPECT_EQ(memory.Read(out, 5), 3);
  EXPECT_EQ(out[2], 3);
}

TEST_F(MemFileTest, UniqueNames) {
  std::string a = cFileMan_MemData::MakeUniqueName();
  std::string b = cFileMan_MemData::MakeUniqueName();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 17u);
  EXPECT_EQ(a.rfind("remote_", 0), 0u);
  for (char c : a.substr(7)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << a;

  // A fixed random source: the same name comes back only after a release.
  cFileMan_MemData::SetRandomSource([]() -> uint32_t { return 11; });
  std::string fixed = cFileMan_MemData::MakeUniqueName();
  EXPECT_EQ(fixed, "remote_BBBBBBBBBB");
  cFileMan_MemData::ReleaseUniqueName(fixed);
  cFileMan_MemData::ReleaseUniqueName("not handed out");
  EXPECT_EQ(cFileMan_MemData::MakeUniqueName(), fixed);
  cFileMan_MemData::ReleaseUniqueName(fixed);
  cFileMan_MemData::SetRandomSource(nullptr);
}

TEST_F(MemFileTest, KernelShutdownEmptiesTheTableThroughItsHook) {
  cFileMan_MemData::RegisterCopy("left/over.xml", std::string("x"));
  {
    cXKernel kernel;
    kernel.Hooks().unregisterMemoryFiles = &cFileMan_MemData::UnregisterAll;
  }
  EXPECT_FALSE(cFileMan_MemData::Find("left/over.xml"));
}

}  // namespace
