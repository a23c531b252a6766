// The artwork editor's commands: the editor's controls and the panel
// messages its dialog scripts send, choosing and buying items with the
// game's coins, the save slots, and applying a grid cell's item.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/grid_item.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_message.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Colours are free; every other mode sells its items.
bool PricedMode(const std::string& mode) {
  return mode != "color_poly" && mode != "editColorBGRD" && mode != "editColorBorder";
}

// Shown through a visibility effect, the item grid disabled meanwhile.
void ShowConfirmation(const char* dialog) {
  if (cDialogBase* found = FindDialog(dialog)) DialogEffects().AddVisible(found, true, false);
  if (cDialogBase* grid = FindDialog("select_menu")) grid->SetEnable(false);
}

}  // namespace

// ---- a grid cell's item ------------------------------------------------------------------

void cArtworkGridItem::onPanelItem(cEditor2& ed, const std::string& control) {
  const int32_t n = cEditor2::trailingNumber(control) - 1;
  if (n < 0 || static_cast<size_t>(n) >= ed.shownItems.size()) return;
  const sArtworkPanelItem& item = ed.shownItems[n];
  const int32_t first = ed.m_variableTable != nullptr ? ed.m_variableTable->Get("polybase")->GetInt() : 0;

  if (ed.editMode == "editReference") {
    ed.referenceChoice[0] = item.reference[0];
    ed.referenceChoice[1] = item.reference[1];
    ed.referenceChoice[2] = 0;
    ed.referenceChosen = 1;
  } else if (ed.editMode == "editReferenceMesh" || ed.editMode == "editReferenceTexture") {
    ed.referenceChoice[0] = item.reference[0];
    ed.referenceChoice[1] = item.reference[1];
    ed.referenceChoice[2] = 0;
    ed.editMode = ed.editMode == "editReferenceMesh" ? "editMesh" : "editTexture";
    ed.referenceChosen = 0;
    ed.resetEditTool();
  } else if (ed.editMode == "editArtwork" || ed.editMode == "editArttext" || ed.editMode == "editArtpattern" ||
             ed.editMode == "editPoly") {
    if (ed.currentGroup == nullptr) return;
    addItemPoly(ed, first + n);
  } else if (ed.editMode == "editRainbow") {
    if (ed.currentGroup == nullptr) return;
    replaceRainbow(ed, first + n);
  }
  applyPaletteItem(ed, n);
}

void cArtworkGridItem::addItemPoly(cEditor2& ed, int32_t name) {
  ed.currentLayer = ed.maxPolyLayer() + 1;
  sArtworkPoly poly = NewArtworkPoly();
  poly.name = name;
  poly.position = {sArtworkPoly::kParkedX, 0, 0};
  poly.layer = ed.currentLayer;
  if (ed.editMode == "editArtwork") {
    poly.kind = 1;
    poly.color = 0xFFFFFFFFu;
  } else {
    poly.kind = ed.editMode == "editArttext" ? 2 : ed.editMode == "editArtpattern" ? 3 : 0;
    poly.color = 0xFFFFFF00u;
  }
  ed.currentGroup->push_back(poly);
  ed.selectLastPoly();
  ed.selectPoly(ed.selectedPoly, true, true);
}

void cArtworkGridItem::replaceRainbow(cEditor2& ed, int32_t name) {
  ed.currentLayer = 0;
  qvector<sArtworkPoly> kept;
  for (const sArtworkPoly& poly : *ed.currentGroup) {
    if (poly.kind != sArtworkPoly::kRainbow) kept.push_back(poly);
  }
  ed.currentGroup->swap(kept);
  sArtworkPoly rainbow = NewArtworkPoly();
  rainbow.name = name;
  rainbow.layer = 0;
  rainbow.color = 0xFFFFFFFFu;
  rainbow.kind = sArtworkPoly::kRainbow;
  ed.currentGroup->push_back(rainbow);
  ed.selectLastPoly();
  ed.selectPoly(ed.selectedPoly, true, true);
  ed.renderRainbowTextures();
  ed.closeSelectMenu();
  ed.tool = "select_poly";
  XLog(LOG_INFO, "cEditor2", "Rainbow %d lies under the artwork.", rainbow.name);
}

