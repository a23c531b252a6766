// The artwork editor's panel step: the item grid's pending icons drawn into
// their cells, and the panel buttons enabled or greyed by what is selected,
// each button group applied only when its wanted state changed. What it
// keeps is the state last applied to each group and whether the select menu
// was open at the last update.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cEditor2;
class cObjectEntry;
struct sArtworkPanelItem;
struct sArtworkPoly;
// One grid icon being drawn.
struct sGridIcon;

class cArtworkPanels {
 public:
  // A panel button group's wanted state and the state last applied to
  // this editor's buttons (-1: never).
  struct sPanelGroupState {
    int32_t wanted = 0;
    int32_t applied = -1;
  };

  // The frame's panel housekeeping: a new frame of per-draw values, the
  // grid's pending icons, the panel buttons by what is selected, one stale
  // model released, a new frame stamp.
  cEditor2* updatePanels(cEditor2& ed, float seconds);
  // Draws at most limit pending icons of the grid; the camera's pop result
  // (0 at once without icons).
  int32_t renderGridIcons(cEditor2& ed, int32_t limit, float seconds);
  // 72 items of the current mode (and the selected polygon's), shown.
  void buildPanelItems(cEditor2& ed);
  // Prints the mode, empties the grid, drops the icon targets and builds
  // the items again.
  void resetEditTool(cEditor2& ed);
  static void closeSelectMenu();
  // "polybase" kept per "polytype" (0 .. 19): the type left saves its page,
  // the type shown gets its own back.
  void syncPolyBase(cEditor2& ed);

  // The last panel type seen; the host hands it from editor to editor.
  int32_t lastPanelType() const { return panelType; }
  void setLastPanelType(int32_t type) { panelType = type; }

 private:
  // renderGridIcons' steps: one request's icon (false when it has no model),
  // its meshes by the edit mode, one mesh drawn, the cell shown.
  bool renderGridIcon(cEditor2& ed, const sArtworkPanelItem& request, const VECTOR4& rect, int32_t& cellsShown);
  void buildGridIcon(cEditor2& ed, int32_t item, bool preview, sGridIcon& icon);
  void buildIconShape(cEditor2& ed, int32_t kind, int32_t number, int32_t linkGroup, const sArtworkPoly* poly,
                      sGridIcon& icon);
  void drawIconMesh(cEditor2& ed, const sGridIcon& icon, cObjectEntry* object, const VECTOR4& lineColour,
                    int32_t texturedWord, const VECTOR4& rect);
  void showGridCell(cEditor2& ed, const sArtworkPanelItem& request, int32_t item, int32_t slot, int32_t& cellsShown);

  // By group name.
  std::map<std::string, sPanelGroupState> panelGroups;
  // "select_menu" was shown at the last panel update.
  uint8_t selectMenuOpen = 0;
  fixarray<int32_t, 20> pagePositions;
  int32_t panelType = -1;
};

}  // namespace zqv
