// The table editor's pointer tools: what a press, a drag and a release of
// the left button do to the placed objects and to the current object's
// texture polygons, by the current tool; picking reads one pixel of an
// index pass drawn at the click.
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/editor_print.h"
#include "editor/editor_screen.h"
#include "editor/internal/compose.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

namespace {

constexpr int32_t kShift = 340;
constexpr int32_t kCtrl = 341;
constexpr float kClickDistance = 0.1f;
constexpr float kSnap = 3.14159265358979f / 12.0f;  // 15 degrees
constexpr int32_t kPointers = 25;

bool Held(cXControll* input, int32_t key) { return input->GetKeyState(key) == 1; }
bool Down(cXControll* input, int32_t key) {
  const int32_t state = input->GetKeyState(key);
  return state == 1 || state == 3;
}

// The turn about the pivot from the anchor to q, snapped with Ctrl.
float TurnDelta(const VECTOR3& pivot, const VECTOR3& anchor, const VECTOR3& q, bool snap) {
  float delta = std::atan2(q.z - pivot.z, q.x - pivot.x) - std::atan2(anchor.z - pivot.z, anchor.x - pivot.x);
  if (snap) delta = std::floor(delta / kSnap) * kSnap;
  return delta;
}

// The start point turned about the pivot in x and z.
void TurnAbout(const VECTOR3& pivot, const VECTOR3& start, float delta, VECTOR3& out) {
  const float ox = start.x - pivot.x;
  const float oz = start.z - pivot.z;
  const float r = std::sqrt(ox * ox + oz * oz);
  const float theta = std::atan2(oz, ox) + delta;
  out.x = pivot.x + r * std::cos(theta);
  out.z = pivot.z + r * std::sin(theta);
}

// -1 when exactly one mirror flag is set: the turn runs the other way.
float TurnSign(int32_t mirrorA, int32_t mirrorB) { return ((mirrorA != 0) != (mirrorB != 0)) ? -1.0f : 1.0f; }

// Ctrl keeps a move on its longer axis.
VECTOR3 Constrained(VECTOR3 q, const VECTOR3& anchor, bool constrain) {
  if (!constrain) return q;
  if (std::fabs(q.x - anchor.x) > std::fabs(q.z - anchor.z)) {
    q.z = anchor.z;
  } else {
    q.x = anchor.x;
  }
  return q;
}

}  // namespace

uint32_t cEditor::readPixel(const char* textureName, float x, float y, bool flip) {
  cTexture* texture = m_manTexture != nullptr && textureName != nullptr ? m_manTexture->Lookup(textureName) : nullptr;
  if (texture == nullptr) return 0;
  const int32_t width = texture->GetWidth();
  const int32_t height = texture->GetHeight();
  const float fx = x * static_cast<float>(width);
  const float fy = y * static_cast<float>(height);
  // NaN and far values are outside before any cast.
  if (!(fx >= 0.0f && fy >= 0.0f && fx < static_cast<float>(width) && fy < static_cast<float>(height))) return 0;
  const auto px = static_cast<int32_t>(fx);
  auto py = static_cast<int32_t>(fy);
  if (flip) py = height - 1 - py;
  const uint8_t* pixels = texture->Lock(1);
  if (pixels == nullptr) return 0xFFFFFFFFu;
  const uint8_t* p = pixels + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
  const uint32_t value = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]);
  texture->Unlock();
  return value;
}

int32_t cEditorCompose::polyIdOfPick(uint32_t rgb) {
  const uint32_t red = (rgb >> 16) & 255;
  const uint32_t green = (rgb >> 8) & 255;
  const uint32_t blue = rgb & 255;
  return static_cast<int32_t>((red >> 1) << 14 | (green >> 1) << 7 | (blue >> 1));
}

