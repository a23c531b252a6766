// The editor's two documents ("editorplaced.dat", "editorpoly.dat" in the
// save folder): saved and loaded through the save container, as texts, and
// read from memory.
#pragma once

#include <cstddef>
#include <string>

namespace zqv {

class cEditor;

class cEditorFiles {
 public:
  static constexpr const char* kPlacedFile = "editorplaced.dat";
  static constexpr const char* kPolyFile = "editorpoly.dat";

  // With encodeOnly the text is only encoded in memory: nothing is written
  // and the result is false. Otherwise true.
  static bool savePlaced(const cEditor& s, bool encodeOnly);
  static bool savePoly(const cEditor& s, bool encodeOnly);
  // False when the file gives no root element (or with readNothing, which
  // reads nothing); otherwise true.
  static bool loadPlaced(cEditor& s, bool readNothing);
  static bool loadPoly(cEditor& s, bool readNothing);
  static std::string placedText(const cEditor& s);
  static std::string polyText(const cEditor& s);
  static bool readPlaced(cEditor& s, const char* text, size_t length);
  static bool readPoly(cEditor& s, const char* text, size_t length);
};

}  // namespace zqv
