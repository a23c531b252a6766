// The selection panel's pictures, rendered by the editor itself: each
// pending item into its own 160 x 160 target with a camera of its own, a
// few a frame from the back of the list, and put on its grid cell.
#include <algorithm>
#include <cmath>

#include "draw2d/sprite_manager.h"
#include "editor/editor.h"
#include "editor/internal/contour.h"
#include "editor/internal/icons.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "model/object_entry.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

constexpr int32_t kIconSide = 160;
constexpr float kRadToDeg = 57.29577951308232f;
// The colour modes show a palette colour on a fixed shape.
constexpr uint32_t kColourShape = 8;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

bool IsColourMode(const std::string& mode) {
  return mode == "editColorBGRD" || mode == "editColorsideline" || mode == "editColorBorder" ||
         mode == "editSideBoxcolor";
}

}  // namespace

bool editorBaseTools::beginIconTarget(int32_t number) {
  if (m_manTexture == nullptr || m_manRenderTarget == nullptr || m_d3d == nullptr) return false;
  const std::string name = "rtg_icon" + std::to_string(number);
  cTexture* texture = m_manTexture->Create(name + "_tx", 1, kIconSide, kIconSide, 1);
  m_manRenderTarget->Create(name, texture, nullptr, nullptr, nullptr);
  cRenderTarget* target = m_manRenderTarget->Lookup(name);
  if (target == nullptr) return false;
  savedCustomViewport = m_d3d->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT);
  m_d3d->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  m_d3d->SetRenderTarget(target);
  m_d3d->Clear(3, 0.3f, 0.3f, 0.3f, 0.6f);
  return true;
}

void cEditorIcons::aimIconCamera(cEditor& s, const VECTOR3& eye, const VECTOR3& target, float fieldOfView) {
  s.m_manCamera->SetNearFar(10.0f, 1000.0f);
  s.m_manCamera->SetUp({0.0f, 1.0f, 0.0f});
  s.m_manCamera->SetMode(cManCamera::MODE_FREE);
  s.m_manCamera->SetEyeInput(eye);
  s.m_manCamera->SetTargetInput(target);
  s.m_manCamera->SetFov(fieldOfView);
  s.m_manCamera->Update(0.01f);
  s.m_manCamera->Snap();
}

void cEditorIcons::iconView(const float box[6], int32_t iconCamera, VECTOR3& eye, float& fieldOfView,
                            std::string& sizeText) {
  // An empty box (no model) counts as a point.
  const float x = std::max(0.0f, box[3] - box[0]);
  const float y = std::max(0.0f, box[4] - box[1]);
  const float z = std::max(0.0f, box[5] - box[2]);
  const auto whole = [](float v) { return std::to_string(static_cast<int64_t>(std::ceil(std::min(v, 1e9f)))); };
  sizeText = whole(x) + "x" + whole(z);
  const int32_t shape = (y < x && y < z) ? 1 : (z < x && z < y) ? 2 : 0;
  const float largest = std::max({x, y, z});
  const float d = largest < 15.0f ? 50.0f : largest;
  const float h = d * 20.0f / 50.0f;
  switch (iconCamera) {
    case 1: eye = {0, d, -h}; break;
    case 2: eye = {0, -d, -h}; break;
    case 3: eye = {0, h, -d}; break;
    case 4: eye = {0, h, d}; break;
    case 5: eye = {d, h, 0}; break;
    case 6: eye = {-d, h, 0}; break;
    default: eye = shape == 0 ? VECTOR3{d, h, 0} : VECTOR3{0, h, -d}; break;
  }
  fieldOfView = 70.0f;
  if (largest < 15.0f && largest > 0.0f) fieldOfView = std::atan2(1.7f * largest, eye.Length()) * kRadToDeg;
}

void cEditorIcons::setCellControls(const sPanelItem& item, const std::string* sizeText) {
  if (item.number >= 41) return;
  const std::string cell = std::to_string(item.number);
  if (cDialogBase* button = FindDialogButton(("gridButton" + cell).c_str())) {
    static_cast<cDialogButton*>(button)->SetTexture(("rtg_icon" + cell + "_tx").c_str());
  }
  if (cDialogBase* dialog = FindDialog("gridDialog" + cell)) dialog->SetVisible(true, true);
  if (!item.label.empty()) {
    if (cDialogBase* text = FindDialogText(("bord_text_" + cell).c_str())) text->SetTextUtf8(item.label);
  }
  if (sizeText != nullptr) {
    if (cDialogBase* text = FindDialogText(("bord_textb_" + cell).c_str())) text->SetTextUtf8(*sizeText);
  }
}

