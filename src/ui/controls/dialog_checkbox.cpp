#include "ui/controls/dialog_checkbox.h"

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_property.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_values.h"

namespace zqv {

cDialogCheckbox::cDialogCheckbox() { Construct(); }

cDialogCheckbox::cDialogCheckbox(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogCheckbox::Construct() {
  label = new cDialogText("label");
  image = new cDialogImage("image");
  checkImage = new cDialogImage("check");
  notCheckImage = new cDialogImage("notCheck");
  for (cDialogBase* child : {static_cast<cDialogBase*>(label), static_cast<cDialogBase*>(image),
                             static_cast<cDialogBase*>(checkImage), static_cast<cDialogBase*>(notCheckImage)}) {
    child->SetLayer(1);
  }
  SetFocusFlag(false);
  SetEnable(true);
  label->SetVisible(true, true);
  image->SetVisible(false, true);
  checkImage->SetVisible(false, true);
  notCheckImage->SetVisible(false, true);
  image->pointerPress.SetClickable(true);
  checkImage->pointerPress.SetClickable(true);
  notCheckImage->pointerPress.SetClickable(true);
  // Drawing and hit order.
  AddChild(image, false);
  AddChild(notCheckImage, false);
  AddChild(checkImage, false);
  AddChild(label, false);
}

cDialogCheckbox::~cDialogCheckbox() {
  if (linkTarget != nullptr) linkTarget->RemoveLinkedEntry(this);
}

void cDialogCheckbox::UpdateLayout() {}

bool cDialogCheckbox::IsDisabled() {
  return visibility.IsDisabled() || !checkable || (linkTarget != nullptr && linkTarget->IsDisabledInTree());
}

void cDialogCheckbox::ShowState() {
  checkImage->SetVisible(checked, true);
  notCheckImage->SetVisible(!checked || overlay, true);
}

void cDialogCheckbox::SetChecked(bool value, bool notify, bool force) {
  const bool changed = value != checked;
  checked = value;
  ShowState();
  if (changed) {
    if (IsEnabledInTree(false) && parent != nullptr && notify && messageHook) messageHook(this, 1);
    if (!notify && !force) return;
  } else if (!force) {
    return;
  }
  QueueEvent("onValueChanged");
}

void cDialogCheckbox::SetCheckable(bool value) {
  checkable = value;
  image->pointerPress.SetClickable(value);
  checkImage->pointerPress.SetClickable(value);
  notCheckImage->pointerPress.SetClickable(value);
}

void cDialogCheckbox::SetLink(cDialogRadioPanel* panel) {
  link = panel != nullptr && panel->GetName() != nullptr ? panel->GetName() : "";
  linkTarget = panel;
}

void cDialogCheckbox::Unlink() {
  linkTarget = nullptr;
  link.clear();
}

int32_t cDialogCheckbox::Update(float frameTime) {
  (void)frameTime;
  if (link.empty() || linkTarget != nullptr) return 0;
  auto* panel = dynamic_cast<cDialogRadioPanel*>(FindDialog(link));
  if (panel == nullptr) return 0;
  linkTarget = panel;
  if (panel->GetEntryCount() > 0) {
    const bool wasChecked = checked;
    checked = false;
    ShowState();
    if (wasChecked && IsEnabledInTree(false) && parent != nullptr && messageHook) messageHook(this, 1);
    QueueEvent("onValueChanged");
  } else {
    // The first checkbox to join an empty panel is its selection.
    SetChecked(true, true, true);
  }
  panel->AddLinkedEntry(this);
  return 0;
}

void cDialogCheckbox::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  if (checkable) {
    if (event == "down") {
      SetFocusFlag(true);
      QueueEvent("onClick");
    } else if (event == "up") {
      if (GetFocusFlag() && !IsDisabledInTree()) SetChecked(!checked, true, false);
      SetFocusFlag(false);
      QueueEvent("onUp");
      QueueEvent("onClickUp");
    } else if (event == "lostFocus") {
      SetFocusFlag(false);
      QueueEvent("onLostFocus");
    }
  }
  if (linkTarget != nullptr && linkTarget != parent) linkTarget->OnChildEvent(this, event, value);
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

bool cDialogCheckbox::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property == "down" || property == "up") {
    OnChildEvent(nullptr, property, 0);
    return true;
  }
  if (property == "checked" && kind == DIALOG_PROPERTY_NUMBER) {
    SetChecked(PropertyNumber(value) != 0.0f, false, false);
    return true;
  }
  if (property == "labelColor") {
    if (kind == DIALOG_PROPERTY_VECTOR && value != nullptr) {
      label->SetColor(PropertyColor(PropertyVector(value)));
      return true;
    }
    if (kind == DIALOG_PROPERTY_TEXT) {
      sDialogColor colour = label->GetColor();
      ParseColor(colour, PropertyText(value));
      label->SetColor(colour);
      return true;
    }
  }
  return false;
}

}  // namespace zqv
