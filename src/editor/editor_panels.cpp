// The selection panel: what each edit mode offers, 40 cells a page, and
// what a click on a cell does.
#include <algorithm>
#include <cctype>

#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/internal/panels.h"
#include "kernel/variable_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"

namespace zqv {

namespace {

constexpr int32_t kPageSize = 40;

// The modes that list 40 cells over a paint set (or the palette), with the
// set that gives their count; an empty set name counts 40.
struct sPagedMode {
  const char* mode;
  const char* paintSet;
};
constexpr sPagedMode kPagedModes[] = {
    {"editColorsideline", ""},        {"color_poly", ""},           {"editColorBGRD", "playfield"},
    {"editColorBorder", "playfield"}, {"editArtwork", "playfield"}, {"editArttext", "text"},
    {"editArtpattern", "pattern"},    {"editRainbow", "gradient"},  {"editPoly", "shape"},
};

// The polygon a click in a polygon mode adds: its kind and colour; the
// gradient is placed at once.
struct sNewPolyMode {
  const char* mode;
  int32_t kind;
  uint32_t color;
};
constexpr sNewPolyMode kNewPolyModes[] = {
    {"editPoly", 0, 0xFFFFFF00u},       {"editArtwork", 1, 0xFFFFFFFFu}, {"editArttext", 2, 0xFFFFFF00u},
    {"editArtpattern", 3, 0xFFFFFF00u}, {"editRainbow", 4, 0xFFFFFFFFu},
};
constexpr int32_t kGradientKind = 4;

// A global script of the editor's dialog set, run without arguments; a
// missing one runs nothing.
void RunScript(const char* name) {
  if (cDialogScript* script = FindDialogScript(name)) {
    ArithmeticExpressionNode result;
    script->Execute(result);
  }
}

// The number formed by the decimal digits that end the name (never its
// first character), minus one; -1 without such digits.
int32_t ItemIndexOf(const std::string& name) {
  size_t start = name.size();
  while (start > 1 && std::isdigit(static_cast<unsigned char>(name[start - 1])) != 0) --start;
  if (name.size() < 2 || start == name.size()) return -1;
  int64_t value = 0;
  for (size_t i = start; i < name.size(); ++i) {
    value = std::min<int64_t>(value * 10 + (name[i] - '0'), INT32_MAX);
  }
  return static_cast<int32_t>(value) - 1;
}

}  // namespace

// ---- the panel's items -------------------------------------------------------------

int32_t cEditorPanels::panelBase(const cEditor& s) {
  return s.m_variableTable != nullptr ? s.m_variableTable->Get("polybase")->GetInt() : 0;
}

void cEditorPanels::addPanelItem(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry, int32_t value, int32_t kind,
                                 const std::string* text, const std::string& label) {
  const int32_t first = panelBase(s);
  if (s.runningPosition >= first && s.runningPosition < first + kPageSize) {
    appendPanelItem(s, group, entry, value, kind, text, label);
  }
  ++s.runningPosition;
}

void cEditorPanels::appendPanelItem(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry, int32_t value, int32_t kind,
                                    const std::string* text, const std::string& label) {
  sPanelItem item;
  item.value = value;
  item.number = s.itemCounter++;
  item.text = text;
  item.group = group;
  item.entry = entry;
  item.label = label;
  item.kind = kind;
  s.panelItems.push_back(item);
}

const sMeshOverride* cEditorPanels::findTextureSlot(cEditor& s, const sLibraryEntry& entry) {
  for (const auto& [id, mesh] : entry.meshes) {
    if (id.find("matcover") != std::string::npos) return nullptr;
    if (s.textures[mesh.texture].files.size() >= 2) return &mesh;
  }
  return nullptr;
}

void cEditorPanels::walkReferences(cEditor& s, const sLibraryEntry* entry, int32_t depth,
                                   const std::function<void(sLibraryGroup&, sLibraryEntry&)>& visit) {
  if (entry == nullptr || depth >= cEditorModelParts::kMaxPartDepth) return;
  for (const auto& [groupId, position] : entry->references) {
    auto found = s.groups.find(groupId);
    if (found == s.groups.end() || found->second.entries.empty()) continue;
    sLibraryGroup& group = found->second;
    sLibraryEntry& first = group.entries.front();
    visit(group, first);
    walkReferences(s, &first, depth + 1, visit);
  }
}

void cEditor::listReferenceGroups(const sLibraryEntry* entry, int32_t* counter) {
  cEditorPanels::walkReferences(*this, entry, 0, [&](sLibraryGroup& group, sLibraryEntry& first) {
    if (counter != nullptr) {
      ++*counter;
    } else {
      cEditorPanels::addPanelItem(*this, &group, &first, 0, 0);
    }
  });
}

void cEditor::listReferenceMeshes(const sLibraryEntry* entry) {
  cEditorPanels::walkReferences(*this, entry, 0, [&](sLibraryGroup& group, sLibraryEntry& first) {
    if (group.entries.size() >= 2) cEditorPanels::addPanelItem(*this, &group, &first, 0, 0);
  });
}

void cEditor::listReferenceTextures(const sLibraryEntry* entry) {
  cEditorPanels::walkReferences(*this, entry, 0, [&](sLibraryGroup& group, sLibraryEntry& first) {
    if (cEditorPanels::findTextureSlot(*this, first) != nullptr)
      cEditorPanels::addPanelItem(*this, &group, &first, 0, 0);
  });
}

void cEditor::selectBaseForm(const sLibraryEntry* entry) {
  cEditorPanels::walkReferences(*this, entry, 0, [&](sLibraryGroup& group, sLibraryEntry& first) {
    if (!group.baseform) return;
    currentGroup = &group;
    currentEntry = &first;
  });
}

void cEditorPanels::takeOnlyChoice(cEditor& s, size_t firstItem, const char* mode) {
  if (firstItem < s.panelItems.size()) {
    s.currentEntry = s.panelItems[static_cast<int>(firstItem)].entry;
    s.currentGroup = s.panelItems[static_cast<int>(firstItem)].group;
  }
  s.panelChoice = 0;
  s.meshOverride = nullptr;
  RunScript("onSelectMesh");
  s.editMode = mode;
}

void cEditor::buildPanelItems() {
  // A single texture choice switches the mode and builds the list again.
  for (bool again = true; again;) {
    again = cEditorPanels::buildPanelItemsOnce(*this);
  }
  shownItems = panelItems;
}

bool cEditorPanels::buildPanelItemsOnce(cEditor& s) {
  const int32_t first = panelBase(s);
  s.runningPosition = 0;
  s.panelItems.clear();
  s.itemCounter = 1;

  for (const sPagedMode& paged : kPagedModes) {
    if (s.editMode != paged.mode) continue;
    s.panelCount = paged.paintSet[0] == '\0' ? kPageSize : static_cast<int32_t>(s.paints[paged.paintSet].files.size());
    const bool fromZero = s.editMode == "color_poly";
    for (int32_t i = 0; i < kPageSize; ++i)
      appendPanelItem(s, s.currentGroup, s.currentEntry, fromZero ? i : first + i, 0);
  }

  // Only an item that is there takes the number: a page listed after this
  // point (the side colours) would otherwise lose its first cell to it.
  s.selectedPolyItem = 0;
  if (s.polyMode) {
    const int32_t index = s.indexOfPoly(s.selectedPoly);
    if (index != kNoPoly) {
      s.selectedPolyItem = s.itemCounter;
      appendPanelItem(s, s.currentGroup, s.currentEntry, (*s.currentPolys)[index].name, 0);
    }
  }

  if (s.currentGroup != nullptr) {
    sLibraryGroup* group = s.currentGroup;
    if (s.editMode == "editMesh") {
      for (sLibraryEntry& entry : group->entries) addPanelItem(s, group, &entry, 0, 0);
      s.panelCount = s.runningPosition;
    }
    if (s.editMode == "editSideBoxcolor") {
      for (int32_t i = 0; i < kPageSize; ++i) addPanelItem(s, group, s.currentEntry, first + i, 0);
    }
    if (s.currentEntry != nullptr && listEntryPanelItems(s, group, s.currentEntry)) return true;
  }

  if (s.editMode == "editGroup") listGroupPanelItems(s, first);

  if (!s.polyMode && s.currentGroup != nullptr) {
    s.currentSelectionItem = s.itemCounter;
    if (s.currentEntry != nullptr && s.selectedObject != nullptr && s.hideSelectionItem == 0) {
      appendPanelItem(s, s.currentGroup, s.currentEntry, s.panelChoice, 0);
    }
  }
  return false;
}

bool cEditorPanels::listEntryPanelItems(cEditor& s, sLibraryGroup* group, sLibraryEntry* entry) {
  if (s.editMode == "editTexture" || s.editMode == "editColor") {
    for (const auto& [id, mesh] : entry->meshes) {
      const sTextureSet& set = s.textures[mesh.texture];
      for (size_t j = 0; j < set.files.size(); ++j) addPanelItem(s, group, entry, static_cast<int32_t>(j), 0, &id);
    }
    s.panelCount = s.runningPosition;
  }
  const size_t start = s.panelItems.size();
  if (s.editMode == "editReference") {
    if (group->bases.empty()) addPanelItem(s, group, entry, s.panelChoice, 0);
    s.listReferenceGroups(entry);
    for (sLibraryEntry& base : group->bases) addPanelItem(s, group, &base, 0, 1);
    s.panelCount = s.runningPosition;
  } else if (s.editMode == "editReferenceMesh") {
    if (group->bases.empty()) addPanelItem(s, group, entry, s.panelChoice, 0);
    s.listReferenceMeshes(entry);
    s.panelCount = s.runningPosition;
    if (s.panelCount == 1) takeOnlyChoice(s, start, "editMesh");
  } else if (s.editMode == "editReferenceTexture") {
    if (group->bases.empty() && findTextureSlot(s, *entry) != nullptr) addPanelItem(s, group, entry, s.panelChoice, 0);
    s.listReferenceTextures(entry);
    for (sLibraryEntry& base : group->bases) {
      if (findTextureSlot(s, base) != nullptr) addPanelItem(s, group, &base, 0, 1);
    }
    s.panelCount = s.runningPosition;
    if (s.panelCount == 1) {
      takeOnlyChoice(s, start, "editTexture");
      s.referenceMode = false;
      return true;
    }
  }
  return false;
}

void cEditorPanels::listGroupPanelItems(cEditor& s, int32_t first) {
  std::vector<std::pair<std::string, sLibraryGroup*>> listed;
  for (auto& [id, group] : s.groups) {
    if (!group.library) listed.emplace_back(id, &group);
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const auto& a, const auto& b) { return a.second->iconpriority < b.second->iconpriority; });
  for (auto& [id, group] : listed) {
    sLibraryEntry* entry = nullptr;
    if (!group->entries.empty()) {
      entry = &group->entries.front();
    } else if (!group->bases.empty()) {
      entry = &group->bases.front();
    } else {
      continue;
    }
    // Every listed group takes a number, on the page or not.
    if (s.runningPosition >= first && s.runningPosition < first + kPageSize) {
      appendPanelItem(s, group, entry, 0, 0, nullptr, id);
    } else {
      ++s.itemCounter;
    }
    ++s.runningPosition;
  }
  s.panelCount = s.runningPosition;
}

