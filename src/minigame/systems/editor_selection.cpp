#include "minigame/systems/editor_selection.h"

#include "minigame/kocsi3d/kocsi3d.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

EditorSelection currentEditorSelection() {
  EditorSelection selection;
  if (g_kocsi3D == nullptr || !g_kocsi3D->editorControl) return selection;
  selection.index = g_kocsi3D->editorControl->selectedGround;
  selection.allGrounds = g_kocsi3D->editorControl->allGrounds;
  return selection;
}

}  // namespace zqv
