// What the editor's tools and messages do to the selection and the
// arrangement: selecting objects and polygons, the pivots, the library
// choice, new, parked and copied objects, polygon copies, layers and link
// groups, removing polygons, and redrawing the edited textures and the
// panels; with the table area that tells objects on the table from the
// rest.
#pragma once

#include <cstdint>
#include <vector>

#include "math/matrix.h"

namespace zqv {

class cEditor;
struct sPlacedObject;
struct sPolyEntry;

class cEditorArrange {
 public:
  explicit cEditorArrange(cEditor& editor) : s_(editor) {}
  cEditorArrange(const cEditorArrange&) = delete;
  cEditorArrange& operator=(const cEditorArrange&) = delete;

  // --- objects ---
  void rectSelectPlaced(const VECTOR3& a, const VECTOR3& b, bool toggle);
  void clearSelection();
  void updateSelectionPivot();
  // False exactly when the object lies strictly inside the table area.
  bool isOffTable(const sPlacedObject& object) const;
  void selectLibraryOf(const sPlacedObject& object);
  void restoreLibrarySelection();
  // A new parked object of the remembered group becomes the current one.
  void addPlaced(bool resolveEntry);
  // Starts placing an object of the current entry (a parked current object
  // is reused).
  void newPlacedFromEntry(bool resolveEntry);
  // Erases the parked objects (they also leave the selection).
  void removeUnplaced();
  void purgeUnusedPlaceIds();
  void duplicateSelected();

  // --- polygons of the current list ---
  // Copies a polygon (with its link-group partners, into a new group) on
  // new top layers; the new id, or 999999.
  int32_t duplicatePoly(int32_t polyID, std::vector<int32_t>& newIds, std::vector<int32_t>& doneGroups);
  // The highest layer of currentPolys, at least 1.
  int32_t maxPolyLayer() const;
  // The last polygon becomes the selected one; its layer, or 0.
  int32_t selectLastPoly();
  // The index of the polygon in currentPolys, or 999999.
  int32_t indexOfPoly(int32_t polyID) const;
  void selectPoly(int32_t polyID, bool clear, bool toggle);
  void rectSelectPolys(const VECTOR3& a, const VECTOR3& b, bool toggle);
  // By layer, lowest first; equal layers keep their selection order.
  void sortPolySelection();
  void updatePolyPivot();
  void setCurrentPoly(int32_t polyID);
  void updateCurrentPoly();
  void duplicateSelectedPolys();
  // One step down (up) among the overlapping polygons.
  void lowerPolyLayer(sPolyEntry& poly);
  void raisePolyLayer(sPolyEntry& poly);
  // Links the selected polygons into one link group, or unlinks them.
  void weldSelectedPolys();

  // --- edited textures and panels ---
  void rebuildPolyTexture(bool gradientsOnly);
  void rebuildAllPolyTextures();
  void refreshPanels();

  // --- removing polygons ---
  void deletePolygon(int32_t polyID);
  int32_t deleteSelectedPolygons();
  int32_t dropPolygonsOutside();

 private:
  // Removes the polygons of the list marked for removal (the ids given),
  // then makes sure the current polygon exists and refreshes the panels.
  int32_t removeMarked(const std::vector<int32_t>& marked);

  cEditor& s_;
  VECTOR3 tableHalfExtents{35.0f, 0.0f, 80.0f};
};

}  // namespace zqv
