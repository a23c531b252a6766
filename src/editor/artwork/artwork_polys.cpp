// The artwork's polygon operations on the current group: finding and
// selecting, box selection, removal, the one-step layer moves, duplication,
// the pivot, the item names and prices.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/selection.h"
#include "editor/editor_ids.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

// ---- finding and selecting ------------------------------------------------------------

int32_t cArtworkSelection::findPoly(const cEditor2& ed, int32_t polyID) {
  if (ed.currentGroup == nullptr) return kNoPoly;
  for (size_t i = 0; i < ed.currentGroup->size(); ++i) {
    if (ed.currentGroup->at(i).polyID == polyID) return static_cast<int32_t>(i);
  }
  return kNoPoly;
}

void cArtworkSelection::setActivePolygon(cEditor2& ed, int32_t polyID) {
  ed.selectedPoly = polyID;
  const int32_t index = findPoly(ed, polyID);
  if (index != kNoPoly) ed.currentLayer = (*ed.currentGroup)[index].layer;
}

void cArtworkSelection::setCurrentLayer(cEditor2& ed, int32_t n) {
  const std::string key = std::to_string(n);
  if (ed.polyGroups.count(key) != 0) ed.setCurrentGroup(key);
}

void cArtworkSelection::selectPoly(cEditor2& ed, int32_t polyID, bool clearFirst, bool toggle) {
  if (clearFirst) ed.selectedPolys.clear();
  const int32_t index = findPoly(ed, polyID);
  if (polyID == kNoPoly || index == kNoPoly) return;
  const sArtworkPoly& poly = (*ed.currentGroup)[index];
  if (poly.kind == sArtworkPoly::kRainbow) return;
  auto found = std::find(ed.selectedPolys.begin(), ed.selectedPolys.end(), polyID);
  if (found == ed.selectedPolys.end()) {
    if (poly.linkGroup != 0) {
      for (const sArtworkPoly& member : *ed.currentGroup) {
        if (member.linkGroup == poly.linkGroup) ed.selectedPolys.push_back(member.polyID);
      }
    } else {
      ed.selectedPolys.push_back(polyID);
    }
  } else if (toggle) {
    *found = ed.selectedPolys.back();
    ed.selectedPolys.pop_back();
    updateCurrentPoly(ed);
  }
}

void cArtworkSelection::updateCurrentPoly(cEditor2& ed) {
  if (ed.selectedPolys.empty()) {
    ed.selectedPoly = kNoPoly;
  } else {
    setActivePolygon(ed, ed.selectedPolys.at(0));
  }
}

void cArtworkSelection::selectLastPoly(cEditor2& ed) {
  ed.selectedPoly = kNoPoly;
  if (ed.currentGroup != nullptr && !ed.currentGroup->empty()) setActivePolygon(ed, ed.currentGroup->back().polyID);
}

int32_t cArtworkSelection::maxPolyLayer(const cEditor2& ed) {
  int32_t highest = 1;
  if (ed.currentGroup != nullptr) {
    for (const sArtworkPoly& poly : *ed.currentGroup) highest = std::max(highest, poly.layer);
  }
  return highest;
}

void cArtworkSelection::rectSelectPolys(cEditor2& ed, float x0, float z0, float x1, float z1, bool toggle) {
  if (ed.currentGroup == nullptr) return;
  if (x0 > x1) std::swap(x0, x1);
  if (z0 > z1) std::swap(z0, z1);
  auto inRect = [&](float x, float z) { return x >= x0 && x <= x1 && z >= z0 && z <= z1; };
  std::vector<int32_t> hits;
  for (const sArtworkPoly& poly : *ed.currentGroup) {
    const float bx0 = poly.position.x + poly.bounds[0];
    const float bz0 = poly.position.z + poly.bounds[2];
    const float bx1 = poly.position.x + poly.bounds[3];
    const float bz1 = poly.position.z + poly.bounds[5];
    auto inBox = [&](float x, float z) { return x >= bx0 && x <= bx1 && z >= bz0 && z <= bz1; };
    const bool hit = inRect(poly.position.x, poly.position.z) || inRect(bx0, bz0) || inRect(bx1, bz0) ||
                     inRect(bx0, bz1) || inRect(bx1, bz1) || inBox(x0, z0) || inBox(x1, z0) || inBox(x0, z1) ||
                     inBox(x1, z1);
    if (hit) hits.push_back(poly.polyID);
  }
  for (int32_t id : hits) selectPoly(ed, id, false, toggle);
}

