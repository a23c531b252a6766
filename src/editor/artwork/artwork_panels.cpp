// The editor's per-frame panel housekeeping: the panel buttons enabled and
// greyed by what is selected (each group applied only when its wanted state
// changed, the pairs shared by every opening of the editor), one stale
// artwork model released a frame, and a new frame stamp; the grid's icons
// and the panel items of the current mode.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/draw_records.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "editor/artwork/internal/panels.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// Enables (or greys out) a group's buttons when its wanted state changed.
void ApplyGroup(cArtworkPanels::sPanelGroupState& state, int32_t wanted, const std::vector<const char*>& buttons) {
  state.wanted = wanted;
  if (state.wanted == state.applied) return;
  state.applied = state.wanted;
  for (const char* name : buttons) {
    cDialogBase* button = FindDialog(name);
    if (button == nullptr) continue;
    button->SetEnable(wanted != 0);
    const float level = wanted != 0 ? 255.0f : 127.0f;
    button->SetColor(sDialogColor{level, level, level, level});
  }
}

// mirror, border, transform, colour, wood, weld by kind.
constexpr int32_t kKindPanels[6][6] = {{1, 1, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0},
                                       {1, 0, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 1}};

int32_t PolyBase(cVariableTable* variables) { return variables != nullptr ? variables->Get("polybase")->GetInt() : 0; }

void ShowDialog(const char* name, bool visible) {
  if (cDialogBase* dialog = FindDialog(name)) DialogEffects().AddVisible(dialog, visible, false);
}

}  // namespace

// One grid icon's meshes, colour and size.
struct sGridIcon {
  uint32_t colour = 0xFFFFFF00u;
  std::string fill;
  std::string border;
  bool textured = false;
  VECTOR3 size{10, 10, 10};
  // How its meshes are drawn.
  const char* shader = nullptr;
  MATRIX4 matrix;
  cTexture* mask = nullptr;
  cTexture* mask2 = nullptr;
};

int32_t cArtworkPanels::renderGridIcons(cEditor2& ed, int32_t limit, float seconds) {
  (void)seconds;
  if (ed.panelItems.empty() || ed.m_manCamera == nullptr) return 0;
  ed.m_manCamera->Push(1, 1);
  // The whole placement is kept: putting only the eye back would move an
  // orbiting camera a step every call.
  const cCameraState view = ed.m_manCamera->State();
  ed.m_manCamera->SetNearFar(10.0f, 1000.0f);
  ed.m_manCamera->SetUp({0.0f, 1.0f, 0.0f});
  ed.m_manCamera->SetMode(cManCamera::MODE_FREE);
  iRenderTarget* before = ed.m_d3d != nullptr ? ed.m_d3d->GetRenderTarget() : nullptr;
  if (ed.m_manSprite != nullptr) ed.m_manSprite->RaiseLayer();
  const VECTOR4 rect = ed.playfieldRect("0");
  int32_t cellsShown = 0;

  while (limit > 0 && !ed.panelItems.empty()) {
    const sArtworkPanelItem request = ed.panelItems.back();
    ed.panelItems.pop_back();
    // A request without its model costs nothing of the frame's share.
    if (renderGridIcon(ed, request, rect, cellsShown)) --limit;
  }

  // Every cell of the page has its picture from the next frame on.
  if (cellsShown > 0 && ed.panelItems.empty()) XLog(LOG_INFO, "cEditor2", "Grid page drawn (%s).", ed.editMode.c_str());
  if (ed.m_d3d != nullptr) ed.m_d3d->SetRenderTarget(before);
  if (ed.m_manSprite != nullptr && ed.m_manSprite->GetLayer() > 0) ed.m_manSprite->LowerLayer();
  ed.applyCamera();
  cCameraState restored = view;
  restored.mode = ed.m_manCamera->GetMode();
  ed.m_manCamera->SetState(restored);
  ed.m_manCamera->Snap();
  return ed.m_manCamera->Pop();
}

