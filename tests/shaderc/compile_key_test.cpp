#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shaderc/complex_xml_shader.h"
#include "shaderc_test_support.h"

using namespace zqv;

namespace {

// The digest coreutils gives for the exact bytes of text.
std::string CoreutilsMD5(const std::string& text) {
  char pattern[] = "/tmp/zqv_shaderc_key_XXXXXX";
  int fd = mkstemp(pattern);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  close(fd);
  std::ofstream(pattern, std::ios::binary) << text;
  std::string command = std::string("md5sum ") + pattern;
  std::string digest;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[128] = {};
    if (fgets(line, sizeof(line), pipe) != nullptr) digest.assign(line, 32);
    pclose(pipe);
  }
  std::filesystem::remove(pattern);
  return digest;
}

const char* const kTwoConsts =
    "<shader><consts><int name=\"A\" min=\"0\" max=\"3\"/><int name=\"B\" min=\"0\" max=\"1\"/></consts>"
    "<vertex>x</vertex></shader>";

TEST(CompileKey, IsTheMD5OfTheKeyText) {
  shadertest::DescriptionFiles files("k/two", kTwoConsts);
  cComplexXMLShader shader("k/two");
  ASSERT_EQ(shader.consts.size(), 2u);
  shader.consts[0].value = 1;

  std::string key = shader.GetCompileKey(9, 0, 0x10004E);
  EXPECT_EQ(key, CoreutilsMD5("9, 0, 1048654, 1, A = 1B = 0"));
  EXPECT_EQ(key.size(), 32u);

  // No consts: the text ends behind the flags; negatives keep their sign.
  cComplexXMLShader plain("k/none");
  plain.flags = 0x1F;
  EXPECT_EQ(plain.GetCompileKey(7, 1, 0x1A), CoreutilsMD5("7, 1, 26, 31, "));
  EXPECT_EQ(plain.GetCompileKey(-1, 1, -2), CoreutilsMD5("-1, 1, -2, 31, "));
}

TEST(CompileKey, FollowsConstValuesAndFlags) {
  shadertest::DescriptionFiles files("k/two", kTwoConsts);
  cComplexXMLShader first("k/two");
  cComplexXMLShader second("k/two");
  EXPECT_EQ(first.GetCompileKey(7, 0, 0x10004E), second.GetCompileKey(7, 0, 0x10004E));
  second.consts[1].value = 1;
  EXPECT_NE(first.GetCompileKey(7, 0, 0x10004E), second.GetCompileKey(7, 0, 0x10004E));
  EXPECT_NE(first.GetCompileKey(7, 0, 0x10004E), first.GetCompileKey(7, 1, 0x10004E));
  EXPECT_NE(first.GetCompileKey(7, 0, 0x10004E), first.GetCompileKey(8, 0, 0x10004E));
  second.consts[1].value = 0;
  second.flags |= 0x2;
  EXPECT_NE(first.GetCompileKey(7, 0, 0x10004E), second.GetCompileKey(7, 0, 0x10004E));
}

TEST(CompileKey, ConstsOfOneNameAllTakeTheFirstValue) {
  shadertest::DescriptionFiles files("k/twice",
                                     "<shader><consts><int name=\"M\" max=\"2\"/><int name=\"N\"/>"
                                     "<int name=\"M\" max=\"9\"/></consts></shader>");
  cComplexXMLShader shader("k/twice");
  ASSERT_EQ(shader.consts.size(), 3u);
  shader.consts[0].value = 2;
  shader.consts[1].value = -4;
  shader.consts[2].value = 7;
  EXPECT_EQ(shader.GetCompileKey(2, 0, 0x10004E), CoreutilsMD5("2, 0, 1048654, 1, M = 2N = -4M = 2"));
}

}  // namespace