VECTOR3 c_Editor::planePoint(float px, float py, float h, bool objectSpace) {
  VECTOR3 q = m_editor->screenToPlane(h, px, py);
  if (objectSpace && m_editor->selectedObject != nullptr) {
    MATRIX4 inverse;
    if (MatrixInverse(&inverse, m_editor->render().currentPlacement)) TransformPoint(&q, q, inverse);
  }
  return q;
}

sPolyEntry* c_Editor::polyById(int32_t id) {
  if (m_editor->currentPolys == nullptr) return nullptr;
  const int32_t index = m_editor->indexOfPoly(id);
  return index != kNoPoly ? &(*m_editor->currentPolys)[index] : nullptr;
}

void c_Editor::runPointerTools(float h) {
  cXControll* input = GetKernel()->m_controll;
  if (input == nullptr || m_editor == nullptr) return;
  if (!pressConsumed) {
    for (int32_t i = 0; i < kPointers; ++i) {
      if (IsDialogPointerCaptured(i, true)) captured = true;
    }
  }
  const int32_t state = input->GetTouchState(0);
  noteStatusPress(state);
  float px = 0, py = 0;
  bool down = false, pressed = false, released = false;
  if ((state & 2) != 0) {
    // Every press starts the pointer's way afresh, the one a control holds too.
    input->GetTouchPosition(0, &pressX, &pressY);
    lastX = pressX;
    lastY = pressY;
  }
  // A press on a library cell is held by the cell's button; the item carried
  // out of it still follows the press point and the pointer.
  const std::string& tool = m_editor->toolName;
  if (captured && (tool == "moveplacenow" || tool == "moveplacenow_poly")) carriedFromCell = true;
  if ((!captured || carriedFromCell) && (state & 1) != 0) {
    down = true;
    input->GetTouchPosition(0, &px, &py);
    pressed = (state & 2) != 0;
  }
  if ((state & 4) != 0) {
    input->GetTouchPosition(0, &px, &py);
    notePutDown();
    carriedFromCell = false;
    if (pressConsumed || captured) {
      pressConsumed = false;
      captured = false;
      pressed = false;
      down = false;
    } else {
      onRelease(px, py, h);
      released = true;
      anchorValid = false;
    }
  }
  if (pressed && !released) onPress(px, py, h);
  placeFromGrid(h);
  if (down && !released) onDrag(px, py, h);
}

// What a release ends the carrying of (from the grid or "Place again"),
// whether or not the release is then taken by a control or a panel.
void c_Editor::notePutDown() {
  cEditor& e = *m_editor;
  if (e.toolName == "moveplace" && e.selectedObject != nullptr) {
    const sPlacedObject& object = *e.selectedObject;
    XLog(LOG_INFO, "c_Editor", "Object %s of group %s put down at %.1f %.1f.", object.placeID.c_str(),
         object.groupID.c_str(), object.position.x, object.position.z);
  }
  if (e.toolName == "moveplace_poly") {
    if (const sPolyEntry* poly = polyById(e.selectedPoly)) {
      XLog(LOG_INFO, "c_Editor", "Polygon %d put down at %.1f %.1f.", poly->polyID, poly->position.x, poly->position.z);
    }
  }
}

void c_Editor::onRelease(float px, float py, float h) {
  cEditor& e = *m_editor;
  if (e.toolName == "moveplacenow" || e.toolName == "moveplacenow_poly") {
    e.toolName = e.editMode == "editMesh" ? "create" : "none";
  }
  if (e.toolName == "select") releaseSelect(px, py, h);
  if (e.toolName == "select_poly" && anchorValid) releaseSelectPoly(px, py, h);
  if (e.toolName == "move_poly") {
    e.dropPolygonsOutside();
    e.refreshPanels();
  }
  if (e.toolName == "moveplace_poly") {
    e.dropPolygonsOutside();
    e.refreshPanels();
    e.toolName = "move_poly";
  }
  if (e.toolName == "moveplace") {
    if (e.selectedObject != nullptr && e.isOffTable(*e.selectedObject)) {
      e.selectedObject->position = {kParkedX, 0.0f, 0.0f};
    }
    e.toolName = "move";
  }
  if (e.toolName == "rotate_poly" || e.toolName == "scale_poly") polyTransformed = true;
  anchorValid = false;
}