void cEditorIcons::drawObjectIcon(cEditor& s, const sPanelItem& item) {
  sLibraryGroup* group = item.group;
  aimIconCamera(s, {0, 130, -10}, {0, 0, 0}, 70.0f);
  cShader* shader = s.m_manShader->Lookup("ed_icon");
  if (shader == nullptr) shader = s.m_manShader->GetShader("shader/editor/", "ed_icon", 1);
  s.m_manShader->SetOverride(shader);

  MATRIX4 identity;
  MatrixIdentity(&identity);
  float box[6] = {1e16f, 1e16f, 1e16f, -1e16f, -1e16f, -1e16f};
  const auto merge = [&](sLibraryEntry* entry) {
    float part[6];
    s.modelParts_.getPartBounds(group, entry, identity, part);
    for (int32_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], part[a]);
      box[a + 3] = std::max(box[a + 3], part[a + 3]);
    }
  };
  if (group != nullptr) {
    for (sLibraryEntry& base : group->bases) merge(&base);
  }
  if (item.entry != nullptr) merge(item.entry);

  VECTOR3 eye;
  float fieldOfView = 70.0f;
  std::string sizeText;
  cEditorIcons::iconView(box, group != nullptr ? group->iconcamera : 0, eye, fieldOfView, sizeText);
  // A part made standing on the table (its foot at the playfield's height,
  // far above the origin the camera looks at) is seen from its foot as one
  // made at the origin is from there.
  const float foot = box[1] <= box[4] && box[1] > 0.0f ? box[1] : 0.0f;
  aimIconCamera(s, {eye.x, eye.y + foot, eye.z}, {0, foot, 0}, fieldOfView);

  s.modelParts_.drawReferences = s.referenceMode ? 0 : 1;
  s.modelParts_.drawBases = item.kind == 1 ? 0 : 1;
  if (item.number == s.currentSelectionItem) {
    s.modelParts_.drawReferences = 1;
    s.modelParts_.drawBases = 1;
    const auto draw = [&] {
      if (s.selectedObject != nullptr) {
        s.modelParts_.updateGroupParts(s.rememberedGroup, identity, s.selectedObject->placeID);
      } else {
        s.modelParts_.loadGroupParts(s.rememberedGroup, identity, item.entry, item.value, nullptr);
      }
    };
    draw();
    s.modelParts_.drawCurrentGroupOnly = 1;
    s.render_.beginContourMask(false);
    draw();
    s.render_.beginContourLines();
    draw();
    cEditorContour::endContour(s);
    s.modelParts_.drawCurrentGroupOnly = 0;
    return;
  }
  s.modelParts_.loadGroupParts(group, identity, item.entry, item.value, nullptr);
  setCellControls(item, s.editMode == "editMesh" ? &sizeText : nullptr);
}

// A flat icon's meshes, colour and size.
struct sFlatIcon {
  uint32_t colour = 0;
  VECTOR3 size{10, 10, 10};
  int32_t autoMapping = 0;
  bool textured = false;
  std::string fillName;
  std::string borderName;
};

bool cEditorIcons::drawFlatIcon(cEditor& s, const sPanelItem& item) {
  aimIconCamera(s, {0, 0, -130}, {0, 0, 0}, 70.0f);
  sFlatIcon icon;
  icon.colour = kYellow;
  const bool paletteColour = s.toolName == "color_poly" || IsColourMode(s.editMode);
  if (paletteColour && item.value >= 0 && item.value < cEditor::kPaletteSize) {
    icon.colour = s.palette[static_cast<size_t>(item.value)];
  }
  buildModeIcon(s, item.value, icon);

  // The selected polygon, in its own colour or, while colouring, in the
  // cell's.
  const bool selectedItem = item.number == s.selectedPolyItem;
  const int32_t index = (selectedItem || s.toolName == "color_poly") && s.selectedPoly != kNoPoly
                            ? s.indexOfPoly(s.selectedPoly)
                            : kNoPoly;
  if (index != kNoPoly) {
    const sPolyEntry& poly = (*s.currentPolys)[index];
    if (selectedItem) icon.colour = poly.color;
    buildPolyIcon(s, poly, icon);
  }

  s.m_manShader->SetOverride(s.m_manShader->Lookup(icon.textured ? "linetx" : "linecol"));
  if (cShader* playfield = s.m_manShader->Lookup("ed_playfield")) {
    if (cShaderVariable* variable = playfield->findVariable("autoMapping")) variable->setInt(icon.autoMapping);
  }
  cEditorContour::setColorVariable(s, "linecol", "lineColor5", icon.colour);
  cEditorContour::setColorVariable(s, "linetx", "lineColor5", icon.colour);

  cObjectEntry* fill = icon.fillName.empty() ? nullptr : s.findObject(icon.fillName);
  if (fill == nullptr) return false;
  // Made in the x-z plane, turned to face the camera.
  const VECTOR3& size = icon.size;
  const MATRIX4 matrix{{size.x, 0, 0, 0, 0, 0, -size.y, 0, 0, size.z, 0, 0, 0, 0, 0, 1}};
  fill->SetMatrix(matrix);
  fill->Render();
  if (!icon.borderName.empty()) {
    cEditorContour::setColorVariable(s, "linecol", "lineColor5", kBlack);
    if (cObjectEntry* border = s.findObject(icon.borderName)) {
      border->SetMatrix(matrix);
      border->Render();
    }
  }
  if (!selectedItem) setCellControls(item, nullptr);
  return true;
}

