// The artwork editor's grid cell: the item of the cell applied in the
// current edit mode (a reference chosen, a new polygon of the item, the one
// rainbow replaced, the palette's colour given).
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cEditor2;

class cArtworkGridItem {
 public:
  // Applies the grid cell's item in the current edit mode.
  static void onPanelItem(cEditor2& ed, const std::string& control);

 private:
  // onPanelItem's steps: a new polygon of the item, the one rainbow
  // replaced, the palette's colour n where the mode takes it.
  static void addItemPoly(cEditor2& ed, int32_t name);
  static void replaceRainbow(cEditor2& ed, int32_t name);
  static void applyPaletteItem(cEditor2& ed, int32_t n);
};

}  // namespace zqv
