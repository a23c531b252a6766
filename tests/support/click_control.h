// A click as a person makes it, through the scripted window system: the
// pointer moved over a shown control's laid-out centre, the button pressed
// and let go, with frames between so each step arrives.
#pragma once

#include <cstdint>
#include <functional>

#include "held_keys.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

// frames runs that many frames of the game; pixels is the window's width
// and height. False when the control is not on screen.
inline bool ClickShownControl(cHeldKeys& input, const char* name, int32_t pixels,
                              const std::function<void(int32_t)>& frames) {
  cDialogBase* control = FindDialog(name);
  if (control == nullptr || !control->IsVisibleInTree()) return false;
  // A button is pressed through its picture, placed when it is drawn.
  if (control->GetType() == DIALOG_TYPE_BUTTON) control = static_cast<cDialogButton*>(control)->GetNormalImage();
  frames(2);
  const sDialogRect rect = control->GetHitRect();
  input.cursorX = (rect.left + rect.right) * 0.5 * pixels;
  input.cursorY = (rect.top + rect.bottom) * 0.5 * pixels;
  frames(2);  // the pointer arrives
  input.mouseDown = true;
  frames(2);
  input.mouseDown = false;
  frames(2);
  return true;
}

}  // namespace zqv
