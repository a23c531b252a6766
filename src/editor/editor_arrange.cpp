// What the editor's tools and messages do to the selection and the
// arrangement: selecting objects and polygons, pivots, the library choice,
// new, parked and copied objects, polygon layers, link groups, removing
// polygons, and redrawing the edited textures and the panels.
#include <algorithm>
#include <climits>

#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/editor_print.h"
#include "editor/internal/panels.h"

namespace zqv {

namespace {

// A polygon's rectangle on the playfield: x0, x1, z0, z1.
struct sPolyRect {
  float x0, x1, z0, z1;
  bool contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool overlaps(const sPolyRect& o) const { return x0 <= o.x1 && o.x0 <= x1 && z0 <= o.z1 && o.z0 <= z1; }
};

sPolyRect WorldRect(const sPolyEntry& poly) {
  return {poly.position.x + poly.bounds[0], poly.position.x + poly.bounds[3], poly.position.z + poly.bounds[2],
          poly.position.z + poly.bounds[5]};
}

// The centre of the box around the points.
template <class Range, class PointOf>
VECTOR3 BoxCentre(const Range& range, PointOf&& pointOf) {
  bool any = false;
  VECTOR3 low{0, 0, 0}, high{0, 0, 0};
  for (const auto& item : range) {
    const VECTOR3 p = pointOf(item);
    if (!any) {
      low = high = p;
      any = true;
      continue;
    }
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
}

}  // namespace

// ---- objects ------------------------------------------------------------------------

void cEditor::rectSelectPlaced(const VECTOR3& a, const VECTOR3& b, bool toggle) {
  const sPolyRect rect{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
  for (sPlacedObject& object : placed) {
    if (rect.contains(object.position.x, object.position.z)) selectPlaced(&object, toggle);
  }
}

void cEditor::clearSelection() {
  panelChoice = 0;
  meshOverride = nullptr;
  currentGroup = rememberedGroup = nullptr;
  currentEntry = rememberedEntry = nullptr;
  selection.clear();
  selectedObject = nullptr;
}

void cEditor::updateSelectionPivot() {
  std::vector<const sPlacedObject*> objects;
  for (const sPlacedObject* object : selection) {
    if (object != nullptr) objects.push_back(object);
  }
  pivot = BoxCentre(objects, [](const sPlacedObject* object) { return object->position; });
}

bool cEditor::isOffTable(const sPlacedObject& object) const {
  const float x = object.position.x;
  const float z = object.position.z;
  return !(-tableHalfExtents.x < x && x < tableHalfExtents.x && -tableHalfExtents.z < z && z < tableHalfExtents.z);
}

void cEditor::selectLibraryOf(const sPlacedObject& object) {
  sLibraryGroup* group = groupOfPlaced(object);
  currentGroup = rememberedGroup = group;
  sLibraryEntry* entry = nullptr;
  if (group != nullptr) {
    if (group->hasEntryFor(object.placeID)) {
      entry = &group->getEntry(object.placeID);
    } else if (!group->bases.empty()) {
      entry = &group->bases.front();
    }
  }
  currentEntry = rememberedEntry = entry;
  panelChoice = 0;
}

void cEditor::restoreLibrarySelection() {
  if (rememberedGroup == nullptr || rememberedEntry == nullptr) return;
  currentGroup = rememberedGroup;
  currentEntry = rememberedEntry;
}

void cEditor::addPlaced(bool resolveEntry) {
  sPlacedObject object;
  object.placeID = NewPlaceId();
  object.groupID = currentGroupName();
  object.position = {kParkedX, 0, 0};
  object.colorBGRD = 0xFFFFFFFFu;
  object.colorBorder = 0xFF000000u;
  placed.push_back(object);
  selectedObject = &placed.back();
  if (!resolveEntry || currentGroup == nullptr) return;
  if (currentGroup->hasEntryFor(selectedObject->placeID)) {
    currentEntry = &currentGroup->getEntry(selectedObject->placeID);
  } else if (!currentGroup->bases.empty()) {
    currentEntry = &currentGroup->bases.front();
  }
  panelChoice = 0;
}

void cEditor::newPlacedFromEntry(bool resolveEntry) {
  if (currentGroupName().empty() || rememberedGroup->library) return;
  sPlacedObject* previous = selectedObject != nullptr && !selectedObject->isParked() ? selectedObject : nullptr;
  if (selectedObject == nullptr || !selectedObject->isParked()) addPlaced(resolveEntry);
  sPlacedObject* current = selectedObject;
  current->position = {0, 0, 0};
  selection.clear();
  selection.push_back(current);
  updateSelectionPivot();
  if (previous != nullptr) {
    copyOptions(previous->placeID, current->placeID);
    auto found = editedTx.find(previous->placeID);
    if (found != editedTx.end()) {
      const qvector<sPolyEntry> copy = found->second;
      editedTx[current->placeID] = copy;
    }
  }
  if (needsEditedTexture(currentEntry)) {
    playfieldTarget(current->placeID);
    openEditedTexture();
    rebuildPolyTexture(false);
  }
}

void cEditor::removeUnplaced() {
  cEditorPanels::erasePlacedIf(*this, [](const sPlacedObject& object) { return object.isParked(); });
}

void cEditor::purgeUnusedPlaceIds() {
  const auto placedHas = [this](const std::string& id) {
    return std::any_of(placed.begin(), placed.end(), [&](const sPlacedObject& o) { return o.placeID == id; });
  };
  for (auto& [name, group] : groups) {
    for (bool erased = true; erased;) {
      erased = false;
      for (auto it = group.options.begin(); it != group.options.end(); ++it) {
        if (placedHas(it->first)) continue;
        group.options.erase(it);
        EditorPrint("delete unused placeID\n");
        erased = true;
        break;
      }
    }
  }
}

void cEditor::duplicateSelected() {
  const std::vector<sPlacedObject*> sources(selection.begin(), selection.end());
  std::vector<sPlacedObject*> copies;
  for (sPlacedObject* source : sources) {
    if (source == nullptr) continue;
    sPlacedObject copy;
    copy.placeID = NewPlaceId();
    copy.groupID = source->groupID;
    copy.position = source->position;
    copy.rotationy = source->rotationy;
    copy.mirroredX = source->mirroredX;
    copy.mirroredZ = source->mirroredZ;
    copy.colorBGRD = source->colorBGRD;
    copy.colorBorder = source->colorBorder;
    placed.push_back(copy);
    sPlacedObject* added = &placed.back();
    copyOptions(source->placeID, added->placeID);
    auto found = editedTx.find(source->placeID);
    if (found != editedTx.end()) {
      const qvector<sPolyEntry> list = found->second;
      editedTx[added->placeID] = list;
    }
    copies.push_back(added);
  }
  selection.assign(copies.begin(), copies.end());
  createPlayfieldTargets();
  rebuildAllPolyTextures();
}

// ---- polygons ------------------------------------------------------------------------

void cEditor::selectPoly(int32_t polyID, bool clear, bool toggle) {
  if (clear) selectedPolys.clear();
  if (polyID == kNoPoly || currentPolys == nullptr) return;
  const int32_t index = indexOfPoly(polyID);
  if (index == kNoPoly) return;
  const sPolyEntry& poly = (*currentPolys)[index];
  if (poly.isArtwork == 4) return;
  auto found = std::find(selectedPolys.begin(), selectedPolys.end(), polyID);
  if (found != selectedPolys.end()) {
    if (!toggle) return;
    *found = selectedPolys.back();
    selectedPolys.pop_back();
    updateCurrentPoly();
    return;
  }
  if (poly.linkGroup == 0) {
    selectedPolys.push_back(polyID);
    return;
  }
  const int32_t group = poly.linkGroup;
  for (const sPolyEntry& member : *currentPolys) {
    if (member.linkGroup == group) selectedPolys.push_back(member.polyID);
  }
}

void cEditor::rectSelectPolys(const VECTOR3& a, const VECTOR3& b, bool toggle) {
  if (currentPolys == nullptr) return;
  const sPolyRect rect{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
  // The ids first: selecting does not change the list, but reads it.
  std::vector<int32_t> hits;
  for (const sPolyEntry& poly : *currentPolys) {
    const sPolyRect own = WorldRect(poly);
    const bool hit = rect.contains(poly.position.x, poly.position.z) || rect.contains(own.x0, own.z0) ||
                     rect.contains(own.x0, own.z1) || rect.contains(own.x1, own.z0) || rect.contains(own.x1, own.z1) ||
                     own.contains(rect.x0, rect.z0) || own.contains(rect.x0, rect.z1) ||
                     own.contains(rect.x1, rect.z0) || own.contains(rect.x1, rect.z1);
    if (hit) hits.push_back(poly.polyID);
  }
  for (int32_t id : hits) selectPoly(id, false, toggle);
}

void cEditor::sortPolySelection() {
  std::vector<std::pair<int32_t, int32_t>> keyed;  // layer, id
  for (int32_t id : selectedPolys) {
    const int32_t index = indexOfPoly(id);
    keyed.emplace_back(index != kNoPoly ? currentPolys->at(static_cast<size_t>(index)).layer : 0, id);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) selectedPolys.at(i) = keyed[i].second;
}

void cEditor::updatePolyPivot() {
  if (currentPolys == nullptr) return;
  std::vector<VECTOR3> points;
  for (int32_t id : selectedPolys) points.push_back((*currentPolys)[indexOfPoly(id)].position);
  pivot = BoxCentre(points, [](const VECTOR3& p) { return p; });
}

void cEditor::setCurrentPoly(int32_t polyID) {
  selectedPoly = polyID;
  const int32_t index = indexOfPoly(polyID);
  if (index != kNoPoly) currentLayer = currentPolys->at(static_cast<size_t>(index)).layer;
}

void cEditor::updateCurrentPoly() {
  if (!selectedPolys.empty()) {
    setCurrentPoly(selectedPolys.front());
  } else {
    selectedPoly = kNoPoly;
  }
}

void cEditor::duplicateSelectedPolys() {
  std::vector<int32_t> newIds;
  std::vector<int32_t> done;
  int32_t last = 0;
  const std::vector<int32_t> sources(selectedPolys.begin(), selectedPolys.end());
  for (int32_t id : sources) {
    const int32_t copy = duplicatePoly(id, newIds, done);
    if (copy != kNoPoly) last = copy;
  }
  selectedPolys.assign(newIds.begin(), newIds.end());
  setCurrentPoly(last);
}

namespace {

// The ids of the overlapping polygons (not gradients) on one side of the
// polygon's layer, nearest first.
std::vector<int32_t> Neighbours(const qvector<sPolyEntry>& polys, const sPolyEntry& poly, bool below) {
  const sPolyRect own = WorldRect(poly);
  std::vector<std::pair<int32_t, int32_t>> found;  // layer, id
  for (const sPolyEntry& other : polys) {
    if (other.isArtwork == 4 || !WorldRect(other).overlaps(own)) continue;
    if (below ? other.layer < poly.layer : other.layer > poly.layer) found.emplace_back(other.layer, other.polyID);
  }
  std::stable_sort(found.begin(), found.end(),
                   [below](const auto& a, const auto& b) { return below ? a.first > b.first : a.first < b.first; });
  std::vector<int32_t> ids;
  for (const auto& [layer, id] : found) ids.push_back(id);
  return ids;
}

}  // namespace

void cEditor::lowerPolyLayer(sPolyEntry& poly) {
  if (currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  const std::vector<int32_t> below = Neighbours(polys, poly, true);
  if (!below.empty()) {
    sPolyEntry& nearest = polys[indexOfPoly(below.front())];
    for (sPolyEntry& other : polys) {
      if (other.layer > poly.layer) --other.layer;
    }
    poly.layer = -100;
    // The nearest one's layer is read anew at each step.
    for (sPolyEntry& other : polys) {
      if (other.layer >= nearest.layer) ++other.layer;
    }
    poly.layer = nearest.layer - 1;
  }
  const int32_t current = indexOfPoly(selectedPoly);
  if (current != kNoPoly) currentLayer = polys[current].layer;
}

void cEditor::raisePolyLayer(sPolyEntry& poly) {
  if (currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  const std::vector<int32_t> above = Neighbours(polys, poly, false);
  if (!above.empty()) {
    sPolyEntry& nearest = polys[indexOfPoly(above.front())];
    for (sPolyEntry& other : polys) {
      if (other.layer > poly.layer) --other.layer;
    }
    poly.layer = -100;
    const int32_t threshold = nearest.layer;
    for (sPolyEntry& other : polys) {
      if (other.layer > threshold) ++other.layer;
    }
    poly.layer = nearest.layer + 1;
  }
  const int32_t current = indexOfPoly(selectedPoly);
  if (current != kNoPoly) currentLayer = polys[current].layer;
}

void cEditor::weldSelectedPolys() {
  if (currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  int32_t highest = 1;
  for (const sPolyEntry& poly : polys) highest = std::max(highest, poly.linkGroup);
  const int32_t next = highest + 1;
  std::vector<int32_t> chosen;  // indices
  int32_t linked = 0;
  int32_t unlinked = 0;
  int32_t lastGroup = 0;
  for (int32_t id : selectedPolys) {
    const int32_t index = indexOfPoly(id);
    if (index == kNoPoly) continue;
    const sPolyEntry& poly = polys[index];
    if ((poly.isArtwork != 0 && poly.isArtwork != 5) || poly.position.x == kParkedX) continue;
    chosen.push_back(index);
    if (poly.linkGroup != 0) {
      ++linked;
      lastGroup = poly.linkGroup;
    } else {
      ++unlinked;
    }
  }
  for (int32_t index : chosen) {
    sPolyEntry& poly = polys[index];
    if (linked == 0) {
      poly.linkGroup = next;
    } else if (unlinked == 0) {
      const int32_t group = poly.linkGroup;
      if (group == 0) continue;
      for (sPolyEntry& member : polys) {
        if (member.linkGroup == group) member.linkGroup = 0;
      }
    } else if (poly.linkGroup == 0) {
      poly.linkGroup = lastGroup;
    }
  }
}

// ---- edited textures and panels -------------------------------------------------------

void cEditor::rebuildPolyTexture(bool gradientsOnly) {
  std::string placeId;
  for (auto& [id, list] : editedTx) {
    if (&list == currentPolys) placeId = id;
  }
  drawEditedTexture(placeId.c_str(), gradientsOnly);
}

void cEditor::rebuildAllPolyTextures() {
  qvector<sPolyEntry>* active = currentPolys;
  for (auto& [id, list] : editedTx) {
    currentPolys = &list;
    drawEditedTexture(id.c_str(), false);
  }
  currentPolys = active;
}

void cEditor::refreshPanels() {
  clearGridDialog();
  selectedPolyItem = 0;
  currentSelectionItem = 0;
  releaseNumberedTargets();
  buildPanelItems();
}

// ---- removing polygons ---------------------------------------------------------------

void cEditor::deletePolygon(int32_t polyID) {
  if (currentPolys == nullptr) return;
  auto selected = std::find(selectedPolys.begin(), selectedPolys.end(), polyID);
  if (selected != selectedPolys.end()) {
    *selected = selectedPolys.back();
    selectedPolys.pop_back();
  }
  const int32_t index = indexOfPoly(polyID);
  if (index == kNoPoly) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  polys[index] = polys.back();
  polys.pop_back();
}

int32_t cEditor::removeMarked(const std::vector<int32_t>& marked) {
  for (int32_t id : marked) deletePolygon(id);
  if (indexOfPoly(selectedPoly) == kNoPoly) {
    selectedPoly = kNoPoly;
    if (currentPolys != nullptr && !currentPolys->empty()) setCurrentPoly(currentPolys->back().polyID);
  }
  refreshPanels();
  return 1;
}

int32_t cEditor::deleteSelectedPolygons() {
  const std::vector<int32_t> chosen(selectedPolys.begin(), selectedPolys.end());
  std::vector<int32_t> marked;
  for (int32_t id : chosen) {
    const int32_t index = indexOfPoly(id);
    if (index == kNoPoly) continue;
    currentPolys->at(static_cast<size_t>(index)).position.x = kUnplacedPolyX;
    marked.push_back(id);
  }
  return removeMarked(marked);
}

int32_t cEditor::dropPolygonsOutside() {
  const std::vector<int32_t> chosen(selectedPolys.begin(), selectedPolys.end());
  std::vector<int32_t> marked;
  for (int32_t id : chosen) {
    const int32_t index = id == kNoPoly ? kNoPoly : indexOfPoly(id);
    if (index == kNoPoly) continue;
    sPolyEntry& poly = currentPolys->at(static_cast<size_t>(index));
    const float w = tableHalfExtents.x;
    const float d = tableHalfExtents.z;
    const bool inside = -w < poly.position.x && poly.position.x < w && -d < poly.position.z && poly.position.z < d;
    if (inside) continue;
    poly.position.x = kUnplacedPolyX;
    marked.push_back(id);
  }
  return removeMarked(marked);
}

}  // namespace zqv