bool cArtworkPanels::renderGridIcon(cEditor2& ed, const sArtworkPanelItem& request, const VECTOR4& rect,
                                    int32_t& cellsShown) {
  const int32_t item = request.words[0];
  const int32_t slot = request.words[1];
  const bool switched = ed.beginIconTarget(slot);
  ed.m_manCamera->SetEyeInput({0, 0, -130});
  ed.m_manCamera->SetTargetInput({0, 0, 0});
  ed.m_manCamera->SetFov(70.0f);
  ed.m_manCamera->UpdatePerspective();
  ed.m_manCamera->Update(0.01f);
  ed.m_manCamera->Snap();

  const bool preview = slot == ed.selectedPolyItem;
  sGridIcon icon;
  buildGridIcon(ed, item, preview, icon);

  cObjectEntry* model = icon.fill.empty() ? nullptr : ed.findObject(icon.fill);
  if (ed.m_manShader != nullptr)
    ed.m_manShader->SetOverride(ed.m_manShader->Lookup(icon.textured ? "linetx" : "linecol"));
  icon.shader = icon.textured ? "linetx" : "linecol";
  if (model == nullptr) {
    if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
    if (switched && ed.m_d3d != nullptr) ed.m_d3d->RestoreOriginalRenderTarget();
    return false;
  }
  const VECTOR3& size = icon.size;
  MATRIX4 scale{{size.x, 0, 0, 0, 0, size.y, 0, 0, 0, 0, size.z, 0, 0, 0, 0, 1}};
  const MATRIX4 turn{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};  // -90 degrees about x
  icon.matrix = scale * turn;
  icon.mask = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask_tx") : nullptr;
  icon.mask2 = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask2_tx") : nullptr;
  drawIconMesh(ed, icon, model, ColorToFloats(icon.colour), icon.textured ? 1 : 0, rect);
  if (cObjectEntry* outline = icon.border.empty() ? nullptr : ed.findObject(icon.border)) {
    drawIconMesh(ed, icon, outline, VECTOR4{0.0f, 0.0f, 0.0f, 0.99609375f}, 0, rect);
  }

  if (!preview && slot < 73) showGridCell(ed, request, item, slot, cellsShown);
  if (ed.m_manSprite != nullptr) ed.m_manSprite->Render(true, false);
  if (switched && ed.m_d3d != nullptr) ed.m_d3d->RestoreOriginalRenderTarget();
  if (switched && ed.m_d3d != nullptr && ed.savedCustomViewport != 0)
    ed.m_d3d->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  return true;
}

void cArtworkPanels::buildGridIcon(cEditor2& ed, int32_t item, bool preview, sGridIcon& icon) {
  const bool colourMode = ed.editMode == "editColorBGRD" || ed.editMode == "editColorsideline" ||
                          ed.editMode == "editColorBorder" || ed.editMode == "editSideBoxcolor";
  if (ed.tool == "color_poly" || colourMode) icon.colour = ed.palette[item];
  if (ed.editMode == "editPoly") {
    buildIconShape(ed, 0, item, 0, nullptr, icon);
    icon.size = {15, 15, 15};
  } else if (ed.editMode == "editArtwork") {
    buildIconShape(ed, 1, item, 0, nullptr, icon);
  } else if (ed.editMode == "editArttext") {
    buildIconShape(ed, 2, item, 0, nullptr, icon);
  } else if (ed.editMode == "editArtpattern") {
    buildIconShape(ed, 3, item, 0, nullptr, icon);
  } else if (ed.editMode == "editRainbow") {
    buildIconShape(ed, 4, item, 0, nullptr, icon);
  } else if (colourMode) {
    icon.textured = ed.buildShape(8, icon.fill, icon.border, icon.colour, 1.0f, false);
  }
  if ((preview || ed.tool == "color_poly") && ed.selectedPoly != kNoPoly) {
    icon.border.clear();
    const int32_t index = ed.findPoly(ed.selectedPoly);
    if (index != kNoPoly) {
      const sArtworkPoly& poly = (*ed.currentGroup)[index];
      if (preview) icon.colour = poly.color;
      icon.fill.clear();
      buildIconShape(ed, poly.kind, poly.name, poly.linkGroup, &poly, icon);
    }
  }
  if (ed.lampMarks().lampBorderMode != 0 && ed.tool == "color_poly") {
    icon.fill = "circleMesh24";
    icon.border = "ringMesh24";
    icon.size = icon.size.Scale(4.0f);
    icon.textured = false;
  }
}

void cArtworkPanels::buildIconShape(cEditor2& ed, int32_t kind, int32_t number, int32_t linkGroup,
                                    const sArtworkPoly* poly, sGridIcon& icon) {
  switch (kind) {
    case 1:
      icon.colour = 0xFFFFFFFFu;
      icon.textured = ed.buildArtwork(static_cast<uint32_t>(number), icon.fill, icon.size);
      break;
    case 2:
      icon.textured = ed.buildText(static_cast<uint32_t>(number), icon.fill, icon.border, icon.colour, icon.size);
      icon.size = icon.size.Scale(1.8f);
      break;
    case 3:
      icon.textured = ed.buildPattern(static_cast<uint32_t>(number), icon.fill, icon.colour, icon.size, false);
      icon.size = icon.size.Scale(3.0f);
      break;
    case 4: {
      icon.colour = 0xFFFFFFFFu;
      icon.textured = ed.buildRainbow(static_cast<uint32_t>(number), icon.fill);
      const float z = icon.size.z * (poly != nullptr ? 1.3f : 6.5f);
      icon.size = {z, z, z};
      break;
    }
    default: {
      const bool wood = kind == 5;
      if (poly != nullptr && linkGroup != 0 && ed.keepLinkMeshes != 0) {
        bool built = false, first = false;
        icon.textured = ed.buildLinkGroup(*poly, built, first, icon.fill, icon.border, wood, *ed.currentGroup, false);
      } else {
        icon.textured = ed.buildShape(static_cast<uint32_t>(number), icon.fill, icon.border, icon.colour, 1.0f, wood);
      }
      break;
    }
  }
}

