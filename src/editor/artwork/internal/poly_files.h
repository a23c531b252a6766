// The artwork editor's slot file and owned-items file: the two documents
// written from the editor's groups, lamp border and owned items, and read
// back into them. The files are saved through a temporary file.
#pragma once

#include <cstddef>
#include <string>

namespace zqv {

class cEditor2;

class cArtworkPolyFiles {
 public:
  // The documents of the two files.
  static std::string polyText(const cEditor2& ed);
  static std::string ownedText(const cEditor2& ed);
  // dryRun: the text is made but not written.
  static bool savePolyFile(cEditor2& ed, bool dryRun);
  static bool saveOwnedItems(cEditor2& ed, bool dryRun);
  // skip: the groups (or items) are not read; false.
  static bool loadPolyFile(cEditor2& ed, bool skip);
  static bool loadOwnedItems(cEditor2& ed, bool skip);
  // The readers of the two documents (true when it had a root element).
  static bool readPolyText(cEditor2& ed, const char* text, size_t length);
  static bool readOwnedText(cEditor2& ed, const char* text, size_t length);
};

}  // namespace zqv