// ---- removal ------------------------------------------------------------------------------

void cArtworkSelection::sweepParked(cEditor2& ed, bool outsideToo) {
  if (ed.currentGroup == nullptr) return;
  qvector<sArtworkPoly>& polys = *ed.currentGroup;
  for (size_t i = 0; i < polys.size();) {
    const sArtworkPoly& poly = polys.at(i);
    const float x = poly.position.x;
    const float z = poly.position.z;
    const bool outside = x < -ed.tableArea[0] || x > ed.tableArea[0] || z < -ed.tableArea[1] || z > ed.tableArea[1];
    if (x == sArtworkPoly::kParkedX || (outsideToo && outside)) {
      // The last polygon takes its place.
      polys.at(i) = polys.back();
      polys.pop_back();
    } else {
      ++i;
    }
  }
}

void cArtworkSelection::fixSelection(cEditor2& ed) {
  if (findPoly(ed, ed.selectedPoly) != kNoPoly) return;
  ed.selectedPoly = kNoPoly;
  if (ed.currentGroup != nullptr && !ed.currentGroup->empty()) setActivePolygon(ed, ed.currentGroup->back().polyID);
  ed.resetEditTool();
}

void cArtworkSelection::deleteSelectedPolys(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  for (int32_t id : ed.selectedPolys) {
    const int32_t index = findPoly(ed, id);
    if (index != kNoPoly) (*ed.currentGroup)[index].position.x = sArtworkPoly::kParkedX;
  }
  sweepParked(ed, false);
  fixSelection(ed);
}

void cArtworkSelection::removeOffTable(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  for (int32_t id : ed.selectedPolys) {
    const int32_t index = findPoly(ed, id);
    if (index == kNoPoly) continue;
    sArtworkPoly& poly = (*ed.currentGroup)[index];
    const float x = poly.position.x;
    const float z = poly.position.z;
    const bool inside = x > -ed.tableArea[0] && x < ed.tableArea[0] && z > -ed.tableArea[1] && z < ed.tableArea[1];
    // The end of every placing and moving: what the player left where.
    if (x == sArtworkPoly::kParkedX || !inside) {
      poly.position.x = sArtworkPoly::kParkedX;
      XLog(LOG_INFO, "cEditor2", "Polygon %d of kind %d is off the table and removed.", id, poly.kind);
    } else {
      XLog(LOG_INFO, "cEditor2", "Polygon %d of kind %d lies on the table at %.1f %.1f.", id, poly.kind, x, z);
    }
  }
  sweepParked(ed, true);
  fixSelection(ed);
}

// ---- layers -----------------------------------------------------------------------------

void cArtworkSelection::markLinkGroups(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  std::set<int32_t> seen;
  for (sArtworkPoly& poly : *ed.currentGroup) {
    if (poly.linkGroup == 0) {
      poly.linkRole = 0;
    } else {
      poly.linkRole = seen.insert(poly.linkGroup).second ? 2 : 1;
    }
  }
}