void cArtworkGridItem::applyPaletteItem(cEditor2& ed, int32_t n) {
  if (ed.editMode == "color_poly") {
    if (ed.lampMarks().lampBorderMode == 0) {
      const int32_t index = ed.findPoly(ed.selectedPoly);
      if (ed.selectedPoly != kNoPoly && index != kNoPoly) {
        (*ed.currentGroup)[index].color = ed.palette[n];
        XLog(LOG_INFO, "cEditor2", "Polygon %d takes the colour %08X.", ed.selectedPoly, ed.palette[n]);
        for (int32_t id : ed.selectedPolys) {
          const int32_t at = ed.findPoly(id);
          if (at == kNoPoly) continue;
          sArtworkPoly& poly = (*ed.currentGroup)[at];
          if (poly.kind == 0 || poly.kind == 2 || poly.kind == 3) poly.color = ed.palette[n];
        }
        ed.closeSelectMenu();
      }
    } else {
      ed.lampMarks().lampBorderColor = ed.palette[n];
      ed.renderRainbowTextures();
      ed.closeSelectMenu();
    }
    ed.tool = ed.previousTool;
  }
  if (ed.editMode == "editColorsideline") ed.sidelineColor = ed.palette[n];
  if (ed.editMode == "editSideBoxcolor") {
    ed.sideBoxColors[ed.sideBoxRow & 3][ed.sideBoxColumn & 3] = ed.palette[n];
    if (++ed.sideBoxColumn > 2) {
      ed.closeSelectMenu();
      ed.sideBoxColumn = 0;
    }
  }
}

// ---- the host's commands ---------------------------------------------------------------

std::string cArtworkEditorHost::GetItemName() const {
  std::string name;
  if (m_editor != nullptr) m_editor->editMeshName(name, chosenItem);
  return name;
}

int32_t cArtworkEditorHost::GetItemPrice() const { return cEditor2::itemPrice(GetItemName()); }

int32_t cArtworkEditorHost::IsItemOwned() const {
  if (m_editor == nullptr) return 0;
  auto found = m_editor->ownedItems.find(GetItemName());
  return found != m_editor->ownedItems.end() ? found->second : 0;
}

void cArtworkEditorHost::RefreshPanels() { updateCoinLabels(); }

void cArtworkEditorHost::updateCoinLabels() {
  if (m_editor == nullptr || m_editor->m_variableTable == nullptr) return;
  const float balance = m_editor->m_variableTable->Get("editorCoinValue")->GetFloat();
  // Whole coins; a balance that is no number shows none.
  const double whole = std::isfinite(balance) ? std::trunc(static_cast<double>(balance)) : 0.0;
  const std::string coins = std::to_string(static_cast<int64_t>(std::clamp(whole, -1e15, 1e15)));
  for (const char* label : {"coinValue_label", "coinValue_label2"}) {
    if (cDialogBase* text = FindDialogText(label)) text->SetTextUtf8(coins);
  }
}

bool cArtworkEditorHost::BuyChosenItem() {
  if (m_editor == nullptr || m_editor->m_variableTable == nullptr) return false;
  // A repeated confirmation must not charge twice, nor spend coins that
  // are not there.
  if (IsItemOwned() != 0) return false;
  cVariable* coins = m_editor->m_variableTable->Get("editorCoinValue");
  const float balance = coins->GetFloat();
  const int32_t price = GetItemPrice();
  if (!(std::isfinite(balance) && std::trunc(balance) >= static_cast<float>(price))) return false;
  coins->SetFloat(balance - static_cast<float>(price));
  const std::string name = GetItemName();
  std::printf("BUY  %s \n", name.c_str());
  m_editor->ownedItems[name] = 1;
  RefreshPanels();
  m_editor->resetEditTool();
  return true;
}

