// The editor's two documents as texts, and reading them from memory (what
// the loads do after the save container).
#pragma once

#include <cstddef>
#include <string>

namespace zqv {

class cEditor;

class cEditorFiles {
 public:
  static std::string placedText(const cEditor& s);
  static std::string polyText(const cEditor& s);
  static bool readPlaced(cEditor& s, const char* text, size_t length);
  static bool readPoly(cEditor& s, const char* text, size_t length);
};

}  // namespace zqv