void cArtworkSelection::shiftPolyLayer(cEditor2& ed, int32_t polyID, bool raise) {
  if (ed.currentGroup == nullptr) return;
  markLinkGroups(ed);
  qvector<sArtworkPoly>& polys = *ed.currentGroup;
  const int32_t index = findPoly(ed, polyID);
  if (index != kNoPoly) {
    sArtworkPoly& p = polys[index];
    auto rect = [](const sArtworkPoly& poly, float out[4]) {
      out[0] = poly.position.x + poly.bounds[0];
      out[1] = poly.position.z + poly.bounds[2];
      out[2] = poly.position.x + poly.bounds[3];
      out[3] = poly.position.z + poly.bounds[5];
    };
    float pr[4];
    rect(p, pr);
    std::vector<int32_t> candidates;
    for (const sArtworkPoly& other : polys) {
      if (&other == &p || other.linkRole == 1 || other.kind == sArtworkPoly::kRainbow) continue;
      if (raise ? other.layer <= p.layer : other.layer >= p.layer) continue;
      float r[4];
      rect(other, r);
      if (r[0] <= pr[2] && pr[0] <= r[2] && r[1] <= pr[3] && pr[1] <= r[3]) candidates.push_back(other.polyID);
    }
    if (!candidates.empty()) {
      if (raise) {
        std::sort(candidates.begin(), candidates.end(), cEditor2::LayerUpOrder{&ed});
      } else {
        std::sort(candidates.begin(), candidates.end(), cEditor2::LayerDownOrder{&ed});
      }
      const int32_t q = findPoly(ed, candidates.front());
      const int32_t pLayer = p.layer;
      for (sArtworkPoly& other : polys) {
        if (other.linkRole != 1 && other.layer > pLayer) --other.layer;
      }
      p.layer = -100;
      sArtworkPoly& qPoly = polys[q];
      if (raise) {
        const int32_t qLayer = qPoly.layer;
        for (sArtworkPoly& other : polys) {
          if (other.linkRole != 1 && other.layer > qLayer) ++other.layer;
        }
        p.layer = qPoly.layer + 1;
      } else {
        for (sArtworkPoly& other : polys) {
          if (other.linkRole != 1 && other.layer >= qPoly.layer) ++other.layer;
        }
        p.layer = qPoly.layer - 1;
      }
    }
  }
  const int32_t selected = findPoly(ed, ed.selectedPoly);
  if (ed.selectedPoly != kNoPoly && selected != kNoPoly) ed.currentLayer = polys[selected].layer;
}

void cArtworkSelection::lowerPolyLayer(cEditor2& ed, int32_t polyID) { shiftPolyLayer(ed, polyID, false); }
void cArtworkSelection::raisePolyLayer(cEditor2& ed, int32_t polyID) { shiftPolyLayer(ed, polyID, true); }

int32_t cArtworkSelection::layerOf(cEditor2& ed, int32_t polyID) {
  if (ed.currentGroup == nullptr) return 0;
  return (*ed.currentGroup)[findPoly(ed, polyID)].layer;
}

void cArtworkSelection::selectInDirection(cEditor2& ed, const VECTOR3& stick, const VECTOR3& right,
                                          const VECTOR3& forward) {
  if (ed.currentGroup == nullptr) return;
  const float dx = stick.x * right.x + stick.y * forward.x;
  const float dz = stick.x * right.z + stick.y * forward.z;
  const float sx = stick.y * right.x - stick.x * forward.x;
  const float sz = stick.y * right.z - stick.x * forward.z;
  const int32_t active = findPoly(ed, ed.selectedPoly);
  if (ed.selectedPoly == kNoPoly || active == kNoPoly) {
    ed.selectedPoly = kNoPoly;
    if (!ed.currentGroup->empty()) setActivePolygon(ed, ed.currentGroup->back().polyID);
    return;
  }
  const VECTOR3 from = (*ed.currentGroup)[active].position;
  int32_t best = kNoPoly;
  float bestScore = 0.0f;
  for (size_t i = 0; i < ed.currentGroup->size(); ++i) {
    const sArtworkPoly& poly = ed.currentGroup->at(i);
    if (static_cast<int32_t>(i) == active || poly.kind == sArtworkPoly::kRainbow) continue;
    if (!(poly.position.x > -1000.0f && poly.position.x < 1000.0f)) continue;
    const float ox = poly.position.x - from.x;
    const float oz = poly.position.z - from.z;
    const float ahead = dx * ox + dz * oz;
    if (!(ahead > 0.0f)) continue;
    const float score = 3.0f * std::fabs(sx * ox + sz * oz) + ahead;
    // Of equal scores the later polygon wins.
    if (best == kNoPoly || score <= bestScore) {
      best = poly.polyID;
      bestScore = score;
    }
  }
  if (best == kNoPoly) return;
  setActivePolygon(ed, best);
  selectPoly(ed, best, true, true);
  ed.updatePolyPivot();
}

// ---- welding ------------------------------------------------------------------------------

