#include "ui/internal/visibility.h"

#include "ui/dialog_base.h"

namespace zqv {

namespace {

const char* OnOff(bool value) { return value ? "on" : "off"; }

}  // namespace

void cDialogVisibility::SetEnable(cDialogBase& owner, bool value) {
  cDialogVisibility& own = owner.visibility;
  if (value == own.enabled) return;
  own.enabled = value;
  owner.OnPropertyChanged(&owner, "enable", OnOff(value));
  owner.NotifyDescendants(&owner, "enable", OnOff(value));
}

bool cDialogVisibility::IsEnabledInTree(const cDialogBase& owner, bool ignoreLock) {
  const cDialogBase* parent = owner.GetParent();
  if (parent != nullptr && !parent->IsEnabledInTree(ignoreLock)) return false;
  return IsEnabledHere(owner, ignoreLock);
}

bool cDialogVisibility::IsEnabledHere(const cDialogBase& owner, bool ignoreLock) {
  return owner.visibility.enabled && (owner.effectCounts.Locks() == 0 || ignoreLock);
}

bool cDialogVisibility::IsDisabledInTree(cDialogBase& owner) {
  for (cDialogBase* control = &owner; control != nullptr; control = control->GetParent()) {
    if (control->IsDisabled()) return true;
  }
  return false;
}

void cDialogVisibility::SetVisible(cDialogBase& owner, bool value, bool notify) {
  cDialogVisibility& own = owner.visibility;
  if (value == own.visible) return;
  own.visible = value;
  if (value) {
    for (cDialogBase* child : owner.GetChildren()) child->InvalidateTree();
  }
  owner.flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  if (owner.GetParent() != nullptr) owner.GetParent()->InvalidateLayout();
  if (notify) {
    owner.OnPropertyChanged(&owner, "visible", OnOff(value));
    owner.NotifyDescendants(&owner, "visible", OnOff(value));
    owner.QueueEvent(value ? "changeVisibleOn" : "changeVisibleOff");
  }
}

bool cDialogVisibility::IsVisibleInTree(const cDialogBase& owner) {
  for (const cDialogBase* control = &owner; control != nullptr; control = control->GetParent()) {
    if (!control->visibility.visible) return false;
  }
  return true;
}

bool cDialogVisibility::IsMultiTouchInTree(const cDialogBase& owner) {
  for (const cDialogBase* control = &owner; control != nullptr; control = control->GetParent()) {
    if (control->visibility.multiTouch) return true;
  }
  return false;
}

}  // namespace zqv