void cEditorIcons::buildModeIcon(cEditor& s, int32_t value, sFlatIcon& icon) {
  if (s.editMode == "editPoly") {
    icon.textured =
        s.buildShapeMesh(static_cast<uint32_t>(value), icon.fillName, icon.borderName, icon.colour, 1.0f, false);
  } else if (s.editMode == "editArtwork") {
    icon.colour = kWhite;
    icon.textured = s.buildPlayfieldItem(value, icon.fillName, icon.size);
  } else if (s.editMode == "editArttext") {
    icon.textured = s.buildTextItem(value, icon.fillName, icon.borderName, icon.colour, icon.size);
  } else if (s.editMode == "editArtpattern") {
    icon.textured = s.buildPatternItem(value, icon.fillName, icon.size, true);
    icon.size = icon.size.Scale(2.0f);
  } else if (s.editMode == "editRainbow") {
    icon.colour = kWhite;
    icon.textured = s.buildGradient(value, icon.fillName);
    icon.size = {1.3f * icon.size.z, 1.3f * icon.size.z, 1.3f * icon.size.z};
  } else if (IsColourMode(s.editMode)) {
    icon.textured = s.buildShapeMesh(kColourShape, icon.fillName, icon.borderName, icon.colour, 1.0f, false);
  }
}

void cEditorIcons::buildPolyIcon(cEditor& s, const sPolyEntry& poly, sFlatIcon& icon) {
  icon.fillName.clear();
  icon.borderName.clear();
  icon.size = {10, 10, 10};
  switch (poly.isArtwork) {
    case 1:
      icon.colour = kWhite;
      icon.textured = s.buildPlayfieldItem(poly.name, icon.fillName, icon.size);
      break;
    case 2: icon.textured = s.buildTextItem(poly.name, icon.fillName, icon.borderName, icon.colour, icon.size); break;
    case 3: icon.textured = s.buildPatternItem(poly.name, icon.fillName, icon.size, true); break;
    case 4:
      icon.colour = kWhite;
      icon.textured = s.buildGradient(poly.name, icon.fillName);
      icon.size = {1.3f * icon.size.z, 1.3f * icon.size.z, 1.3f * icon.size.z};
      break;
    default: {
      const bool wood = poly.isArtwork == 5;
      icon.autoMapping = wood ? 1 : 0;
      if (s.linkedMeshCache != 0 && poly.linkGroup != 0) {
        bool built = false;
        icon.textured = s.buildWeldedMesh(poly, built, icon.fillName, icon.borderName, wood);
      } else {
        icon.textured =
            s.buildShapeMesh(static_cast<uint32_t>(poly.name), icon.fillName, icon.borderName, icon.colour, 1.0f, wood);
      }
      break;
    }
  }
}

void cEditor::renderIcons(int32_t most, float frameTime) {
  static_cast<void>(frameTime);
  if (panelItems.empty() || m_manCamera == nullptr || m_manShader == nullptr) return;
  m_manCamera->Push(cManCamera::PUSH_COPY, 1);
  // The whole placement is kept: putting only the eye back would move a
  // camera that looks from its subject a step every call.
  const cCameraState view = m_manCamera->State();
  cEditorIcons::aimIconCamera(*this, {50, 20, 0}, {0, -1, 0}, 15.0f);
  // The icons flush a sprite layer of their own: the menu's sprites, queued
  // earlier in the frame, would otherwise land in the first icon and be
  // missing from the screen.
  if (m_manSprite != nullptr) m_manSprite->RaiseLayer();

  while (most >= 1 && !panelItems.empty()) {
    const sPanelItem item = panelItems.back();
    const bool ownTarget = beginIconTarget(item.number);
    const bool objectIcon = !polyMode && editMode != "editSideBoxcolor" && editMode != "editColorsideline";
    bool drawn = true;
    if (objectIcon) {
      cEditorIcons::drawObjectIcon(*this, item);
    } else {
      drawn = cEditorIcons::drawFlatIcon(*this, item);
    }
    if (drawn && m_manSprite != nullptr) m_manSprite->Render(true, false);
    if (ownTarget) {
      m_d3d->RestoreOriginalRenderTarget();
      m_d3d->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, savedCustomViewport);
    }
    m_manShader->SetOverride(nullptr);
    panelItems.pop_back();
    // An item without a picture costs nothing of the frame's share.
    if (drawn) --most;
    // Every cell has its picture from the next frame on.
    if (panelItems.empty()) XLog(LOG_INFO, "cEditor", "Grid page drawn (%s).", editMode.c_str());
  }
  if (m_manSprite != nullptr) m_manSprite->LowerLayer();

  setViewCamera();
  cCameraState restored = view;
  restored.mode = m_manCamera->GetMode();
  m_manCamera->SetState(restored);
  m_manCamera->Snap();
  m_manCamera->Pop();
}

}  // namespace zqv
