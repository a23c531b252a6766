// A file of the source tree, whole (ZQV_SOURCE_DIR comes from the test target).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zqv::testsupport {

inline std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(ZQV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zqv::testsupport
