// The editor's panel state once a frame: the selection menu's visibility,
// the side-wall colours, the icons, the parked and the current object, and
// the tool panels enabled or greyed by the selection.
#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "editor/internal/contour.h"
#include "editor/internal/panel_state.h"
#include "editor/internal/panels.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The object panels: place, group, mesh, texture, select, move, rotate
// (with both mirrors), delete.
enum ObjectPanel { kPlace, kGroup, kMesh, kTexture, kSelect, kMove, kRotate, kDelete, kObjectPanelCount };
const std::vector<const char*> kObjectPanels[kObjectPanelCount] = {
    {"panel_Place"},
    {"panel_GroupSelect"},
    {"panel_MeshSelect"},
    {"panel_TextureSelect"},
    {"panel_Select"},
    {"panel_Move"},
    {"panel_Rotate", "panel_MirrorX", "panel_MirrorZ"},
    {"panel_Delete"},
};

// The polygon panels: mirror, border, move (seven panels), colour, wood, weld.
enum PolyPanel { kPolyMirror, kPolyBorder, kPolyMove, kPolyColor, kPolyWood, kPolyWeld, kPolyPanelCount };
const std::vector<const char*> kPolyPanels[kPolyPanelCount] = {
    {"panel_MirrorY_poly"},
    {"panel_Border_poly"},
    {"panel_Move_poly", "panel_Rotate_poly", "panel_Scale_poly", "panel_Delete_poly", "panel_LayerUp_poly",
     "panel_LayerDown_poly", "panel_MirrorX_poly"},
    {"panel_Color_poly"},
    {"panel_Wood_poly"},
    {"panel_Weld_poly"},
};

// Border, move, colour, wood and weld of each polygon kind.
constexpr int32_t kPolyKindPanels[6][5] = {
    {1, 1, 1, 1, 1},  // shape
    {0, 1, 0, 0, 0},  // picture
    {1, 1, 1, 0, 0},  // text
    {0, 1, 1, 0, 0},  // pattern
    {0, 0, 0, 0, 0},  // gradient
    {1, 1, 0, 1, 1},  // wood
};

static_assert(kObjectPanelCount == cEditorPanelState::kObjectPanelStates);
static_assert(kPolyPanelCount == cEditorPanelState::kPolyPanelStates);

// Applies the states whose wanted value changed; a missing panel still
// counts as applied.
template <class State, size_t N>
void ApplyPanels(editorBaseTools& tools, State (&states)[N], const std::vector<const char*> (&names)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (states[i].wanted == states[i].applied) continue;
    for (const char* name : names[i]) tools.setControlEnabled(name, states[i].wanted != 0);
    states[i].applied = states[i].wanted;
  }
}

}  // namespace

void cEditorPanelState::updatePanels(float frameTime) {
  cDialogBase* menu = FindDialog("select_menu");
  selectMenuVisible = menu != nullptr && menu->IsVisible() ? 1 : 0;

  // Each colour byte reaches its shader divided by 256; a missing shader
  // or uniform is passed over.
  const char* walls[3] = {"sidewall1", "sidewall2", "sidewall3"};
  const char* uniforms[3] = {"color1", "color2", "color3"};
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column)
      cEditorContour::setColorVariable(s_, walls[row], uniforms[column], s_.sideBoxColors[row][column]);
  }
  cEditorContour::setColorVariable(s_, "sideline", "sidelineColor", s_.sidelineColor);

  s_.renderIcons(7, frameTime);

  // Two parked objects are one too many; the current one stays.
  const auto parked =
      std::count_if(s_.placed.begin(), s_.placed.end(), [](const sPlacedObject& o) { return o.isParked(); });
  if (parked >= 2) {
    for (auto it = s_.placed.begin(); it != s_.placed.end(); ++it) {
      if (!it->isParked() || &*it == s_.selectedObject) continue;
      sPlacedObject* gone = &*it;
      cEditorPanels::erasePlacedIf(s_, [gone](const sPlacedObject& o) { return &o == gone; });
      break;
    }
  }

  keepCurrentObject();
  applyObjectPanels();
  applyPolyPanels();
}

void cEditorPanelState::keepCurrentObject() {
  sPlacedObject* current = s_.selectedObject;
  if (current == nullptr || current->isParked() ||
      std::find(s_.selection.begin(), s_.selection.end(), current) != s_.selection.end()) {
    return;
  }
  if (s_.selection.empty()) {
    s_.addPlaced(true);
  } else {
    s_.selectedObject = s_.selection.back();
    if (s_.selectedObject != nullptr) s_.selectLibraryOf(*s_.selectedObject);
  }
  s_.releaseNumberedTargets();
  s_.selectedPolyItem = 0;
  s_.currentSelectionItem = 0;
  s_.buildPanelItems();
}

void cEditorPanelState::applyObjectPanels() {
  const qvector<sPlacedObject*>& selection = s_.selection;
  int32_t object[kObjectPanelCount] = {};
  object[kPlace] = 1;
  object[kSelect] = 1;
  if (s_.selectedObject != nullptr) {
    const bool table = s_.selectedObject->groupID == cEditor::kTableGroup ||
                       std::any_of(selection.begin(), selection.end(), [](const sPlacedObject* o) {
                         return o != nullptr && o->groupID == cEditor::kTableGroup;
                       });
    if (table) {
      object[kPlace] = 0;
      if (selection.size() == 1) object[kGroup] = object[kMesh] = object[kTexture] = 1;
    } else if (selection.size() == 1) {
      object[kPlace] = object[kGroup] = object[kMesh] = object[kTexture] = object[kDelete] = 1;
      const bool still = s_.currentEntry != nullptr && s_.currentEntry->isStatic != 0;
      object[kMove] = object[kRotate] = still ? 0 : 1;
    } else if (selection.size() >= 2) {
      object[kPlace] = 0;
      object[kMove] = object[kRotate] = object[kDelete] = 1;
    } else {
      object[kPlace] = 1;
    }
  }
  for (int32_t i = 0; i < kObjectPanelCount; ++i) objectPanels[i].wanted = object[i];
  ApplyPanels(s_, objectPanels, kObjectPanels);
}

void cEditorPanelState::applyPolyPanels() {
  if (s_.currentPolys == nullptr) return;
  const qvector<sPolyEntry>& polys = *s_.currentPolys;
  int32_t poly[kPolyPanelCount] = {};
  const int32_t index = s_.indexOfPoly(s_.selectedPoly);
  if (index != kNoPoly && polys[index].position.x < kUnplacedPolyX) {
    const int32_t kind = polys[index].isArtwork;
    poly[kPolyMirror] = 1;
    if (kind >= 0 && kind < 6) {
      for (int32_t i = 0; i < 5; ++i) poly[kPolyBorder + i] = kPolyKindPanels[kind][i];
    }
  }
  for (int32_t i = 0; i < kPolyPanelCount; ++i) polyPanels[i].wanted = poly[i];
  ApplyPanels(s_, polyPanels, kPolyPanels);
}

}  // namespace zqv
