#include "play/play_controls.h"

#include <cstring>

#include "kernel/controll.h"
#include "kernel/locks.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

cDialogBase* FindControl(const char* name, int32_t type) {
  if (name == nullptr) return nullptr;
  {
    cXScopedLock guard(GetDialogLock());
    if (DialogRegistry().find(name) == DialogRegistry().end()) return nullptr;
  }
  cDialogBase* control = FindDialog(name);
  if (control == nullptr || (type >= 0 && control->GetType() != type)) return nullptr;
  return control;
}

void PressControl(cDialogBase* control) {
  if (control == nullptr) return;
  if (control->messageHook) control->messageHook(control, 1);
  control->RunEvent("onClickUp");
}

void PressAndRelease(cDialogBase* control) {
  if (control == nullptr) return;
  PressControl(control);
  if (control->flushHook) control->flushHook();
}

int32_t StoreActionState(cXControll* input, const char* set, const char* action, int32_t controller) {
  if (input == nullptr || controller < 0 || controller >= kStoreControllers) return INPUT_UP;
  const cStoreActionSetAccess actions = input->GetActionSet(set);
  auto found = actions->digital.find(action);
  return found != actions->digital.end() ? found->second.states[controller] : INPUT_UP;
}

bool IsControlShown(const char* name) {
  cDialogBase* control = FindControl(name);
  return control != nullptr && control->IsVisibleInTree();
}

void ShowControl(const char* name, bool visible) {
  if (cDialogBase* control = FindControl(name)) control->SetVisible(visible, true);
}

bool IsMessage(const char* text, const char* name) { return std::strcmp(text, name) == 0; }

}  // namespace zqv
