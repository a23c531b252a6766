#include "editor/editor.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_ids.h"
#include "editor/editor_print.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "model/object_entry.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// Every row of the side box starts with these colours.
constexpr uint32_t kSideBoxStart[4] = {0xFFFF7700u, 0xFF775500u, 0xFF331100u, 0xFF221100u};

// The base colour of each palette hue as (bits 0-7, bits 8-15, bits 16-23).
constexpr uint8_t kPaletteHues[8][3] = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},   {0, 255, 255},
                                        {255, 255, 0}, {255, 0, 255}, {0, 128, 255}, {255, 255, 255}};

// Rounded down to a power of two and kept within 32 to 2048 pixels.
int32_t PlayfieldTargetSide(float extent) {
  const double v = std::trunc(static_cast<double>(extent) * 14.787003517) * 4.0;
  if (!(v > 32.0)) return 32;
  if (v >= 2048.0) return 2048;
  const int32_t power = static_cast<int32_t>(std::trunc(std::log(v) / std::log(2.0)));
  return std::clamp(1 << power, 32, 2048);
}

}  // namespace

cEditor::cEditor(const std::string& libraryName) {
  ResetEditorMap(textures);
  ResetEditorMap(groups);
  ResetEditorMap(editedTx);
  ResetEditorMap(paints);
  for (auto& row : sideBoxColors) std::copy(std::begin(kSideBoxStart), std::end(kSideBoxStart), row);

  cacheComponents();
  loadLibrary(libraryName);

  screenText = "none";
  startPoint = {-20.0f, 0.0f, -20.0f};

  sPlacedObject table;
  table.placeID = NewPlaceId();
  table.groupID = kTableGroup;
  table.colorBGRD = 0;
  table.colorBorder = 0;
  placed.push_back(table);

  selectGroupByName(kTableGroup);
  selectPlaced(selectedObject, false);
  if (selectedObject != nullptr && needsEditedTexture(currentEntry)) {
    currentPolys = &editedTx[selectedObject->placeID];
    selectedPoly = kNoPoly;
    selectedPolys.clear();
    EditorPrint("info: NEED EditedTX\n");
  }
  selectedObject = nullptr;

  for (int32_t row = 0; row < 5; ++row) {
    for (int32_t hue = 0; hue < 8; ++hue) {
      uint32_t color = 0xFF000000u;
      for (int32_t byte = 0; byte < 3; ++byte) {
        const uint32_t value = static_cast<uint32_t>(kPaletteHues[hue][byte]) * static_cast<uint32_t>(5 - row) / 5;
        color |= value << (8 * byte);
      }
      palette[static_cast<size_t>(8 * row + hue)] = color;
    }
  }
  palette[39] = 0xFF000000u;
}

cEditor::~cEditor() { clearPlaced(); }

void cEditor::onChanged(void* argument) { refreshPlacedObjects(argument); }

void cEditor::refreshPlacedObjects(void*) {
  refreshing = 1;
  for (int pass = 0; pass < 2; ++pass) {
    pickNames.clear();
    for (sPlacedObject& object : placed) {
      sLibraryGroup* group = groupOfPlaced(object);
      if (group == nullptr) continue;
      MATRIX4 placement;
      placementMatrix(&placement, object, false);
      modelParts_.drawGroupParts(group, placement, object.placeID);
    }
  }
  refreshing = 0;
}

// ---- library ----------------------------------------------------------------

std::string cEditor::groupName(const sLibraryGroup* group) const {
  if (group == nullptr) return std::string();
  for (const auto& [name, candidate] : groups) {
    if (&candidate == group) return name;
  }
  return std::string();
}

std::string cEditor::currentGroupName() const { return groupName(rememberedGroup); }

sLibraryGroup* cEditor::groupOfPlaced(const sPlacedObject& object) {
  auto found = groups.find(object.groupID);
  return found != groups.end() ? &found->second : nullptr;
}

bool cEditor::needsEditedTexture(const sLibraryEntry* entry) {
  if (entry == nullptr) return false;
  for (const auto& [id, mesh] : entry->meshes) {
    if (id == "*matcover*" || id == "*playfield*") return true;
  }
  return false;
}

// ---- placed objects -----------------------------------------------------------

void cEditor::copyOptions(const std::string& sourcePlaceId, const std::string& targetPlaceId) {
  for (auto& [name, group] : groups) {
    auto found = group.options.find(sourcePlaceId);
    if (found == group.options.end()) continue;
    const sGroupOption copy = found->second;
    group.options[targetPlaceId] = copy;
  }
}

sPlacedObject* cEditor::findPlaced(const std::string& placeId) {
  for (sPlacedObject& object : placed) {
    if (object.placeID == placeId) return &object;
  }
  return nullptr;
}

int32_t cEditor::pickIdOf(const std::string& placeId) const {
  int32_t position = 1;
  for (const sPlacedObject& object : placed) {
    if (object.placeID == placeId) return position;
    ++position;
  }
  return 0;
}

