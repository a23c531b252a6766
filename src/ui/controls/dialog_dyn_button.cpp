#include "ui/controls/dialog_dyn_button.h"

#include <cstring>

#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_property.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

namespace {

void SetClickable(cDialogBase* control, bool value) {
  control->pointerPress.SetClickable(value);
  for (cDialogBase* child : control->GetChildren()) child->pointerPress.SetClickable(value);
}

// The pointer a border's pictures hold moves to the same picture of the
// other border, so a press goes on across the switch.
void HandOverPointer(cDialogBase* from, cDialogBase* to) {
  auto move = [](cDialogBase* source, cDialogBase* destination) {
    int32_t pointer = source->pointerPress.CapturedPointer();
    if (pointer == 0) return;
    destination->pointerPress.SetCapturedPointer(pointer);
    destination->SetFocusFlag(source->GetFocusFlag());
    source->pointerPress.SetCapturedPointer(0);
    source->SetFocusFlag(false);
    CaptureDialogPointer(pointer);
  };
  move(from, to);
  const std::vector<cDialogBase*>& sources = from->GetChildren();
  const std::vector<cDialogBase*>& destinations = to->GetChildren();
  for (size_t i = 0; i < sources.size() && i < destinations.size(); ++i) move(sources[i], destinations[i]);
}

}  // namespace

cDialogDynButton::cDialogDynButton() { Construct(); }

cDialogDynButton::cDialogDynButton(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogDynButton::Construct() {
  normalBorder = new cDialogBorder("normal");
  secondaryBorder = new cDialogBorder("secondary");
  label = new cDialogText("label");
  secondaryLabel = new cDialogText("secondaryLabel");
  for (cDialogBorder* border : {normalBorder, secondaryBorder}) {
    border->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    border->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  }
  normalBorder->SetVisible(true, true);
  secondaryBorder->SetVisible(false, true);
  SetClickable(normalBorder, true);
  SetClickable(secondaryBorder, false);
  label->SetVisible(true, true);
  secondaryLabel->SetVisible(false, true);
  AddChild(normalBorder, false);
  AddChild(secondaryBorder, false);
  AddChild(label, false);
  AddChild(secondaryLabel, false);
  SetEnable(true);
}

int32_t cDialogDynButton::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

// --- looks and texts ------------------------------------------------------------------

void cDialogDynButton::SetTexture(const char* baseName) {
  if (textureName.Equals(baseName)) return;
  normalBorder->SetTexture(baseName);
  QueueEvent("changed");
  QueueEvent("onChangedTexture");
  textureName.Set(baseName);
}

void cDialogDynButton::SetSecondaryTexture(const char* baseName) {
  if (secondaryTextureName.Equals(baseName)) return;
  secondaryBorder->SetTexture(baseName);
  secondaryTextureName.Set(baseName);
}

void cDialogDynButton::SetLabel(const std::string& utf8) {
  label->SetTextUtf8(utf8);
  secondaryLabel->SetTextUtf8(utf8);
}

void cDialogDynButton::ShowNormal(bool normal) {
  if (normalShown == normal) return;
  if (!normal && secondaryTextureName.IsNull()) return;
  normalShown = normal;
  label->SetVisible(normal, true);
  secondaryLabel->SetVisible(!normal, true);
  SetClickable(secondaryBorder, true);
  cDialogBorder* shown = normal ? normalBorder : secondaryBorder;
  cDialogBorder* hidden = normal ? secondaryBorder : normalBorder;
  // Before hiding: a hidden picture that still held the pointer would
  // report it lost.
  HandOverPointer(hidden, shown);
  normalBorder->SetVisible(normal, true);
  secondaryBorder->SetVisible(!normal, true);
}

// --- events ----------------------------------------------------------------------------

void cDialogDynButton::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  if (event == "down" || event == "focusOn") ShowNormal(false);
  if (event == "up" || event == "lostFocus" || event == "focusOff") ShowNormal(true);
  if (event == "down" || event == "press" || event == "up" || event == "lostFocus") {
    SetProperty(event, nullptr, DIALOG_PROPERTY_NONE);
  }
  if (event == "lostFocus") QueueEvent("onLostFocus");
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

void cDialogDynButton::OnPropertyChanged(cDialogBase* source, const char* property, const char* value) {
  if (property == nullptr || std::strcmp(property, "reset") != 0) return;
  normalBorder->OnPropertyChanged(source, property, value);
  secondaryBorder->OnPropertyChanged(source, property, value);
  ShowNormal(true);
}

bool cDialogDynButton::SetProperty(const std::string& property, const void* value, int32_t kind) {
  // The reports raise the events and count as not handled.
  if (RaiseButtonReport(this, property, pressEvent)) return false;
  if (property == "flip") {
    if (!normalBorder->SetProperty(property, value, kind)) return false;
    return secondaryBorder->SetProperty(property, value, kind);
  }

  if (kind == DIALOG_PROPERTY_TEXT) {
    const char* text = PropertyText(value);
    if (property == "image" || property == "texture") {
      normalBorder->SetTexture(text);
      QueueEvent("changed");
      return true;
    }
    if (property == "secondaryImage" || property == "secondaryTexture") {
      secondaryBorder->SetTexture(text);
      return true;
    }
  }
  return SetCaptionProperty(label, secondaryLabel, property, value, kind);
}

}  // namespace zqv
