// The editor's per-frame panel housekeeping: the panel buttons enabled and
// greyed by what is selected (each group applied only when its wanted state
// changed, the pairs shared by every opening of the editor), one stale
// artwork model released a frame, and a new frame stamp.
#include <map>
#include <string>
#include <vector>

#include "editor/artwork/artwork_editor.h"
#include "kernel/random.h"
#include "model/object_manager.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// A button group's wanted state and the state last applied (-1: never).
struct sButtonState {
  int32_t wanted = 0;
  int32_t applied = -1;
};

std::map<std::string, sButtonState>& ButtonStates() {
  static auto* states = new std::map<std::string, sButtonState>();
  return *states;
}

void ApplyGroup(const char* group, int32_t wanted, const std::vector<const char*>& buttons) {
  sButtonState& state = ButtonStates()[group];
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

}  // namespace

int32_t cEditor2::renderGridIcons(int32_t limit, float seconds) {
  (void)limit;
  (void)seconds;
  // The icons themselves come with the grid's rendering.
  return 0;
}

cEditor2* cEditor2::updatePanels(float seconds) {
  drawOrder = 1;
  for (auto& [key, records] : uniformOverrides) records.clear();

  selectMenuOpen = 0;
  if (cDialogBase* menu = FindDialog("select_menu")) selectMenuOpen = menu->IsVisible() ? 1 : 0;
  renderGridIcons(24, seconds);

  for (const char* name : {"panel_Place", "panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect",
                           "panel_Select", "panel_Move", "panel_Delete"}) {
    ApplyGroup(name, 0, {name});
  }
  ApplyGroup("panel_Rotate", 0, {"panel_Rotate", "panel_MirrorX", "panel_MirrorZ"});

  if (currentGroup != nullptr) {
    int32_t wanted[6] = {0, 0, 0, 0, 0, 0};
    const int32_t index = selectedPoly != kNoPoly ? findPoly(selectedPoly) : kNoPoly;
    if (index != kNoPoly) {
      const sArtworkPoly& poly = (*currentGroup)[index];
      if (poly.position.x < sArtworkPoly::kParkedX && poly.kind >= 0 && poly.kind < 6) {
        for (int k = 0; k < 6; ++k) wanted[k] = kKindPanels[poly.kind][k];
      }
    }
    if (lampBorderMode != 0) wanted[1] = wanted[3] = 1;
    ApplyGroup("mirror", wanted[0], {"panel_MirrorY_poly"});
    ApplyGroup("border", wanted[1], {"panel_Border_poly"});
    ApplyGroup("transform", wanted[2],
               {"panel_Move_poly", "panel_Rotate_poly", "panel_Scale_poly", "panel_Delete_poly", "panel_LayerUp_poly",
                "panel_LayerDown_poly", "panel_MirrorX_poly"});
    ApplyGroup("colour", wanted[3], {"panel_Color_poly"});
    ApplyGroup("wood", wanted[4], {"panel_Wood_poly"});
    ApplyGroup("weld", wanted[5], {"panel_Weld_poly"});
  }

  for (auto it = meshStamps.begin(); it != meshStamps.end(); ++it) {
    if (it->second == meshGeneration) continue;
    if (m_manObject != nullptr) m_manObject->ClearUpByName(it->first);
    meshStamps.erase(it);
    break;
  }
  uint32_t stamp = 0;
  for (int k = 0; k < 4; ++k) stamp = (stamp << 8) | static_cast<uint32_t>(NextRandom() % 255);
  meshGeneration = stamp;
  return this;
}

}  // namespace zqv
