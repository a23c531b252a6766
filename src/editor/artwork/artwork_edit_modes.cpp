// What pointer 0, the gamepad and a VR controller do in the edit modes:
// picking by the index colour under the pointer or by a box, placing a
// shape chosen in the panel, and moving, rotating and scaling the
// selection about its pivot.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

constexpr int32_t kLeftShift = 340;
constexpr int32_t kLeftControl = 341;
constexpr int32_t kLampsId = 99990;
constexpr float kSnap = 0.2617994f;  // 15 degrees

bool KeyHeld(int32_t key) {
  cXKernel* kernel = GetKernel();
  cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
  return input != nullptr && input->GetKeyState(key) == INPUT_HELD;
}

bool PolyTool(const std::string& tool) {
  return tool == "move_poly" || tool == "moveplace_poly" || tool == "rotate_poly" || tool == "scale_poly";
}

bool Snapshots(const std::string& tool) {
  return tool == "move_poly" || tool == "moveplace_poly" || tool == "rotate_poly";
}

}  // namespace

void cArtworkEditorHost::updateEditModes(const sPointerEvents& events, float seconds) {
  cEditor2& editor = *m_editor;
  if (events.placementRelease != 0 && editor.tool == "moveplace_poly") {
    editor.removeOffTable();
    editor.resetEditTool();
    editor.tool = "move_poly";
  }
  if (events.released != 0) releasePointer(events);
  if (vrActive != 0) transformByVR();
  if (gamepadActive != 0) transformByGamepad(seconds);
  lastGamepadActive = gamepadActive;
  if (events.pressed != 0) pressPointer(events);
  if (editor.tool == "moveplacenow_poly") startPanelPlacement();
  if (events.held != 0 && events.released == 0) dragPointer(events);
}

// ---- release and press ------------------------------------------------------------------

void cArtworkEditorHost::releasePointer(const sPointerEvents& events) {
  cEditor2& editor = *m_editor;
  sArtworkUpdateState& state = updateState;
  std::string& tool = editor.tool;
  if (tool == "moveplacenow" || tool == "moveplacenow_poly") tool = editor.editMode == "editMesh" ? "create" : "none";
  if (tool == "select" && editor.itemFlag != 0) selectionMarker = 0;
  if (tool == "select_poly" && state.selectPressed != 0) {
    const VECTOR3 p = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    const bool toggle = KeyHeld(kLeftControl);
    const bool shift = KeyHeld(kLeftShift);
    const VECTOR3 a = state.pressPoint;
    const float dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
    const bool box = shift || std::sqrt(dx * dx + dy * dy + dz * dz) > 2.1f;
    if (box) {
      if (!shift && !toggle) editor.selectedPolys.clear();
      editor.rectSelectPolys(a.x, a.z, p.x, p.z, toggle);
      if (editor.selectedPolys.empty()) {
        editor.selectedPoly = kNoPoly;
      } else {
        editor.setActivePolygon(editor.selectedPolys[0]);
      }
    } else {
      pickAt(events.position[0], events.position[1], toggle);
    }
    std::sort(editor.selectedPolys.begin(), editor.selectedPolys.end(), cEditor2::SelectionLayerOrder{&editor});
  }
  if (tool == "move_poly") {
    editor.removeOffTable();
    editor.resetEditTool();
  } else if (tool == "moveplace_poly") {
    editor.removeOffTable();
    editor.resetEditTool();
    tool = "move_poly";
  }
  if (tool == "rotate_poly" || tool == "scale_poly") editor.keepLinkMeshes = 1;
  state.selectPressed = 0;
}