void cArtworkEditorHost::ChooseGridItem(const std::string& control) {
  cEditor2& editor = *m_editor;
  cVariableTable* variables = editor.m_variableTable;
  if (PricedMode(editor.editMode) && IsItemOwned() == 0 && variables != nullptr) {
    const float balance = variables->Get("editorCoinValue")->GetFloat();
    const bool short_ = !(std::isfinite(balance) && std::trunc(balance) >= static_cast<float>(GetItemPrice()));
    variables->Get("MENU_BACK_BUTTON")->SetString(short_ ? "button_ok_Nomoney" : "button_no_TXEdit");
    ShowConfirmation(short_ ? "areyousureNomoney_menu" : "areyousureTXEdit_menu");
    return;
  }
  const int32_t first = variables != nullptr ? variables->Get("polybase")->GetInt() : 0;
  chosenItem = first + cEditor2::trailingNumber(control) - 1;
  if (controllerChoice != 0) editor.closeSelectMenu();
  const std::string& mode = editor.editMode;
  if (mode == "editRainbow" || mode == "color_poly" || mode == "editColorBGRD" || mode == "editColorBorder") {
    editor.onPanelItem(control);
  }
}

void cArtworkEditorHost::SwitchSlot(const char* letter) {
  cEditor2& editor = *m_editor;
  if (editor.saveSlot == letter) return;
  SaveSlot();
  editor.saveSlot = letter;
  if (editor.m_variableTable != nullptr) editor.m_variableTable->Get("editorLastSlot")->SetString(letter);
  LoadSlot();
}

void cArtworkEditorHost::PlaceChosenItem() {
  cEditor2& editor = *m_editor;
  const std::string control =
      editor.m_variableTable != nullptr ? editor.m_variableTable->Get("thisDialog")->GetString() : std::string();
  if (editor.tool == "create" && editor.editMode == "editMesh") {
    editor.onPanelItem(control);
    editor.tool = "moveplacenow";
    return;
  }
  const std::string& mode = editor.editMode;
  if (mode != "editPoly" && mode != "editArttext" && mode != "editArtpattern" && mode != "editArtwork") return;
  editor.onPanelItem(control);
  editor.tool = "moveplacenow_poly";
  pressConsumed = 1;
  if (controllerConfirm == 0) return;
  pointer[0] = pointer[1] = 0.5f;
  controllerConfirm = 0;
  hoveredIndex = -1;
  const VECTOR3 p = editor.screenToPlane(placeHeight, 0.5f, 0.5f);
  if (editor.currentGroup != nullptr) {
    for (int32_t id : editor.selectedPolys) {
      const int32_t index = editor.findPoly(id);
      if (index == kNoPoly) continue;
      (*editor.currentGroup)[index].position = p;
      (*editor.currentGroup)[index].moveOrigin = p;
    }
  }
  editor.tool = "move_poly";
}

void cArtworkEditorHost::OnDialogControl(const std::string& control) {
  cEditor2& editor = *m_editor;
  cVariableTable* variables = editor.m_variableTable;
  if (control == "saveload_button_Save") {
    editor.savePolyFile(false);
    editor.saveOwnedItems(false);
  } else if (control == "saveload_button_Load") {
    LoadSlot();
  } else if (control == "cam3d_button") {
    editor.view3d ^= 1;
    viewChanged = 1;
    view2d = editor.view3d ^ 1;
    UpdateCameraButton();
    editor.applyCamera();
  } else if (Has(control, "gridButton")) {
    ChooseGridItem(control);
  } else if (control == "button_yes_TXEdit") {
    BuyChosenItem();
  } else if (control == "gridnextbutton1" || control == "gridnextbutton2") {
    if (variables != nullptr) {
      cVariable* base = variables->Get("polybase");
      base->SetInt(base->GetInt() + (control == "gridnextbutton1" ? -cEditor2::kGridCells : cEditor2::kGridCells));
    }
    editor.resetEditTool();
  } else if (control == "grid_back") {
    editor.closeSelectMenu();
  } else if (control == "button_A_slot") {
    SwitchSlot("a");
  } else if (control == "button_B_slot") {
    SwitchSlot("b");
  } else if (control == "button_C_slot") {
    SwitchSlot("c");
  }
}

