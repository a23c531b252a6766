// Key focus and menu navigation: the controls that take part in it this
// frame and the step the frame update runs after the core pass. So far the
// list and the shell of the step; the focus itself comes later.
#pragma once

#include <vector>

namespace zqv {

class cDialogBase;

// Rebuilt by every frame update: visible, enabled controls with a highlight.
std::vector<cDialogBase*>& SelectableControls();
// Run time at which the current focus was taken; feeds "selectTime".
double& SelectStartTime();
// Moves the key focus by keys, buttons and pointer; step 13 of the update.
void UpdateMenuNavigation(float frameTime);

}  // namespace zqv
