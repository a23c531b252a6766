// The artwork editor's catalogues: the table list with each table's covers,
// the texture library of items and paints, and the lamp sizes of the table
// (read from the table's lamp file, written to the save folder).
#pragma once

#include <string>

namespace zqv {

class cEditor2;

class cArtworkCatalogues {
 public:
  static bool loadTableInfo(cEditor2& ed, const std::string& path);
  static void loadTextureLibrary(cEditor2& ed, const std::string& path);
  // The table's lamp file, without folder and ".xml".
  static std::string lampFileName(const cEditor2& ed);
  static bool loadLampSizes(cEditor2& ed);
  static bool saveLampSizes(cEditor2& ed);
  // Groups "0", "1", ... from the table's covers, "0" current, the
  // playfield and cover controls enabled by them, the lamp sizes read.
  static void setTable(cEditor2& ed, const std::string& id);
  // The cover of that index (decimal text), or "...".
  static std::string coverName(cEditor2& ed, const std::string& index);
};

}  // namespace zqv