void cArtworkEditorHost::OnPanelMessage(std::string message) {
  cEditor2& editor = *m_editor;
  cVariableTable* variables = editor.m_variableTable;
  if (message == "MSG_panel_PlaceMoveNow_pre") {
    const int32_t first = variables != nullptr ? variables->Get("polybase")->GetInt() : 0;
    const std::string dialog = variables != nullptr ? variables->Get("thisDialog")->GetString() : std::string();
    chosenItem = first + cEditor2::trailingNumber(dialog) - 1;
    if (!PricedMode(editor.editMode) || IsItemOwned() != 0) message = "MSG_panel_PlaceMoveNow";
  }
  if (message == "MSG_radio_playfield" || message == "MSG_radio_cover1") {
    editor.setCurrentLayer(message == "MSG_radio_playfield" ? 0 : 1);
    editor.coverPasses().contours().clear();
    editor.selectedPoly = kNoPoly;
    editor.selectedPolys.clear();
    editor.renderMaskPass(1);
  }
  if (editor.tool != "none" && editor.tool != "color_poly") editor.previousTool = editor.tool;
  if (OnModeMessage(message)) return;
  if (OnToolMessage(message)) return;
  OnPolyEditMessage(message);
}

bool cArtworkEditorHost::OnModeMessage(const std::string& message) {
  cEditor2& editor = *m_editor;
  auto mode = [&](const char* editMode, const char* tool) {
    if (tool != nullptr) editor.tool = tool;
    editor.editMode = editMode;
    editor.resetEditTool();
  };
  if (message == "MSG_panel_GroupSelect") {
    editor.editMode = "editReference";
    editor.referenceChosen = 0;
    editor.resetEditTool();
  } else if (message == "MSG_panel_GroupSelectMesh" || message == "MSG_panel_GroupSelectTexture") {
    const char* name = message == "MSG_panel_GroupSelectMesh" ? "editReferenceMesh" : "editReferenceTexture";
    editor.referenceChosen = 0;
    mode(name, name);
  } else if (message == "MSG_panel_SideColor") {
    editor.sideBoxColumn = 0;
    mode("editSideBoxcolor", nullptr);
  } else if (message == "MSG_panel_MeshSelect") {
    mode("editMesh", nullptr);
  } else if (message == "MSG_panel_TextureSelect") {
    mode("editTexture", nullptr);
  } else if (message == "MSG_panel_ColorSelect") {
    mode("editColor", nullptr);
  } else if (message == "MSG_panel_PolySelect") {
    mode("editPoly", "none");
  } else if (message == "MSG_panel_Artwork_poly") {
    mode("editArtwork", "none");
  } else if (message == "MSG_panel_Arttext_poly") {
    mode("editArttext", "none");
  } else if (message == "MSG_panel_Artpattern_poly") {
    mode("editArtpattern", "none");
  } else if (message == "MSG_panel_Rainbow_poly") {
    mode("editRainbow", "none");
  } else if (message == "MSG_panel_Color_poly") {
    mode("color_poly", "none");
    editor.tool = "color_poly";
  } else if (message == "MSG_panel_ColorBGRD_poly") {
    mode("editColorBGRD", "none");
  } else if (message == "MSG_panel_ColorBorder_poly") {
    mode("editColorBorder", "none");
  } else {
    return false;
  }
  return true;
}

bool cArtworkEditorHost::OnToolMessage(const std::string& message) {
  cEditor2& editor = *m_editor;
  const int32_t current = editor.findPoly(editor.selectedPoly);
  const bool selected = editor.selectedPoly != kNoPoly && current != kNoPoly;
  if (message == "MSG_panel_PlaceMoveNow") {
    PlaceChosenItem();
  } else if (message == "MSG_panel_Select") {
    editor.tool = "select";
    pressConsumed = 1;
  } else if (message == "MSG_panel_Move") {
    editor.tool = "move";
  } else if (message == "MSG_panel_Select_poly") {
    editor.tool = "select_poly";
  } else if (message == "MSG_panel_Move_poly") {
    editor.tool = "move_poly";
  } else if (message == "MSG_panel_Rotate_poly" || message == "MSG_panel_Scale_poly") {
    editor.tool = message == "MSG_panel_Rotate_poly" ? "rotate_poly" : "scale_poly";
    editor.updatePolyPivot();
  } else if (message == "MSG_panel_Layer_poly") {
    ++editor.currentLayer;
  } else if (message == "MSG_panel_PlaceMove_poly") {
    if (selected && (*editor.currentGroup)[current].kind != sArtworkPoly::kRainbow) {
      editor.toolBeforePlacing = editor.tool;
      editor.tool = "moveplace_poly";
      pressConsumed = 1;
    }
  } else {
    return false;
  }
  return true;
}