void c_Editor::releaseSelect(float px, float py, float h) {
  cEditor& e = *m_editor;
  cXControll* input = GetKernel()->m_controll;
  const VECTOR3 q = planePoint(px, py, h, false);
  const bool ctrl = Held(input, kCtrl);
  e.selectedObject = nullptr;
  if (e.polyMode) e.rebuildPolyTexture(false);
  if (Down(input, kShift) && anchorValid) {
    e.rectSelectPlaced(anchor, q, ctrl);
    if (!e.selection.empty()) e.selectedObject = e.selection.front();
  } else if (anchorValid && q.Sub(anchor).Length() > kClickDistance) {
    if (!ctrl) e.selection.clear();
    e.rectSelectPlaced(anchor, q, ctrl);
    if (!e.selection.empty()) e.selectedObject = e.selection.front();
  } else {
    pickPlacedAt(px, py, ctrl);
  }
  if (e.selectedObject != nullptr) {
    e.updateSelectionPivot();
    e.selectLibraryOf(*e.selectedObject);
    e.referenceMode = false;
    if (e.polyMode) {
      e.openEditedTexture();
      e.rebuildPolyTexture(true);
    }
    for (sPlacedObject* object : e.selection) {
      object->dragPosition = object->position;
      object->dragRotation = object->rotationy;
    }
    e.hideSelectionItem = 0;
    e.refreshPanels();
  }
}

void c_Editor::pickPlacedAt(float px, float py, bool ctrl) {
  cEditor& e = *m_editor;
  e.pickNames.clear();
  e.highestPickId = 0;
  e.renderIndexPass();
  uint32_t v = e.readPixel("rtg_indx_tx", px, py, false) & 0xFFFFFFu;
  if (v == 0xFFFFFFu) v = 0;
  if (v != 0 && v <= static_cast<uint32_t>(std::max(e.highestPickId, 0))) {
    EditorPrint("%d \n", static_cast<int32_t>(v));
    auto it = e.placed.begin();
    std::advance(it, static_cast<long>(v - 1));
    e.selectedObject = &*it;
    if (!ctrl) e.selection.clear();
    e.selectPlaced(e.selectedObject, true);
  }
}

void c_Editor::releaseSelectPoly(float px, float py, float h) {
  cEditor& e = *m_editor;
  cXControll* input = GetKernel()->m_controll;
  const VECTOR3 q = planePoint(px, py, h, false);
  const bool ctrl = Held(input, kCtrl);
  const auto rectangle = [&] {
    e.rectSelectPolys(anchor, q, ctrl);
    e.updateCurrentPoly();
    e.sortPolySelection();
  };
  if (Held(input, kShift)) {
    rectangle();
  } else if (q.Sub(anchor).Length() > kClickDistance) {
    if (!ctrl) e.selectedPolys.clear();
    rectangle();
  } else {
    pickPolyAt(px, py, ctrl);
  }
}