void cArtworkSelection::weldSelection(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  qvector<sArtworkPoly>& polys = *ed.currentGroup;
  int32_t highest = 1;
  for (const sArtworkPoly& poly : polys) highest = std::max(highest, poly.linkGroup);
  const int32_t group = highest + 1;
  // Shapes only (plain or wood), and none that is being removed.
  auto weldable = [&](int32_t id) -> sArtworkPoly* {
    const int32_t index = findPoly(ed, id);
    if (index == kNoPoly) return nullptr;
    sArtworkPoly& poly = polys[index];
    if ((poly.kind != 0 && poly.kind != 5) || poly.position.x == sArtworkPoly::kParkedX) return nullptr;
    return &poly;
  };
  int32_t linked = 0, unlinked = 0, lastGroup = 0;
  for (int32_t id : ed.selectedPolys) {
    const sArtworkPoly* poly = weldable(id);
    if (poly == nullptr) continue;
    if (poly->linkGroup != 0) {
      ++linked;
      lastGroup = poly->linkGroup;
    } else {
      ++unlinked;
    }
  }
  for (int32_t id : ed.selectedPolys) {
    sArtworkPoly* poly = weldable(id);
    if (poly == nullptr) continue;
    if (linked == 0) {
      poly->linkGroup = group;
    } else if (unlinked == 0) {
      const int32_t dissolved = poly->linkGroup;
      if (dissolved == 0) continue;
      for (sArtworkPoly& member : polys) {
        if (member.linkGroup == dissolved) member.linkGroup = 0;
      }
    } else if (poly->linkGroup == 0) {
      poly->linkGroup = lastGroup;
    }
  }
}

// ---- duplication -------------------------------------------------------------------------

void cArtworkSelection::duplicatePoly(cEditor2& ed, int32_t polyID, std::vector<int32_t>& added,
                                      std::set<int32_t>& handledGroups) {
  const int32_t index = findPoly(ed, polyID);
  if (index == kNoPoly) return;
  const sArtworkPoly source = (*ed.currentGroup)[index];
  if (source.linkGroup != 0 && handledGroups.count(source.linkGroup) != 0) return;
  auto copyOf = [&](const sArtworkPoly& poly, int32_t linkGroup) {
    sArtworkPoly copy = poly;
    copy.layer = maxPolyLayer(ed) + 1;
    copy.polyID = NewPolyId();
    copy.linkGroup = linkGroup;
    ed.currentGroup->push_back(copy);
    added.push_back(copy.polyID);
  };
  if (source.linkGroup == 0) {
    copyOf(source, 0);
    return;
  }
  handledGroups.insert(source.linkGroup);
  int32_t highest = 1;
  for (const sArtworkPoly& poly : *ed.currentGroup) highest = std::max(highest, poly.linkGroup);
  const int32_t group = highest + 1;
  copyOf(source, group);
  std::vector<sArtworkPoly> members;
  for (const sArtworkPoly& poly : *ed.currentGroup) {
    if (poly.linkGroup == source.linkGroup && poly.polyID != source.polyID) members.push_back(poly);
  }
  for (const sArtworkPoly& member : members) copyOf(member, group);
}

void cArtworkSelection::duplicateSelectedPolys(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  std::vector<int32_t> added;
  std::set<int32_t> handled;
  int32_t last = kNoPoly;
  const std::vector<int32_t> ids(ed.selectedPolys.begin(), ed.selectedPolys.end());
  for (int32_t id : ids) {
    const size_t before = added.size();
    duplicatePoly(ed, id, added, handled);
    if (added.size() > before) last = added.back();
  }
  if (last != kNoPoly) setActivePolygon(ed, last);
  ed.selectedPolys.clear();
  for (int32_t id : added) ed.selectedPolys.push_back(id);
}

// ---- panels ---------------------------------------------------------------------------------

void cArtworkSelection::updatePolyPivot(cEditor2& ed) {
  if (ed.currentGroup == nullptr) return;
  float low[3] = {1e16f, 1e16f, 1e16f};
  float high[3] = {-1e16f, -1e16f, -1e16f};
  ed.polyPivot = {0, 0, 0};
  if (ed.selectedPolys.empty()) return;
  for (int32_t id : ed.selectedPolys) {
    const int32_t index = ed.findPoly(id);
    const VECTOR3& p = (*ed.currentGroup)[index].position;
    const float v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], v[a]);
      high[a] = std::max(high[a], v[a]);
    }
  }
  ed.polyPivot = {(low[0] + high[0]) / 2.0f, (low[1] + high[1]) / 2.0f, (low[2] + high[2]) / 2.0f};
}

