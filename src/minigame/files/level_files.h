// Whole text files read through the file layer: from the save folder ("@")
// or from a path given whole (the current mode's level folder:
// state/mode_files.h). A missing or empty file leaves the output as it was;
// the text ends at the first zero byte. Also the save container's text.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// Files larger than this are refused (logged) and read as missing.
constexpr uint32_t kMaxLevelFileBytes = 16u << 20;

// "@" + name: the save folder.
void readAtFile(const std::string& name, std::string& text);
// The name (a path) unchanged.
void readPlainFile(const std::string& name, std::string& text);

class cSaveContainer;

// The container's text; empty when no copy decoded.
std::string loadContainerText(const cSaveContainer& container);

}  // namespace zqv