void c_Editor::pickPolyAt(float px, float py, bool ctrl) {
  cEditor& e = *m_editor;
  e.currentPickId = 1;
  cXD3D* device = GetKernel()->m_d3d;
  cRenderTarget* index = e.m_manRenderTarget != nullptr ? e.m_manRenderTarget->Lookup("rtg_indx") : nullptr;
  if (e.selectedObject != nullptr && device != nullptr && index != nullptr && e.m_manShader != nullptr) {
    e.m_manShader->SetOverride(e.m_manShader->Lookup("ed_color_indx"));
    device->SetRenderTarget(index);
    device->Clear(3, 1, 1, 1, 1);
    e.drawPolygons(2, "ed_color_indx", "ed_color_indx_tx", e.selectedObject->placeID.c_str(), 0, false);
    e.m_manShader->SetOverride(nullptr);
    device->RestoreOriginalRenderTarget();
  }
  uint32_t v = e.readPixel("rtg_indx_tx", px, py, false) & 0xFFFFFFu;
  if (v == 0xFFFFFFu) v = 0;
  const int32_t id = cEditorCompose::polyIdOfPick(v);
  if (id != 0) {
    sPolyEntry* poly = polyById(id);
    if (id != kNoPoly && poly != nullptr && poly->isArtwork != 4) {
      e.setCurrentPoly(id);
      EditorPrint("selPoly  %d \n", id);
      e.selectPoly(e.selectedPoly, !ctrl, ctrl);
      e.refreshPanels();
    }
  } else {
    e.selectedPolys.clear();
  }
  e.sortPolySelection();
}

void c_Editor::onPress(float px, float py, float h) {
  cEditor& e = *m_editor;
  cXControll* input = GetKernel()->m_controll;
  const std::string& tool = e.toolName;
  if (tool == "moveplacenow" || tool == "moveplacenow_poly") {
    lastX = px;
    lastY = py;
  }
  if (tool == "move" || tool == "moveplace" || tool == "rotate") {
    lastX = px;
    lastY = py;
    if (tool == "move" && Held(input, kShift)) {
      e.duplicateSelected();
      lightmapReset = true;
    }
    anchor = planePoint(px, py, h, false);
    for (sPlacedObject* object : e.selection) {
      if (tool == "moveplace") object->position = {anchor.x, 0.0f, anchor.z};
      object->dragPosition = object->position;
      object->dragRotation = object->rotationy;
    }
    e.updateSelectionPivot();
  }
  const bool polyTool =
      tool == "move_poly" || tool == "moveplace_poly" || tool == "rotate_poly" || tool == "scale_poly";
  if (e.currentPolys != nullptr && e.selectedPoly != kNoPoly && polyTool) {
    lastX = px;
    lastY = py;
    anchor = planePoint(px, py, h, true);
    if (tool == "rotate_poly" || tool == "scale_poly") polyTransformed = false;
    if (tool == "move_poly" && Held(input, kShift)) e.duplicateSelectedPolys();
    if (tool == "moveplace_poly") {
      e.duplicateSelectedPolys();
      std::vector<std::pair<int32_t, VECTOR3>> references;  // link group -> its first member's position
      for (int32_t id : e.selectedPolys) {
        sPolyEntry* poly = polyById(id);
        if (poly == nullptr) continue;
        if (poly->linkGroup == 0) {
          poly->position = anchor;
          continue;
        }
        auto found = std::find_if(references.begin(), references.end(),
                                  [&](const auto& r) { return r.first == poly->linkGroup; });
        if (found == references.end()) {
          references.emplace_back(poly->linkGroup, poly->position);
          found = references.end() - 1;
        }
        poly->position = poly->position.Add(anchor.Sub(found->second));
      }
    }
    for (int32_t id : e.selectedPolys) {
      if (sPolyEntry* poly = polyById(id)) {
        poly->dragPosition = poly->position;
        poly->dragRotate = poly->rotate;
      }
    }
  }
  if (e.currentPolys != nullptr && tool == "select_poly") {
    anchor = planePoint(px, py, h, false);
    anchorValid = true;
  }
  if (tool == "select") {
    lastX = px;
    lastY = py;
    anchor = planePoint(px, py, h, false);
    if (!e.polyMode) anchorValid = true;
  }
}

