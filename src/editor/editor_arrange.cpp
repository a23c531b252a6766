// What the editor's tools and messages do to the selection and the
// arrangement: selecting objects and polygons, pivots, the library choice,
// new, parked and copied objects, polygon layers, link groups, removing
// polygons, and redrawing the edited textures and the panels.
#include <algorithm>
#include <climits>

#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/editor_print.h"
#include "editor/internal/arrange.h"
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

void cEditorArrange::rectSelectPlaced(const VECTOR3& a, const VECTOR3& b, bool toggle) {
  const sPolyRect rect{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
  for (sPlacedObject& object : s_.placed) {
    if (rect.contains(object.position.x, object.position.z)) s_.selectPlaced(&object, toggle);
  }
}

void cEditorArrange::clearSelection() {
  s_.panelChoice = 0;
  s_.meshOverride = nullptr;
  s_.currentGroup = s_.rememberedGroup = nullptr;
  s_.currentEntry = s_.rememberedEntry = nullptr;
  s_.selection.clear();
  s_.selectedObject = nullptr;
}

void cEditorArrange::updateSelectionPivot() {
  std::vector<const sPlacedObject*> objects;
  for (const sPlacedObject* object : s_.selection) {
    if (object != nullptr) objects.push_back(object);
  }
  s_.pivot = BoxCentre(objects, [](const sPlacedObject* object) { return object->position; });
}

bool cEditorArrange::isOffTable(const sPlacedObject& object) const {
  const float x = object.position.x;
  const float z = object.position.z;
  return !(-tableHalfExtents.x < x && x < tableHalfExtents.x && -tableHalfExtents.z < z && z < tableHalfExtents.z);
}

void cEditorArrange::selectLibraryOf(const sPlacedObject& object) {
  sLibraryGroup* group = s_.groupOfPlaced(object);
  s_.currentGroup = s_.rememberedGroup = group;
  sLibraryEntry* entry = nullptr;
  if (group != nullptr) {
    if (group->hasEntryFor(object.placeID)) {
      entry = &group->getEntry(object.placeID);
    } else if (!group->bases.empty()) {
      entry = &group->bases.front();
    }
  }
  s_.currentEntry = s_.rememberedEntry = entry;
  s_.panelChoice = 0;
}

void cEditorArrange::restoreLibrarySelection() {
  if (s_.rememberedGroup == nullptr || s_.rememberedEntry == nullptr) return;
  s_.currentGroup = s_.rememberedGroup;
  s_.currentEntry = s_.rememberedEntry;
}

void cEditorArrange::addPlaced(bool resolveEntry) {
  sPlacedObject object;
  object.placeID = NewPlaceId();
  object.groupID = s_.currentGroupName();
  object.position = {kParkedX, 0, 0};
  object.colorBGRD = 0xFFFFFFFFu;
  object.colorBorder = 0xFF000000u;
  s_.placed.push_back(object);
  s_.selectedObject = &s_.placed.back();
  if (!resolveEntry || s_.currentGroup == nullptr) return;
  if (s_.currentGroup->hasEntryFor(s_.selectedObject->placeID)) {
    s_.currentEntry = &s_.currentGroup->getEntry(s_.selectedObject->placeID);
  } else if (!s_.currentGroup->bases.empty()) {
    s_.currentEntry = &s_.currentGroup->bases.front();
  }
  s_.panelChoice = 0;
}

void cEditorArrange::newPlacedFromEntry(bool resolveEntry) {
  if (s_.currentGroupName().empty() || s_.rememberedGroup->library) return;
  sPlacedObject* previous =
      s_.selectedObject != nullptr && !s_.selectedObject->isParked() ? s_.selectedObject : nullptr;
  if (s_.selectedObject == nullptr || !s_.selectedObject->isParked()) addPlaced(resolveEntry);
  sPlacedObject* current = s_.selectedObject;
  current->position = {0, 0, 0};
  s_.selection.clear();
  s_.selection.push_back(current);
  updateSelectionPivot();
  if (previous != nullptr) {
    s_.copyOptions(previous->placeID, current->placeID);
    auto found = s_.editedTx.find(previous->placeID);
    if (found != s_.editedTx.end()) {
      const qvector<sPolyEntry> copy = found->second;
      s_.editedTx[current->placeID] = copy;
    }
  }
  if (s_.needsEditedTexture(s_.currentEntry)) {
    s_.playfieldTarget(current->placeID);
    s_.openEditedTexture();
    rebuildPolyTexture(false);
  }
}

void cEditorArrange::removeUnplaced() {
  cEditorPanels::erasePlacedIf(s_, [](const sPlacedObject& object) { return object.isParked(); });
}

void cEditorArrange::purgeUnusedPlaceIds() {
  const auto placedHas = [this](const std::string& id) {
    return std::any_of(s_.placed.begin(), s_.placed.end(), [&](const sPlacedObject& o) { return o.placeID == id; });
  };
  for (auto& [name, group] : s_.groups) {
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

void cEditorArrange::duplicateSelected() {
  const std::vector<sPlacedObject*> sources(s_.selection.begin(), s_.selection.end());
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
    s_.placed.push_back(copy);
    sPlacedObject* added = &s_.placed.back();
    s_.copyOptions(source->placeID, added->placeID);
    auto found = s_.editedTx.find(source->placeID);
    if (found != s_.editedTx.end()) {
      const qvector<sPolyEntry> list = found->second;
      s_.editedTx[added->placeID] = list;
    }
    copies.push_back(added);
  }
  s_.selection.assign(copies.begin(), copies.end());
  s_.createPlayfieldTargets();
  rebuildAllPolyTextures();
}

// ---- polygons ------------------------------------------------------------------------

int32_t cEditorArrange::duplicatePoly(int32_t polyID, std::vector<int32_t>& newIds, std::vector<int32_t>& doneGroups) {
  if (s_.currentPolys == nullptr) return kNoPoly;
  qvector<sPolyEntry>& polys = *s_.currentPolys;
  const int32_t index = indexOfPoly(polyID);
  if (index == kNoPoly) return kNoPoly;
  const sPolyEntry source = polys[index];
  const int32_t group = source.linkGroup;
  if (std::find(doneGroups.begin(), doneGroups.end(), group) != doneGroups.end()) return kNoPoly;

  std::vector<sPolyEntry> partners;
  if (group != 0) {
    for (const sPolyEntry& other : polys) {
      if (other.polyID != polyID && other.linkGroup == group) partners.push_back(other);
    }
  }

  sPolyEntry copy = source;
  copy.layer = maxPolyLayer() + 1;
  copy.polyID = NewPolyId();
  newIds.push_back(copy.polyID);
  const int32_t result = copy.polyID;
  if (group == 0) {
    polys.push_back(copy);
    return result;
  }
  doneGroups.push_back(group);
  int32_t highestGroup = 1;
  for (const sPolyEntry& other : polys) highestGroup = std::max(highestGroup, other.linkGroup);
  const int32_t newGroup = highestGroup + 1;
  copy.linkGroup = newGroup;
  polys.push_back(copy);
  for (sPolyEntry partner : partners) {
    partner.layer = maxPolyLayer() + 1;
    partner.linkGroup = newGroup;
    partner.polyID = NewPolyId();
    newIds.push_back(partner.polyID);
    polys.push_back(partner);
  }
  return result;
}

int32_t cEditorArrange::maxPolyLayer() const {
  int32_t highest = 1;
  if (s_.currentPolys != nullptr) {
    for (const sPolyEntry& poly : *s_.currentPolys) highest = std::max(highest, poly.layer);
  }
  return highest;
}

int32_t cEditorArrange::selectLastPoly() {
  s_.selectedPoly = kNoPoly;
  if (s_.currentPolys == nullptr || s_.currentPolys->empty()) return 0;
  const sPolyEntry& last = s_.currentPolys->back();
  s_.selectedPoly = last.polyID;
  s_.currentLayer = last.layer;
  return last.layer;
}

int32_t cEditorArrange::indexOfPoly(int32_t polyID) const {
  if (s_.currentPolys == nullptr) return kNoPoly;
  for (size_t i = 0; i < s_.currentPolys->size(); ++i) {
    if (s_.currentPolys->at(i).polyID == polyID) return static_cast<int32_t>(i);
  }
  return kNoPoly;
}

void cEditorArrange::selectPoly(int32_t polyID, bool clear, bool toggle) {
  if (clear) s_.selectedPolys.clear();
  if (polyID == kNoPoly || s_.currentPolys == nullptr) return;
  const int32_t index = indexOfPoly(polyID);
  if (index == kNoPoly) return;
  const sPolyEntry& poly = (*s_.currentPolys)[index];
  if (poly.isArtwork == 4) return;
  auto found = std::find(s_.selectedPolys.begin(), s_.selectedPolys.end(), polyID);
  if (found != s_.selectedPolys.end()) {
    if (!toggle) return;
    *found = s_.selectedPolys.back();
    s_.selectedPolys.pop_back();
    updateCurrentPoly();
    return;
  }
  if (poly.linkGroup == 0) {
    s_.selectedPolys.push_back(polyID);
    return;
  }
  const int32_t group = poly.linkGroup;
  for (const sPolyEntry& member : *s_.currentPolys) {
    if (member.linkGroup == group) s_.selectedPolys.push_back(member.polyID);
  }
}

void cEditorArrange::rectSelectPolys(const VECTOR3& a, const VECTOR3& b, bool toggle) {
  if (s_.currentPolys == nullptr) return;
  const sPolyRect rect{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
  // The ids first: selecting does not change the list, but reads it.
  std::vector<int32_t> hits;
  for (const sPolyEntry& poly : *s_.currentPolys) {
    const sPolyRect own = WorldRect(poly);
    const bool hit = rect.contains(poly.position.x, poly.position.z) || rect.contains(own.x0, own.z0) ||
                     rect.contains(own.x0, own.z1) || rect.contains(own.x1, own.z0) || rect.contains(own.x1, own.z1) ||
                     own.contains(rect.x0, rect.z0) || own.contains(rect.x0, rect.z1) ||
                     own.contains(rect.x1, rect.z0) || own.contains(rect.x1, rect.z1);
    if (hit) hits.push_back(poly.polyID);
  }
  for (int32_t id : hits) selectPoly(id, false, toggle);
}

void cEditorArrange::sortPolySelection() {
  std::vector<std::pair<int32_t, int32_t>> keyed;  // layer, id
  for (int32_t id : s_.selectedPolys) {
    const int32_t index = indexOfPoly(id);
    keyed.emplace_back(index != kNoPoly ? s_.currentPolys->at(static_cast<size_t>(index)).layer : 0, id);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) s_.selectedPolys.at(i) = keyed[i].second;
}

void cEditorArrange::updatePolyPivot() {
  if (s_.currentPolys == nullptr) return;
  std::vector<VECTOR3> points;
  for (int32_t id : s_.selectedPolys) points.push_back((*s_.currentPolys)[indexOfPoly(id)].position);
  s_.pivot = BoxCentre(points, [](const VECTOR3& p) { return p; });
}

void cEditorArrange::setCurrentPoly(int32_t polyID) {
  s_.selectedPoly = polyID;
  const int32_t index = indexOfPoly(polyID);
  if (index != kNoPoly) s_.currentLayer = s_.currentPolys->at(static_cast<size_t>(index)).layer;
}

void cEditorArrange::updateCurrentPoly() {
  if (!s_.selectedPolys.empty()) {
    setCurrentPoly(s_.selectedPolys.front());
  } else {
    s_.selectedPoly = kNoPoly;
  }
}

void cEditorArrange::duplicateSelectedPolys() {
  std::vector<int32_t> newIds;
  std::vector<int32_t> done;
  int32_t last = 0;
  const std::vector<int32_t> sources(s_.selectedPolys.begin(), s_.selectedPolys.end());
  for (int32_t id : sources) {
    const int32_t copy = duplicatePoly(id, newIds, done);
    if (copy != kNoPoly) last = copy;
  }
  s_.selectedPolys.assign(newIds.begin(), newIds.end());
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

void cEditorArrange::lowerPolyLayer(sPolyEntry& poly) {
  if (s_.currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *s_.currentPolys;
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
  const int32_t current = indexOfPoly(s_.selectedPoly);
  if (current != kNoPoly) s_.currentLayer = polys[current].layer;
}

void cEditorArrange::raisePolyLayer(sPolyEntry& poly) {
  if (s_.currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *s_.currentPolys;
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
  const int32_t current = indexOfPoly(s_.selectedPoly);
  if (current != kNoPoly) s_.currentLayer = polys[current].layer;
}

void cEditorArrange::weldSelectedPolys() {
  if (s_.currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *s_.currentPolys;
  int32_t highest = 1;
  for (const sPolyEntry& poly : polys) highest = std::max(highest, poly.linkGroup);
  const int32_t next = highest + 1;
  std::vector<int32_t> chosen;  // indices
  int32_t linked = 0;
  int32_t unlinked = 0;
  int32_t lastGroup = 0;
  for (int32_t id : s_.selectedPolys) {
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

void cEditorArrange::rebuildPolyTexture(bool gradientsOnly) {
  std::string placeId;
  for (auto& [id, list] : s_.editedTx) {
    if (&list == s_.currentPolys) placeId = id;
  }
  s_.drawEditedTexture(placeId.c_str(), gradientsOnly);
}

void cEditorArrange::rebuildAllPolyTextures() {
  qvector<sPolyEntry>* active = s_.currentPolys;
  for (auto& [id, list] : s_.editedTx) {
    s_.currentPolys = &list;
    s_.drawEditedTexture(id.c_str(), false);
  }
  s_.currentPolys = active;
}

void cEditorArrange::refreshPanels() {
  s_.clearGridDialog();
  s_.selectedPolyItem = 0;
  s_.currentSelectionItem = 0;
  s_.releaseNumberedTargets();
  s_.buildPanelItems();
}

// ---- removing polygons ---------------------------------------------------------------

void cEditorArrange::deletePolygon(int32_t polyID) {
  if (s_.currentPolys == nullptr) return;
  auto selected = std::find(s_.selectedPolys.begin(), s_.selectedPolys.end(), polyID);
  if (selected != s_.selectedPolys.end()) {
    *selected = s_.selectedPolys.back();
    s_.selectedPolys.pop_back();
  }
  const int32_t index = indexOfPoly(polyID);
  if (index == kNoPoly) return;
  qvector<sPolyEntry>& polys = *s_.currentPolys;
  polys[index] = polys.back();
  polys.pop_back();
}

int32_t cEditorArrange::removeMarked(const std::vector<int32_t>& marked) {
  for (int32_t id : marked) deletePolygon(id);
  if (indexOfPoly(s_.selectedPoly) == kNoPoly) {
    s_.selectedPoly = kNoPoly;
    if (s_.currentPolys != nullptr && !s_.currentPolys->empty()) setCurrentPoly(s_.currentPolys->back().polyID);
  }
  refreshPanels();
  return 1;
}

int32_t cEditorArrange::deleteSelectedPolygons() {
  const std::vector<int32_t> chosen(s_.selectedPolys.begin(), s_.selectedPolys.end());
  std::vector<int32_t> marked;
  for (int32_t id : chosen) {
    const int32_t index = indexOfPoly(id);
    if (index == kNoPoly) continue;
    s_.currentPolys->at(static_cast<size_t>(index)).position.x = kUnplacedPolyX;
    marked.push_back(id);
  }
  return removeMarked(marked);
}

int32_t cEditorArrange::dropPolygonsOutside() {
  const std::vector<int32_t> chosen(s_.selectedPolys.begin(), s_.selectedPolys.end());
  std::vector<int32_t> marked;
  for (int32_t id : chosen) {
    const int32_t index = id == kNoPoly ? kNoPoly : indexOfPoly(id);
    if (index == kNoPoly) continue;
    sPolyEntry& poly = s_.currentPolys->at(static_cast<size_t>(index));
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