void cArtworkEditorHost::pressPointer(const sPointerEvents& events) {
  cEditor2& editor = *m_editor;
  sArtworkUpdateState& state = updateState;
  const std::string& tool = editor.tool;
  if (tool != "moveplacenow" && tool != "moveplacenow_poly") {
    state.dragReference[0] = events.position[0];
    state.dragReference[1] = events.position[1];
  }
  const bool polys = editor.currentGroup != nullptr;
  if (polys && editor.selectedPoly != kNoPoly && PolyTool(tool)) {
    state.pressPoint = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    if (tool == "rotate_poly" || tool == "scale_poly") editor.keepLinkMeshes = 0;
    if (tool == "move_poly" && KeyHeld(kLeftShift)) editor.duplicateSelectedPolys();
    if (tool == "moveplace_poly") {
      editor.duplicateSelectedPolys();
      // A linked set keeps its shape with its first linked member on the
      // press point; an unlinked polygon goes there itself.
      const VECTOR3 target = state.pressPoint;
      bool anchored = false;
      VECTOR3 anchor{0, 0, 0};
      for (int32_t id : editor.selectedPolys) {
        const int32_t index = editor.findPoly(id);
        if (index == kNoPoly || (*editor.currentGroup)[index].linkGroup == 0) continue;
        anchor = (*editor.currentGroup)[index].position;
        anchored = true;
        break;
      }
      for (int32_t id : editor.selectedPolys) {
        const int32_t index = editor.findPoly(id);
        if (index == kNoPoly) continue;
        sArtworkPoly& poly = (*editor.currentGroup)[index];
        if (poly.linkGroup != 0 && anchored) {
          poly.position = poly.position.Add(target.Sub(anchor));
        } else {
          poly.position = target;
        }
      }
    }
    snapshotSelection();
  }
  if (polys && tool == "select_poly") {
    state.pressPoint = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    state.selectPressed = 1;
  }
  if (tool == "select") {
    state.dragReference[0] = events.position[0];
    state.dragReference[1] = events.position[1];
    state.pressPoint = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    if (editor.itemFlag == 0) state.selectPressed = 1;
  }
}

void cArtworkEditorHost::startPanelPlacement() {
  cEditor2& editor = *m_editor;
  sArtworkUpdateState& state = updateState;
  // The first press on the playfield, or the first movement of a held
  // pointer: the drag reference is not renewed in this mode.
  const float dx = state.lastPress[0] - state.dragReference[0];
  const float dy = state.lastPress[1] - state.dragReference[1];
  if (!(dx * dx + dy * dy > 0.0f)) return;
  if (auto* radio = static_cast<cDialogRadioPanel*>(FindDialogRadioPanel("build_radio")))
    radio->SetIndex(1, true, false);
  editor.closeSelectMenu();
  const int32_t index = editor.findPoly(editor.selectedPoly);
  if (editor.selectedPoly == kNoPoly || index == kNoPoly) return;
  if ((*editor.currentGroup)[index].kind == sArtworkPoly::kRainbow) return;
  editor.toolBeforePlacing = editor.tool;
  editor.tool = "moveplace_poly";
  pressConsumed = 1;
  state.pressPoint = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
  editor.duplicateSelectedPolys();
  for (int32_t id : editor.selectedPolys) {
    const int32_t found = editor.findPoly(id);
    if (found == kNoPoly) continue;
    (*editor.currentGroup)[found].moveOrigin = state.pressPoint;
    (*editor.currentGroup)[found].savedRotate = 0.0f;
  }
}

// ---- picking ---------------------------------------------------------------------------------

int32_t cArtworkEditorHost::pickIndex(float x, float y) {
  cEditor2& editor = *m_editor;
  editor.renderPickPass();
  cTexture* texture = editor.m_manTexture != nullptr ? editor.m_manTexture->Lookup("rtg_indx_tx") : nullptr;
  // A missing target, or one that cannot be read, reads white: nothing.
  if (texture == nullptr) return 0;
  const int32_t width = texture->GetWidth();
  const int32_t height = texture->GetHeight();
  const int32_t px = static_cast<int32_t>(static_cast<float>(width) * x);
  const int32_t py = static_cast<int32_t>(static_cast<float>(height) * y);
  if (!(x >= 0.0f) || !(y >= 0.0f) || px < 0 || py < 0 || px >= width || py >= height) return 0;
  const uint8_t* pixels = texture->Lock(1);
  if (pixels == nullptr) return 0;
  const uint8_t* p = pixels + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
  const uint32_t red = p[0], green = p[1], blue = p[2];
  texture->Unlock();
  if (red == 255 && green == 255 && blue == 255) return 0;
  return static_cast<int32_t>((red >> 1) << 14 | (green >> 1) << 7 | (blue >> 1));
}