// ---- a click on a cell -----------------------------------------------------------

void cEditorPanels::erasePlacedIf(cEditor& s, const std::function<bool(const sPlacedObject&)>& doomed) {
  for (auto it = s.placed.begin(); it != s.placed.end();) {
    if (!doomed(*it)) {
      ++it;
      continue;
    }
    // Nothing may keep pointing at an erased object.
    sPlacedObject* gone = &*it;
    s.selection.erase(std::remove(s.selection.begin(), s.selection.end(), gone), s.selection.end());
    if (s.selectedObject == gone) s.selectedObject = nullptr;
    UsedPlaceIds().erase(it->placeID);
    it = s.placed.erase(it);
  }
}

void cEditor::onPanelItem(const std::string& controlName) {
  const int32_t index = ItemIndexOf(controlName);
  const std::string mode = editMode;
  if (index >= 0 && static_cast<size_t>(index) < shownItems.size()) {
    const sPanelItem item = shownItems[index];
    if (mode == "editMesh") {
      currentEntry = item.entry;
      currentGroup = item.group;
      const bool still = item.entry != nullptr && item.entry->isStatic != 0;
      if (still) referenceMode = false;
      // Without a current object there is nothing to put down.
      if (still && item.group != nullptr && selectedObject != nullptr) {
        item.group->setOptionObject(selectedObject->placeID, item.group->indexOf(item.entry));
        newPlacedFromEntry(false);
        // A static entry stands once on the table.
        const std::string keep = selectedObject != nullptr ? selectedObject->placeID : std::string();
        const std::string groupId = item.entry->group;
        cEditorPanels::erasePlacedIf(*this,
                                     [&](const sPlacedObject& o) { return o.groupID == groupId && o.placeID != keep; });
      }
      hideSelectionItem = 0;
    } else if (mode == "editTexture") {
      currentGroup = item.group;
      currentEntry = item.entry;
      if (item.text != nullptr && currentEntry != nullptr) {
        auto found = currentEntry->meshes.find(*item.text);
        meshOverride = found != currentEntry->meshes.end() ? &found->second : nullptr;
      }
      panelChoice = index;
    } else if (mode == "editGroup") {
      currentEntry = rememberedEntry = item.entry;
      currentGroup = rememberedGroup = item.group;
      panelChoice = 0;
      meshOverride = nullptr;
      referenceMode = false;
      RunScript("onSelectMesh");
      cEditorPanels::erasePlacedIf(*this, [](const sPlacedObject& o) { return o.isParked(); });
      addPlaced(true);
      selectBaseForm(currentEntry);
      editMode = "editMesh";
      refreshPanels();
      hideSelectionItem = 0;
      if (m_variableTable != nullptr) m_variableTable->Get("parm")->SetString("MSG_panel_MeshSelect");
      RunScript("sendmessage");
      RunScript("selectmenuvisible");
    } else if (mode == "editReference" || mode == "editReferenceMesh" || mode == "editReferenceTexture") {
      currentEntry = item.entry;
      currentGroup = item.group;
      panelChoice = 0;
      meshOverride = nullptr;
      referenceMode = mode == "editReference";
      RunScript("onSelectMesh");
      if (mode != "editReference") {
        editMode = mode == "editReferenceMesh" ? "editMesh" : "editTexture";
        refreshPanels();
      }
    } else {
      cEditorPanels::addPolyFromPanel(*this, mode, index);
    }
  }

  cEditorPanels::applyPanelColour(*this, mode, index);

  if (currentGroup != nullptr && currentEntry != nullptr && selectedObject != nullptr) {
    if (mode == "editMesh") {
      currentGroup->setOptionObject(selectedObject->placeID, currentGroup->indexOf(currentEntry));
    } else if (mode == "editTexture" && meshOverride != nullptr) {
      currentGroup->options[selectedObject->placeID].textureMap[meshOverride->texture] = panelChoice;
    }
  }

  releaseNumberedTargets();
  selectedPolyItem = 0;
  currentSelectionItem = 0;
  buildPanelItems();
}

