// The current mode's level files: the mode's level folder (modeSettings())
// + name, read whole as files/level_files.h reads a path.
#pragma once

#include <string>

namespace zqv {

// The mode's level folder + name.
void readModeLevelFile(const std::string& name, std::string& text);

}  // namespace zqv