void cArtworkPanels::drawIconMesh(cEditor2& ed, const sGridIcon& icon, cObjectEntry* object, const VECTOR4& lineColour,
                                  int32_t texturedWord, const VECTOR4& rect) {
  cMesh* mesh = object->GetFirstMesh();
  if (mesh == nullptr || mesh->RenderState == nullptr) return;
  const char* shader = icon.shader;
  ed.setDrawUniformFloat(ed.drawOrder, shader, "maskvalue", 1.0f);
  ed.setDrawUniformFloat4(ed.drawOrder, shader, "lineColor5", lineColour);
  ed.setDrawUniformFloat4(ed.drawOrder, shader, "playfieldbboxminmax", rect);
  mesh->SetTexture(1, icon.mask);
  mesh->SetTexture(2, icon.mask2);
  sMeshRenderState::Write(mesh->RenderState->Textured, texturedWord);
  sMeshRenderState::Write(mesh->RenderState->MeshIndex, ed.drawOrder);
  object->SetMatrix(icon.matrix);
  object->Render();
  mesh->SetTexture(1, nullptr);
  mesh->SetTexture(2, nullptr);
  ++ed.drawOrder;
}

void cArtworkPanels::showGridCell(cEditor2& ed, const sArtworkPanelItem& request, int32_t item, int32_t slot,
                                  int32_t& cellsShown) {
  const std::string cell = std::to_string(slot);
  if (cDialogBase* button = FindDialogButton(("gridButton" + cell).c_str())) {
    auto* gridButton = static_cast<cDialogButton*>(button);
    gridButton->SetTexture(("rtg_icon" + cell + "_tx").c_str());
    gridButton->SetSecondaryTexture(("rtg_icon" + cell + "_tx").c_str());
  }
  if (cDialogBase* dialog = FindDialog("gridDialog" + cell)) dialog->SetVisible(true, true);
  ++cellsShown;
  if (!request.label.empty()) {
    if (cDialogBase* text = FindDialogText(("bord_text_" + cell).c_str())) text->SetTextUtf8(request.label);
  }
  std::string name;
  ed.editMeshName(name, item);
  const int32_t price = ed.ownedItems[name] != 0 ? 0 : cEditor2::itemPrice(name);
  if (price > 0) {
    char text[32];
    std::snprintf(text, sizeof(text), "%d", price);
    if (cDialogBase* label = FindDialogText(("bord_textb_" + cell).c_str())) label->SetTextUtf8(text);
  }
}

cEditor2* cArtworkPanels::updatePanels(cEditor2& ed, float seconds) {
  ed.drawOrder = 1;
  ed.m_drawRecords->clear();

  selectMenuOpen = 0;
  if (cDialogBase* menu = FindDialog("select_menu")) selectMenuOpen = menu->IsVisible() ? 1 : 0;
  renderGridIcons(ed, 24, seconds);

  for (const char* name : {"panel_Place", "panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect",
                           "panel_Select", "panel_Move", "panel_Delete"}) {
    ApplyGroup(panelGroups[name], 0, {name});
  }
  ApplyGroup(panelGroups["panel_Rotate"], 0, {"panel_Rotate", "panel_MirrorX", "panel_MirrorZ"});

  if (ed.currentGroup != nullptr) {
    int32_t wanted[6] = {0, 0, 0, 0, 0, 0};
    const int32_t index = ed.selectedPoly != kNoPoly ? ed.findPoly(ed.selectedPoly) : kNoPoly;
    if (index != kNoPoly) {
      const sArtworkPoly& poly = (*ed.currentGroup)[index];
      if (poly.position.x < sArtworkPoly::kParkedX && poly.kind >= 0 && poly.kind < 6) {
        for (int k = 0; k < 6; ++k) wanted[k] = kKindPanels[poly.kind][k];
      }
    }
    if (ed.lampMarks().lampBorderMode != 0) wanted[1] = wanted[3] = 1;
    ApplyGroup(panelGroups["mirror"], wanted[0], {"panel_MirrorY_poly"});
    ApplyGroup(panelGroups["border"], wanted[1], {"panel_Border_poly"});
    ApplyGroup(panelGroups["transform"], wanted[2],
               {"panel_Move_poly", "panel_Rotate_poly", "panel_Scale_poly", "panel_Delete_poly", "panel_LayerUp_poly",
                "panel_LayerDown_poly", "panel_MirrorX_poly"});
    ApplyGroup(panelGroups["colour"], wanted[3], {"panel_Color_poly"});
    ApplyGroup(panelGroups["wood"], wanted[4], {"panel_Wood_poly"});
    ApplyGroup(panelGroups["weld"], wanted[5], {"panel_Weld_poly"});
  }

  for (auto it = ed.meshStamps.begin(); it != ed.meshStamps.end(); ++it) {
    if (it->second == ed.meshGeneration) continue;
    if (ed.m_manObject != nullptr) ed.m_manObject->ClearUpByName(it->first);
    ed.meshStamps.erase(it);
    break;
  }
  uint32_t stamp = 0;
  for (int k = 0; k < 4; ++k) stamp = (stamp << 8) | static_cast<uint32_t>(NextRandom() % 255);
  ed.meshGeneration = stamp;
  return &ed;
}