std::string& cEditor2::editMeshName(std::string& out, int32_t n) const {
  char buffer[92] = {};
  std::snprintf(buffer, sizeof(buffer), "%s_%d", editMode.c_str(), n);
  out = buffer;
  return out;
}

// ---- prices ---------------------------------------------------------------------------------

int32_t cEditor2::priceInRange(int32_t low, int32_t high, uint32_t r) {
  return static_cast<int32_t>(static_cast<uint32_t>(low / 100) +
                              r % static_cast<uint32_t>(high / 100 - low / 100 + 1)) *
         100;
}

int32_t cEditor2::itemPrice(const std::string& name) {
  uint32_t h = 1111;
  for (char c : name) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  h ^= h >> 13;
  const uint32_t r = (h * (h * h * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  if (has("editPoly")) return static_cast<int32_t>(r % 66 + 26) * 100;
  if (has("editArtwork")) return static_cast<int32_t>(r % 521 + 130) * 100;
  if (has("editArttext")) return static_cast<int32_t>(r % 40 + 26) * 100;
  if (has("editArtpattern")) return static_cast<int32_t>(r % 27 + 13) * 100;
  if (has("editRainbow")) {
    if (name == "editRainbow_0" || name == "editRainbow_1") return 0;
    return priceInRange(5200, 13000, r);
  }
  return 0;
}

int32_t cEditor2::findPoly(int32_t polyID) const { return cArtworkSelection::findPoly(*this, polyID); }

void cEditor2::setActivePolygon(int32_t polyID) { cArtworkSelection::setActivePolygon(*this, polyID); }

void cEditor2::setCurrentLayer(int32_t n) { cArtworkSelection::setCurrentLayer(*this, n); }

void cEditor2::selectPoly(int32_t polyID, bool clearFirst, bool toggle) {
  cArtworkSelection::selectPoly(*this, polyID, clearFirst, toggle);
}

void cEditor2::updateCurrentPoly() { cArtworkSelection::updateCurrentPoly(*this); }

void cEditor2::selectLastPoly() { cArtworkSelection::selectLastPoly(*this); }

int32_t cEditor2::maxPolyLayer() const { return cArtworkSelection::maxPolyLayer(*this); }

void cEditor2::rectSelectPolys(float x0, float z0, float x1, float z1, bool toggle) {
  cArtworkSelection::rectSelectPolys(*this, x0, z0, x1, z1, toggle);
}

void cEditor2::deleteSelectedPolys() { cArtworkSelection::deleteSelectedPolys(*this); }

void cEditor2::removeOffTable() { cArtworkSelection::removeOffTable(*this); }

void cEditor2::markLinkGroups() { cArtworkSelection::markLinkGroups(*this); }

void cEditor2::lowerPolyLayer(int32_t polyID) { cArtworkSelection::lowerPolyLayer(*this, polyID); }

void cEditor2::raisePolyLayer(int32_t polyID) { cArtworkSelection::raisePolyLayer(*this, polyID); }

int32_t cEditor2::layerOf(int32_t polyID) { return cArtworkSelection::layerOf(*this, polyID); }

void cEditor2::selectInDirection(const VECTOR3& stick, const VECTOR3& right, const VECTOR3& forward) {
  cArtworkSelection::selectInDirection(*this, stick, right, forward);
}

void cEditor2::weldSelection() { cArtworkSelection::weldSelection(*this); }

void cEditor2::duplicatePoly(int32_t polyID, std::vector<int32_t>& added, std::set<int32_t>& handledGroups) {
  cArtworkSelection::duplicatePoly(*this, polyID, added, handledGroups);
}

void cEditor2::duplicateSelectedPolys() { cArtworkSelection::duplicateSelectedPolys(*this); }

void cEditor2::updatePolyPivot() { cArtworkSelection::updatePolyPivot(*this); }

}  // namespace zqv