void cArtworkEditorHost::pickAt(float x, float y, bool toggle) {
  cEditor2& editor = *m_editor;
  const int32_t id = pickIndex(x, y);
  if (id == 0) {
    editor.selectedPolys.clear();
    return;
  }
  selectionMarker = 0;
  if (id == kLampsId && editor.currentGroupKey == "0") {
    editor.selectedPolys.clear();
    editor.selectedPoly = kNoPoly;
    editor.lampMarks().lampBorderMode = 1;
    return;
  }
  if (editor.currentGroup == nullptr || id == kNoPoly) return;
  const int32_t index = editor.findPoly(id);
  if (index == kNoPoly || (*editor.currentGroup)[index].kind == sArtworkPoly::kRainbow) return;
  editor.lampMarks().lampBorderMode = 0;
  editor.setActivePolygon(id);
  std::printf("selPoly  %d \n", id);
  editor.selectPoly(editor.selectedPoly, !toggle, toggle);
  editor.resetEditTool();
}

// ---- transforms -------------------------------------------------------------------------------

void cArtworkEditorHost::snapshotSelection() {
  cEditor2& editor = *m_editor;
  if (editor.currentGroup == nullptr) return;
  for (int32_t id : editor.selectedPolys) {
    const int32_t index = editor.findPoly(id);
    if (index == kNoPoly) continue;
    sArtworkPoly& poly = (*editor.currentGroup)[index];
    poly.moveOrigin = poly.position;
    poly.savedRotate = poly.rotate;
  }
}

void cArtworkEditorHost::rotateSelection(float radians) {
  cEditor2& editor = *m_editor;
  if (editor.currentGroup == nullptr || editor.selectedPoly == kNoPoly) return;
  const VECTOR3 pivot = editor.polyPivot;
  for (int32_t id : editor.selectedPolys) {
    const int32_t index = editor.findPoly(id);
    if (index == kNoPoly) continue;
    sArtworkPoly& poly = (*editor.currentGroup)[index];
    const float dx = poly.moveOrigin.x - pivot.x;
    const float dz = poly.moveOrigin.z - pivot.z;
    const float squared = dx * dx + dz * dz;
    const float r = squared > 1e-30f ? std::sqrt(squared) : 0.0f;
    const float b = std::atan2(dz, dx) + radians;
    poly.position.x = pivot.x + r * std::cos(b);
    poly.position.z = pivot.z + r * std::sin(b);
    // A mirrored polygon turns the other way.
    const float flip = 1.0f - 2.0f * static_cast<float>((poly.mirroredX != 0) != (poly.mirroredY != 0));
    poly.rotate = poly.savedRotate - flip * radians;
  }
}

void cArtworkEditorHost::scaleSelection(float amount) {
  cEditor2& editor = *m_editor;
  if (editor.currentGroup == nullptr || editor.selectedPoly == kNoPoly) return;
  for (int32_t id : editor.selectedPolys) {
    const int32_t index = editor.findPoly(id);
    if (index == kNoPoly) continue;
    float& scale = (*editor.currentGroup)[index].scale;
    scale += amount;
    if (!(scale > 0.15f)) scale = 0.15f;
    if (scale >= 4.0f) scale = 4.0f;
  }
}

void cArtworkEditorHost::transformByVR() {
  cEditor2& editor = *m_editor;
  const std::string& tool = editor.tool;
  if (tool == "rotate_poly" || tool == "scale_poly") editor.keepLinkMeshes = triggerHeld == 0 ? 1 : 0;
  if (Snapshots(tool)) snapshotSelection();
  if (tool == "move_poly" || tool == "moveplace_poly") {
    if (editor.currentGroup == nullptr || editor.selectedPoly == kNoPoly) return;
    for (int32_t id : editor.selectedPolys) {
      const int32_t index = editor.findPoly(id);
      if (index != kNoPoly) (*editor.currentGroup)[index].position = vrPoint;
    }
  } else if (tool == "rotate_poly") {
    rotateSelection(0.0f);
  } else if (tool == "scale_poly") {
    scaleSelection(0.0f);
  }
}

