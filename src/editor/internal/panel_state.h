// The editor's panel state once a frame: whether the selection menu is open,
// the side-wall colours, the pending icons, the parked objects, the current
// object, and the tool panels enabled or greyed by the selection (each
// button changed only when its wanted value does).
#pragma once

#include <cstdint>

namespace zqv {

class cEditor;

class cEditorPanelState {
 public:
  static constexpr int32_t kObjectPanelStates = 8;
  static constexpr int32_t kPolyPanelStates = 6;

  explicit cEditorPanelState(cEditor& editor) : s_(editor) {}
  cEditorPanelState(const cEditorPanelState&) = delete;
  cEditorPanelState& operator=(const cEditorPanelState&) = delete;

  void updatePanels(float frameTime);

  // 1 while "select_menu" is open; a missing menu counts as closed.
  uint8_t selectMenuVisible = 0;

 private:
  // A tool panel's enable state: the value wanted this frame and the one
  // last applied to the buttons (-1 before the first).
  struct sPanelState {
    int32_t wanted = 0;
    int32_t applied = -1;
  };

  // updatePanels' steps: the current object kept in the selection, then
  // the object and the polygon panels.
  void keepCurrentObject();
  void applyObjectPanels();
  void applyPolyPanels();

  cEditor& s_;
  sPanelState objectPanels[kObjectPanelStates];
  sPanelState polyPanels[kPolyPanelStates];
};

}  // namespace zqv
