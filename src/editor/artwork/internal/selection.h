// The artwork editor's polygon operations on the current group: finding
// and selecting (by id, by box, by the gamepad's direction), removal, the
// one-step layer moves, link groups, welding and duplication. They work on
// the editor's groups and selection.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cEditor2;

class cArtworkSelection {
 public:
  // Index of the first polygon with the id, or kNoPoly.
  static int32_t findPoly(const cEditor2& ed, int32_t polyID);
  // The polygon becomes the current one (its layer the current layer).
  static void setActivePolygon(cEditor2& ed, int32_t polyID);
  // The group of that number becomes current when it exists.
  static void setCurrentLayer(cEditor2& ed, int32_t n);
  // Adds the polygon (its whole link group) to the selection; with toggle
  // a selected one leaves it. Rainbows are never selected.
  static void selectPoly(cEditor2& ed, int32_t polyID, bool clearFirst, bool toggle);
  static void updateCurrentPoly(cEditor2& ed);
  static void selectLastPoly(cEditor2& ed);
  // The highest layer of the group, at least 1.
  static int32_t maxPolyLayer(const cEditor2& ed);
  static void rectSelectPolys(cEditor2& ed, float x0, float z0, float x1, float z1, bool toggle);
  static void deleteSelectedPolys(cEditor2& ed);
  // Selected polygons not strictly on the table are parked; every parked
  // one or one off the table (bounds included) goes.
  static void removeOffTable(cEditor2& ed);
  static void markLinkGroups(cEditor2& ed);
  // One step down or up past the nearest overlapping polygon.
  static void lowerPolyLayer(cEditor2& ed, int32_t polyID);
  static void raisePolyLayer(cEditor2& ed, int32_t polyID);
  // The layer of the first polygon with the id.
  static int32_t layerOf(cEditor2& ed, int32_t polyID);
  // The gamepad's step: the nearest polygon ahead in the stick's direction
  // becomes the active one.
  static void selectInDirection(cEditor2& ed, const VECTOR3& stick, const VECTOR3& right, const VECTOR3& forward);
  // The selected shapes become one link group; a selection of linked ones
  // only dissolves their groups; unlinked ones join the last group met.
  static void weldSelection(cEditor2& ed);
  static void duplicatePoly(cEditor2& ed, int32_t polyID, std::vector<int32_t>& added,
                            std::set<int32_t>& handledGroups);
  static void duplicateSelectedPolys(cEditor2& ed);
  // The pivot: the middle of the selected polygons' positions.
  static void updatePolyPivot(cEditor2& ed);

 private:
  // Parked polygons (and with outsideToo those off the table) leave the
  // group, the last taking each one's place.
  static void sweepParked(cEditor2& ed, bool outsideToo);
  // A current polygon that went: the last one instead, the panel again.
  static void fixSelection(cEditor2& ed);
  static void shiftPolyLayer(cEditor2& ed, int32_t polyID, bool raise);
};

}  // namespace zqv