void cEditorPanels::addPolyFromPanel(cEditor& s, const std::string& mode, int32_t index) {
  const sNewPolyMode* kind = nullptr;
  for (const sNewPolyMode& candidate : kNewPolyModes) {
    if (mode == candidate.mode) kind = &candidate;
  }
  // A new polygon needs an open list.
  if (kind == nullptr || s.currentPolys == nullptr) return;
  sPolyEntry poly = NewPolyEntry();
  poly.name = panelBase(s) + index;
  poly.scale = 1.0f;
  poly.hasBorder = 1;
  poly.mirroredX = 0;
  poly.mirroredY = 0;
  poly.linkGroup = 0;
  poly.isArtwork = kind->kind;
  poly.color = kind->color;
  const bool gradient = kind->kind == kGradientKind;
  poly.position = gradient ? VECTOR3{0, 0, 0} : VECTOR3{kParkedX, 0, 0};
  poly.layer = gradient ? 0 : s.arrange_.maxPolyLayer() + 1;
  s.currentLayer = poly.layer;
  s.currentPolys->push_back(poly);
  s.arrange_.selectLastPoly();
  s.selectPoly(poly.polyID, true, false);
  if (gradient) {
    s.rebuildPolyTexture(false);
    RunScript("selectmenuhide");
  }
}

