#include "fs/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

using namespace zqv;

namespace {

TEST(MD5, RfcTestSuite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(MD5String(text), digest) << '"' << text << '"';
}

TEST(MD5, PiecesGiveTheSameDigestAndDigestNeedsFinalize) {
  std::string text(1000, '\0');
  std::mt19937 random(7);
  for (char& c : text) c = static_cast<char>(random());
  cMD5 pieces;
  EXPECT_EQ(pieces.HexDigest(), "");
  size_t at = 0;
  for (size_t step : {1u, 63u, 64u, 65u, 7u, 300u}) {
    pieces.Update(text.data() + at, step);
    at += step;
  }
  pieces.Update(text.data() + at, text.size() - at);
  pieces.Finalize();
  std::string once = pieces.HexDigest();
  pieces.Finalize();  // a second call changes nothing
  EXPECT_EQ(pieces.HexDigest(), once);
  EXPECT_EQ(once, MD5String(text));
  std::ostringstream out;
  out << pieces;
  EXPECT_EQ(out.str(), once);
}

// Random buffers against the system's md5sum.
TEST(MD5, MatchesMd5sum) {
  std::mt19937 random(11);
  for (size_t size : {0u, 55u, 56u, 64u, 119u, 4097u}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    char path[] = "/tmp/md5testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::string command = std::string("md5sum ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), pipe), nullptr);
    pclose(pipe);
    std::remove(path);
    EXPECT_EQ(MD5String(data), std::string(line, 32)) << "size " << size;
  }
}

}  // namespace