void cArtworkEditorHost::transformByGamepad(float seconds) {
  cEditor2& editor = *m_editor;
  sArtworkUpdateState& state = updateState;
  if (state.cursorStarted == 0) {
    state.cursorStarted = 1;
    state.cursor = state.previousCursor = {0.0f, placeHeight, 0.0f};
  }
  if ((buttonFlags & 2) == 0) {
    state.stickSum[0] += stick[0] * 0.1f * seconds;
    state.stickSum[1] += stick[1] * 0.1f * seconds;
    VECTOR3 right, forward;
    cameraGroundAxes(right, forward);
    state.cursor = state.cursor.Add(right.Scale(stick[0])).Add(forward.Scale(stick[1]));
  }
  // The first frame of gamepad use only moves the cursor and the sum.
  if (gamepadActive != lastGamepadActive) {
    state.previousStickSum[0] = state.stickSum[0];
    state.previousStickSum[1] = state.stickSum[1];
    state.previousCursor = state.cursor;
  }
  const float sumChange = state.stickSum[0] - state.previousStickSum[0] + state.stickSum[1] - state.previousStickSum[1];
  const VECTOR3 cursorChange = state.cursor.Sub(state.previousCursor);
  state.previousStickSum[0] = state.stickSum[0];
  state.previousStickSum[1] = state.stickSum[1];
  state.previousCursor = state.cursor;

  const std::string& tool = editor.tool;
  if (tool == "rotate_poly" || tool == "scale_poly") editor.keepLinkMeshes = stick[0] == 0.0f && stick[1] == 0.0f;
  if (Snapshots(tool)) snapshotSelection();
  if (tool == "move_poly" || tool == "moveplace_poly") {
    if (editor.currentGroup == nullptr || editor.selectedPoly == kNoPoly) return;
    for (int32_t id : editor.selectedPolys) {
      const int32_t index = editor.findPoly(id);
      if (index == kNoPoly) continue;
      VECTOR3& position = (*editor.currentGroup)[index].position;
      position = position.Add(cursorChange);
    }
  } else if (tool == "rotate_poly") {
    rotateSelection(sumChange * 10.0f);
  } else if (tool == "scale_poly") {
    scaleSelection(sumChange * 10.0f);
  }
}

void cArtworkEditorHost::dragPointer(const sPointerEvents& events) {
  cEditor2& editor = *m_editor;
  sArtworkUpdateState& state = updateState;
  const float screenX = events.position[0] - state.dragReference[0];
  const float screenY = events.position[1] - state.dragReference[1];
  state.dragReference[0] = events.position[0];
  state.dragReference[1] = events.position[1];
  const std::string& tool = editor.tool;
  const VECTOR3 press = state.pressPoint;
  if (tool == "move_poly" || tool == "moveplace_poly") {
    VECTOR3 p = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    if (KeyHeld(kLeftControl)) {
      // One axis: the one moved along most; equal changes keep x.
      if (std::fabs(p.x - press.x) > std::fabs(p.z - press.z)) {
        p.z = press.z;
      } else {
        p.x = press.x;
      }
    }
    if (editor.currentGroup == nullptr || editor.selectedPoly == kNoPoly) return;
    const VECTOR3 moved = p.Sub(press);
    for (int32_t id : editor.selectedPolys) {
      const int32_t index = editor.findPoly(id);
      if (index == kNoPoly) continue;
      sArtworkPoly& poly = (*editor.currentGroup)[index];
      poly.position = poly.moveOrigin.Add(moved);
    }
  } else if (tool == "rotate_poly") {
    const VECTOR3 p = editor.screenToPlane(placeHeight, pointer[0], pointer[1]);
    const VECTOR3 pivot = editor.polyPivot;
    float a = std::atan2(p.z - pivot.z, p.x - pivot.x) - std::atan2(press.z - pivot.z, press.x - pivot.x);
    if (KeyHeld(kLeftControl)) a = std::floor(a / kSnap) * kSnap;
    rotateSelection(a);
  } else if (tool == "scale_poly") {
    scaleSelection((screenX + screenY) * 2.0f);
  }
}

}  // namespace zqv
