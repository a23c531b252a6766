// How the play screen's code reaches the in-game controls: by name, every
// time, treating a missing control or one of another kind as absent.
#pragma once

#include <cstdint>

namespace zqv {

class cDialogBase;
class cXControll;

// The registered control of that name (of that type id unless the type is
// -1), else null. Unlike FindDialog it logs nothing: the frame asks every
// frame for controls a table's dialog set may not have.
cDialogBase* FindControl(const char* name, int32_t type = -1);

// True when the control exists and shows together with its ancestors.
bool IsControlShown(const char* name);

// The device's render state that is on while VR renders.
inline constexpr int32_t kRenderStateVR = 28;

// Presses a control as the pointer does: its click message, then its
// "onClickUp" event.
void PressControl(cDialogBase* control);

// Presses it as above, then releases it (its flush hook), as a player's
// click would.
void PressAndRelease(cDialogBase* control);

// The state (3 down this frame, 1 held, 4 up this frame, 8 up) of a store
// controller's digital action of that action set; 8 for an action or a
// controller the set does not know.
int32_t StoreActionState(cXControll* input, const char* set, const char* action, int32_t controller);

// Shows or hides the control (its children told); nothing when missing.
void ShowControl(const char* name, bool visible);

// An exact message name.
bool IsMessage(const char* text, const char* name);

}  // namespace zqv