MATRIX4* cEditor::placementMatrix(MATRIX4* out, const sPlacedObject& object, bool translationOnly) {
  MATRIX4 translation;
  MatrixTranslation(&translation, object.position.x, object.position.y, object.position.z);
  if (translationOnly) {
    *out = translation;
    return out;
  }
  const float c = std::cos(object.rotationy);
  const float s = std::sin(object.rotationy);
  const MATRIX4 rotation{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
  *out = rotation * translation;
  for (int row = 0; row < 3; ++row) {
    if ((object.mirroredX & 1) != 0) out->m[4 * row] = -out->m[4 * row];
    if ((object.mirroredZ & 1) != 0) out->m[4 * row + 2] = -out->m[4 * row + 2];
  }
  return out;
}

void cEditor::selectPlaced(sPlacedObject* object, bool toggle) {
  if (object == nullptr) return;
  auto found = std::find(selection.begin(), selection.end(), object);
  if (found != selection.end()) {
    if (toggle) selection.erase(found);
    return;
  }
  if (object->groupID == kTableGroup) {
    if (selection.empty()) selection.push_back(object);
    return;
  }
  auto table = std::find_if(selection.begin(), selection.end(),
                            [](const sPlacedObject* o) { return o != nullptr && o->groupID == kTableGroup; });
  if (table != selection.end()) selection.erase(table);
  selection.push_back(object);
}

void cEditor::selectGroupByName(const std::string& name) {
  for (sPlacedObject& object : placed) {
    if (object.groupID == name && object.position.x < kParkedX) selectedObject = &object;
  }
  currentGroup = rememberedGroup = nullptr;
  currentEntry = rememberedEntry = nullptr;
  auto found = groups.find(name);
  if (found != groups.end()) {
    sLibraryGroup& group = found->second;
    sLibraryEntry* first = nullptr;
    if (!group.entries.empty()) {
      first = &group.entries.front();
    } else if (!group.bases.empty()) {
      first = &group.bases.front();
    }
    // A group with nothing to show leaves the choice empty.
    if (first != nullptr) {
      currentGroup = rememberedGroup = &group;
      currentEntry = rememberedEntry = first;
    }
  }
  panelChoice = 0;
}

void cEditor::clearPlaced() {
  std::unordered_set<std::string>& used = UsedPlaceIds();
  for (const sPlacedObject& object : placed) used.erase(object.placeID);
  placed.clear();
  selection.clear();
  selectedObject = nullptr;
}

// ---- polygons ---------------------------------------------------------------

void cEditor::openEditedTexture() {
  if (!needsEditedTexture(currentEntry) || selectedObject == nullptr) return;
  currentPolys = &editedTx[selectedObject->placeID];
  selectedPoly = kNoPoly;
  selectedPolys.clear();
  EditorPrint("info: NEED EditedTX\n");
}

// ---- views and targets --------------------------------------------------------

std::string cEditor::playfieldTarget(std::string placeId) {
  const std::string target = "rtg_playfield_" + placeId;
  if (std::find(generatedNames.begin(), generatedNames.end(), target) != generatedNames.end()) return target;
  sPlacedObject* object = findPlaced(placeId);
  if (object == nullptr) return std::string();
  sLibraryGroup* group = groupOfPlaced(*object);
  if (group == nullptr) return std::string();
  sLibraryEntry* entry = nullptr;
  if (!group->entries.empty()) {
    entry = &group->getEntry(placeId);
  } else if (!group->bases.empty()) {
    entry = &group->bases.front();
  }
  if (entry == nullptr) return std::string();

  float box[6];
  getPlayfieldBounds(getEntryModel(*entry), box);
  const int32_t width = PlayfieldTargetSide(box[3] - box[0]);
  const int32_t height = PlayfieldTargetSide(box[5] - box[2]);
  if (m_manTexture == nullptr || m_manRenderTarget == nullptr) return std::string();
  cTexture* texture = m_manTexture->Create(target + "_tx", 1, width, height, 1);
  cRenderTarget* renderTarget = m_manRenderTarget->Create(target, texture, nullptr, nullptr, nullptr);
  // Eight samples, or as many as the device has: more would leave the
  // target incomplete and its texture empty.
  const int32_t most = m_d3d != nullptr ? m_d3d->GetRenderState(CXD3D_RS_MAXSAMPLES) : 8;
  if (renderTarget != nullptr) renderTarget->SetMultisample(most >= 2 ? std::min(8, most) : 0);
  generatedNames.push_back(target);
  return target;
}

void cEditor::setViewCamera() {
  if (m_manCamera == nullptr) return;
  if (viewFlag == 1) {
    m_manCamera->SetMode(3);
    m_manCamera->SetNearFar(10.0f, 1000.0f);
    m_manCamera->SetFov(fieldOfView3D);
    m_manCamera->SetUp({0.0f, 1.0f, 0.0f});
  } else {
    m_manCamera->SetMode(0);
    m_manCamera->SetNearFar(1000.0f, 2000.0f);
    m_manCamera->SetFov(2.0f);
    m_manCamera->SetUp({0.0f, 0.0f, 1.0f});
  }
}

void cEditor::clearGridDialog() {
  for (int32_t i = 1; i <= 40; ++i) {
    const std::string cell = std::to_string(i);
    if (auto* button = FindDialogButton(("gridButton" + cell).c_str())) {
      static_cast<cDialogButton*>(button)->SetTexture("lastplayed");
    }
    for (const char* prefix : {"bord_text_", "bord_textb_"}) {
      if (cDialogBase* text = FindDialogText((prefix + cell).c_str())) text->SetTextUtf8("");
    }
    if (cDialogBase* dialog = FindDialog("gridDialog" + cell)) dialog->SetVisible(false, true);
  }
}

}  // namespace zqv