void cEditorPanels::applyPanelColour(cEditor& s, const std::string& mode, int32_t index) {
  // Only the palette's cells have a colour.
  if (index < 0 || index >= cEditor::kPaletteSize) return;
  const uint32_t colour = s.palette[static_cast<size_t>(index)];
  if (mode == "color_poly") {
    if (s.selectedPoly == kNoPoly) return;
    const int32_t current = s.indexOfPoly(s.selectedPoly);
    if (current != kNoPoly) (*s.currentPolys)[current].color = colour;
    for (int32_t id : s.selectedPolys) {
      const int32_t at = s.indexOfPoly(id);
      if (at == kNoPoly) continue;
      sPolyEntry& poly = (*s.currentPolys)[at];
      if (poly.isArtwork == 0 || poly.isArtwork == 2 || poly.isArtwork == 3) poly.color = colour;
    }
  } else if (mode == "editColorsideline") {
    s.sidelineColor = colour;
  } else if (mode == "editColorBGRD" || mode == "editColorBorder") {
    if (s.selectedObject == nullptr) return;
    (mode == "editColorBGRD" ? s.selectedObject->colorBGRD : s.selectedObject->colorBorder) = colour;
  } else if (mode == "editSideBoxcolor") {
    if (s.sideBoxRow >= 0 && s.sideBoxRow < 4 && s.sideBoxColumn >= 0 && s.sideBoxColumn < 4) {
      s.sideBoxColors[s.sideBoxRow][s.sideBoxColumn] = colour;
    }
    if (++s.sideBoxColumn > 2) {
      RunScript("selectmenuhide");
      s.sideBoxColumn = 0;
    }
  }
}

}  // namespace zqv