void cArtworkEditorHost::OnPolyEditMessage(const std::string& message) {
  cEditor2& editor = *m_editor;
  const int32_t current = editor.findPoly(editor.selectedPoly);
  const bool selected = editor.selectedPoly != kNoPoly && current != kNoPoly;
  auto each = [&](auto&& change) {
    for (int32_t id : editor.selectedPolys) {
      const int32_t index = editor.findPoly(id);
      if (index != kNoPoly) change((*editor.currentGroup)[index]);
    }
  };
  if (message == "MSG_panel_Delete_poly") {
    if (editor.selectedPoly != kNoPoly) editor.deleteSelectedPolys();
  } else if (message == "MSG_panel_LayerUp_poly" || message == "MSG_panel_LayerDown_poly") {
    std::vector<int32_t> ids(editor.selectedPolys.begin(), editor.selectedPolys.end());
    const bool up = message == "MSG_panel_LayerUp_poly";
    if (!up) std::reverse(ids.begin(), ids.end());
    for (int32_t id : ids) {
      if (up) {
        editor.raisePolyLayer(id);
      } else {
        editor.lowerPolyLayer(id);
      }
    }
  } else if (message == "MSG_panel_Render_poly") {
    editor.renderGroupTextures();
  } else if (message == "MSG_panel_Border_poly") {
    if (editor.lampMarks().lampBorderMode != 0) {
      editor.lampMarks().lampBorderEna ^= 1;
      editor.renderRainbowTextures();
    }
    if (editor.selectedPoly != kNoPoly) each([](sArtworkPoly& poly) { poly.hasBorder ^= 1; });
  } else if (message == "MSG_panel_MirrorX_poly" || message == "MSG_panel_MirrorY_poly") {
    const bool x = message == "MSG_panel_MirrorX_poly";
    if (editor.selectedPoly != kNoPoly) {
      each([x](sArtworkPoly& poly) { (x ? poly.mirroredX : poly.mirroredY) ^= 1; });
      // A rainbow is never in the selection: it mirrors as the current one.
      if (selected) {
        sArtworkPoly& poly = (*editor.currentGroup)[current];
        if (poly.kind == sArtworkPoly::kRainbow) (x ? poly.mirroredX : poly.mirroredY) ^= 1;
      }
      editor.renderRainbowTextures();
    }
  } else if (message == "MSG_panel_Wood_poly") {
    if (editor.selectedPoly != kNoPoly) {
      each([](sArtworkPoly& poly) {
        if (poly.kind == 0) {
          poly.kind = 5;
          poly.color = 0xFFFFFFFFu;
        } else if (poly.kind == 5) {
          poly.kind = 0;
        }
      });
    }
  } else if (message == "MSG_panel_Weld_poly") {
    if (editor.selectedPoly != kNoPoly) editor.weldSelection();
    editor.selectedPoly = kNoPoly;
    editor.selectedPolys.clear();
  }
}

void cArtworkEditorHost::OnMessage(const char* text) {
  if (text == nullptr || !active || m_editor == nullptr) return;
  cEditor2& editor = *m_editor;
  const std::string message = text;
  std::printf("%s \n", text);
  editor.syncPolyBase();
  if (Has(message, "save_txeditor")) {
    editor.savePolyFile(false);
    editor.saveOwnedItems(false);
  }
  if (Has(message, "DIALOG")) {
    cDialogMessage parsed(text);
    std::printf("DIALOG: %s \n", parsed.GetControlName().c_str());
    OnDialogControl(parsed.GetControlName());
  }
  if (Has(message, "MSG")) {
    std::printf("MSG: %s \n", text);
    OnPanelMessage(message);
  }
  const int32_t first = editor.m_variableTable != nullptr ? editor.m_variableTable->Get("polybase")->GetInt() : 0;
  editor.setControlEnabled("gridnextbutton2", first + cEditor2::kGridCells < editor.panelCount);
  editor.setControlEnabled("gridnextbutton1", first > 0);
  editor.setControlEnabled("grid_back", true);
  if (editor.currentGroup != nullptr && !editor.currentGroup->empty()) {
    std::printf("cc %d \n", static_cast<int32_t>(editor.currentGroup->size()));
  }
}

// ---- the editor's forwards

void cEditor2::onPanelItem(const std::string& control) { cArtworkGridItem::onPanelItem(*this, control); }

}  // namespace zqv