// ---- the panel items of the current mode ------------------------------------------------

void cArtworkPanels::closeSelectMenu() {
  ShowDialog("select_menu", false);
  ShowDialog("playfield_menu", true);
  ShowDialog("freecam_button_back", true);
}

void cArtworkPanels::buildPanelItems(cEditor2& ed) {
  syncPolyBase(ed);
  const int32_t first = PolyBase(ed.m_variableTable);
  ed.runningPosition = 0;
  ed.panelItems.clear();
  ed.itemCounter = 1;
  struct sModeRow {
    const char* mode;
    const char* kind;  // null: 72 palette or fixed positions
    bool fromFirst;
  };
  static constexpr sModeRow kModes[] = {{"editColorsideline", nullptr, true},   {"editColorBGRD", "playfield", true},
                                        {"editColorBorder", "playfield", true}, {"editArtwork", "playfield", true},
                                        {"editArttext", "text", true},          {"editArtpattern", "pattern", true},
                                        {"editRainbow", "gradient", true},      {"editPoly", "shape", true},
                                        {"color_poly", nullptr, false}};
  for (const sModeRow& row : kModes) {
    if (ed.editMode != row.mode) continue;
    ed.panelCount = row.kind != nullptr ? static_cast<int32_t>(ed.paints[row.kind].files.size()) : cEditor2::kGridCells;
    for (int32_t i = 0; i < cEditor2::kGridCells; ++i) {
      sArtworkPanelItem item(ed.referenceChoice[0], ed.referenceChoice[1], std::string());
      item.words[0] = row.fromFirst ? first + i : i;
      item.words[1] = ed.itemCounter++;
      ed.panelItems.push_back(item);
    }
    break;
  }
  ed.selectedPolyItem = ed.itemCounter;
  const int32_t index = ed.selectedPoly != kNoPoly ? ed.findPoly(ed.selectedPoly) : kNoPoly;
  if (index != kNoPoly) {
    sArtworkPanelItem item(ed.referenceChoice[0], ed.referenceChoice[1], std::string());
    item.words[0] = (*ed.currentGroup)[index].name;
    item.words[1] = ed.itemCounter++;
    ed.panelItems.push_back(item);
  }
  ed.shownItems = ed.panelItems;
}

void cArtworkPanels::resetEditTool(cEditor2& ed) {
  std::printf("!!! selType %s \n", ed.editMode.c_str());
  ed.clearGridDialog();
  // The icon counter stays: the release walks the icons up to it.
  ed.selectedPolyItem = 0;
  ed.currentSelectionItem = 0;
  ed.releaseNumberedTargets();
  buildPanelItems(ed);
}

void cArtworkPanels::syncPolyBase(cEditor2& ed) {
  if (ed.m_variableTable == nullptr) return;
  cVariable* type = ed.m_variableTable->Get("polytype");
  cVariable* base = ed.m_variableTable->Get("polybase");
  const int32_t shown = type->GetInt();
  int32_t& last = panelType;
  if (shown == last) return;
  if (static_cast<uint32_t>(last) < 20u) pagePositions[last] = base->GetInt();
  last = shown;
  if (static_cast<uint32_t>(shown) < 20u) base->SetInt(pagePositions[shown]);
}

// ---- the editor's forwards

int32_t cEditor2::renderGridIcons(int32_t limit, float seconds) {
  return m_panels->renderGridIcons(*this, limit, seconds);
}

cEditor2* cEditor2::updatePanels(float seconds) { return m_panels->updatePanels(*this, seconds); }

void cEditor2::closeSelectMenu() { cArtworkPanels::closeSelectMenu(); }

void cEditor2::buildPanelItems() { m_panels->buildPanelItems(*this); }

void cEditor2::resetEditTool() { m_panels->resetEditTool(*this); }

void cEditor2::syncPolyBase() { m_panels->syncPolyBase(*this); }

}  // namespace zqv