void c_Editor::placeFromGrid(float h) {
  cEditor& e = *m_editor;
  const bool moved = std::hypot(pressX - lastX, pressY - lastY) > 0.0f;
  const auto leaveGrid = [&](const char* radio) {
    if (auto* panel = dynamic_cast<cDialogRadioPanel*>(FindDialogRadioPanel(radio))) panel->SetIndex(2, true, false);
    if (cDialogBase* menu = FindDialog("select_menu")) DialogEffects().AddVisible(menu, false, false);
  };
  float px = lastX, py = lastY;
  GetKernel()->m_controll->GetTouchPosition(0, &px, &py);
  // Without a current entry there is nothing to place.
  if (e.toolName == "moveplacenow" && moved && e.currentEntry != nullptr && e.currentEntry->isStatic == 0) {
    leaveGrid("build_radio2");
    e.newPlacedFromEntry(true);
    e.referenceMode = false;
    e.toolName = "moveplace";
    pressConsumed = true;
    lightmapReset = true;
    anchor = planePoint(px, py, h, false);
    for (sPlacedObject* object : e.selection) {
      object->position = {anchor.x, 0.0f, anchor.z};
      object->dragPosition = object->position;
      object->dragRotation = object->rotationy;
    }
  }
  if (e.toolName == "moveplacenow_poly" && moved) {
    leaveGrid("build_radio");
    sPolyEntry* current = polyById(e.selectedPoly);
    if (current != nullptr && current->isArtwork != 4) {
      e.toolName = "moveplace_poly";
      pressConsumed = true;
      anchor = planePoint(px, py, h, true);
      e.duplicateSelectedPolys();
      for (int32_t id : e.selectedPolys) {
        if (sPolyEntry* poly = polyById(id)) {
          poly->dragPosition = anchor;
          poly->dragRotate = 0.0f;
        }
      }
    }
  }
}

void c_Editor::onDrag(float px, float py, float h) {
  cEditor& e = *m_editor;
  cXControll* input = GetKernel()->m_controll;
  const float dx = px - lastX;
  const float dy = py - lastY;
  lastX = px;
  lastY = py;
  const bool ctrl = Held(input, kCtrl);
  const std::string& tool = e.toolName;
  if (e.currentPolys != nullptr && e.selectedPoly != kNoPoly) {
    if (tool == "move_poly" || tool == "moveplace_poly") {
      const VECTOR3 q = Constrained(planePoint(px, py, h, true), anchor, ctrl);
      for (int32_t id : e.selectedPolys) {
        if (sPolyEntry* poly = polyById(id)) poly->position = poly->dragPosition.Add(q.Sub(anchor));
      }
    }
    if (tool == "rotate_poly") {
      const float delta = TurnDelta(e.pivot, anchor, planePoint(px, py, h, false), ctrl);
      for (int32_t id : e.selectedPolys) {
        sPolyEntry* poly = polyById(id);
        if (poly == nullptr) continue;
        TurnAbout(e.pivot, poly->dragPosition, delta, poly->position);
        poly->rotate = poly->dragRotate - TurnSign(poly->mirroredX, poly->mirroredY) * delta;
      }
    }
    if (tool == "scale_poly") {
      for (int32_t id : e.selectedPolys) {
        if (sPolyEntry* poly = polyById(id)) poly->scale = std::clamp(poly->scale + (dx + dy) * 2.0f, 0.15f, 4.0f);
      }
    }
  }
  if (e.selectedObject != nullptr) {
    if (tool == "move" || tool == "moveplace") {
      const VECTOR3 q = Constrained(planePoint(px, py, h, false), anchor, ctrl);
      for (sPlacedObject* object : e.selection) object->position = object->dragPosition.Add(q.Sub(anchor));
    }
    if (tool == "rotate") {
      const float delta = TurnDelta(e.pivot, anchor, planePoint(px, py, h, false), ctrl);
      for (sPlacedObject* object : e.selection) {
        TurnAbout(e.pivot, object->dragPosition, delta, object->position);
        object->rotationy = object->dragRotation - TurnSign(object->mirroredX, object->mirroredZ) * delta;
      }
    }
  }
}

}  // namespace zqv
