// Key focus and menu navigation: one control at a time holds the key focus
// with its highlight shown and its children pulsing; arrow keys, gamepad
// buttons and the store's menu actions move it to the nearest selectable
// control in that direction (own window first, then further out, then
// around the screen), and select presses it. A focused slider can be edited
// with left and right. Main thread only, inside the frame update.
#pragma once

#include <vector>

#include "ui/dialog_context.h"
#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

// The members of the dialog context (dialog_context.h).
// Rebuilt by every frame update: visible, enabled controls with a highlight.
std::vector<cDialogBase*>& SelectableControls();
// Run time at which the current focus was taken; feeds "selectTime".
double& SelectStartTime();
// The control with the key focus, null when none.
cDialogBase*& KeyFocusOwner();
// The control on which the select button went down.
cDialogBase*& PressedControl();
// Left and right step the focused slider instead of moving the focus.
bool& SliderEditMode();

// The repeat accumulators (sDialogContext).
sNavigationRepeat& NavigationRepeat();

// Gives the focus to the control (only when it takes the key focus) or to
// none: the old owner's highlight fades out and its children stop pulsing,
// the new owner's highlight fades in and its children pulse.
void SetKeyFocus(cDialogBase* control);
// The nearest selectable control in the direction from the focus
// rectangle, searched in the focus's own window first and up to `levels`
// windows out; it gets the focus. Null when none lies that way.
cDialogBase* MoveKeyFocus(sDialogPoint direction, const sDialogRect& focus, int32_t levels);
// Top to bottom by the rectangles' centres, then left to right.
bool CompareFocusOrder(const cDialogBase* first, const cDialogBase* second);
// Moves the key focus by keys, buttons and pointer; step 13 of the update.
void UpdateMenuNavigation(float frameTime);
// The focus state forgets a control that goes away.
void ForgetNavigationControl(const cDialogBase* control);

}  // namespace zqv
