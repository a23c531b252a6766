#include "minigame/systems/editor_selection.h"

#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/systems/editor_control_system.h"

namespace zqv {

EditorSelection currentEditorSelection() {
  EditorSelection selection;
  if (currentGame() == nullptr || !currentGame()->editorControl) return selection;
  selection.index = currentGame()->editorControl->selectedGround;
  selection.allGrounds = currentGame()->editorControl->allGrounds;
  return selection;
}

}  // namespace zqv
