#include "ui/controls/dialog_button.h"

#include <cstring>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_property.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

cDialogButton::cDialogButton() { Construct(); }

cDialogButton::cDialogButton(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogButton::Construct() {
  normalImage = new cDialogImage("normal");
  secondaryImage = new cDialogImage("secondary");
  label = new cDialogText("label");
  secondaryLabel = new cDialogText("secondaryLabel");
  normalImage->SetVisible(true, true);
  secondaryImage->SetVisible(false, true);
  label->SetVisible(true, true);
  secondaryLabel->SetVisible(false, true);
  normalImage->pointerPress.SetClickable(true);
  secondaryImage->pointerPress.SetClickable(false);
  AddChild(normalImage, false);
  AddChild(secondaryImage, false);
  AddChild(label, false);
  AddChild(secondaryLabel, false);
  SetFocusFlag(false);
  SetEnable(true);
}

int32_t cDialogButton::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

// --- pictures and labels ---------------------------------------------------------

void cDialogButton::SetTexture(const char* pictureName) {
  if (textureName.Equals(pictureName)) return;
  normalImage->SetTexture(pictureName);
  QueueEvent("changed");
  QueueEvent("onChangedTexture");
  textureName.Set(pictureName);
  if (pictureName != nullptr && GetDialogFrameworkSettings().newStyle) SetTextureDimension(pictureName, 1.0f);
}

void cDialogButton::SetSecondaryTexture(const char* pictureName) {
  if (secondaryTextureName.Equals(pictureName)) return;
  secondaryImage->SetTexture(pictureName);
  secondaryTextureName.Set(pictureName);
}

void cDialogButton::SetFlip(int32_t bits) {
  normalImage->SetFlip(bits);
  secondaryImage->SetFlip(bits);
}

int32_t cDialogButton::GetFlip() const {
  if (normalImage != nullptr) return normalImage->GetFlip();
  return secondaryImage != nullptr ? secondaryImage->GetFlip() : 0;
}

void cDialogButton::SetAlphaCheck(bool value) {
  normalImage->SetAlphaCheck(value);
  secondaryImage->SetAlphaCheck(value);
}

void cDialogButton::SetLabel(const std::string& utf8) {
  label->SetTextUtf8(utf8);
  secondaryLabel->SetTextUtf8(utf8);
}

void cDialogButton::SetFlashing(bool value) { normalImage->SetFlashing(value); }

void cDialogButton::SetFlashingSpeed(int32_t value) { normalImage->SetFlashingSpeed(value); }

// --- looks -------------------------------------------------------------------------

void cDialogButton::SetNormalLook(bool normal) {
  if (normal == normalLook) return;
  if (!normal && secondaryTextureName.IsNull()) return;
  normalLook = normal;
  label->SetVisible(normal, true);
  secondaryLabel->SetVisible(!normal, true);

  if (overlay) {
    if (normal) normalImage->SetTexture(textureName.Get());
    secondaryImage->SetVisible(!normal, true);
    return;
  }

  secondaryImage->pointerPress.SetClickable(true);
  secondaryImage->SetSizeSource(normalImage);
  // The pointer moves to the picture that becomes visible before the other
  // one is hidden, so hiding it does not count as losing the pointer.
  cDialogImage* shown = normal ? normalImage : secondaryImage;
  cDialogImage* hidden = normal ? secondaryImage : normalImage;
  int32_t moved = hidden->pointerPress.CapturedPointer();
  shown->pointerPress.SetCapturedPointer(moved);
  hidden->pointerPress.SetCapturedPointer(0);
  normalImage->SetVisible(normal, true);
  secondaryImage->SetVisible(!normal, true);
  if (moved != 0) CaptureDialogPointer(moved);
}

// --- events --------------------------------------------------------------------------

void cDialogButton::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  if (event == "down" || event == "focusOn") {
    SetNormalLook(false);
  } else if (event == "up" || event == "lostFocus" || event == "focusOff") {
    SetNormalLook(true);
  }
  if (!IsDisabledInTree() && (event == "down" || event == "press" || event == "up")) {
    SetProperty(event, nullptr, DIALOG_PROPERTY_NONE);
  }
  if (event == "lostFocus") QueueEvent("onLostFocus");
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

void cDialogButton::OnPropertyChanged(cDialogBase* source, const char* property, const char* value) {
  if (property == nullptr || std::strcmp(property, "reset") != 0) return;
  normalImage->OnPropertyChanged(source, property, value);
  secondaryImage->OnPropertyChanged(source, property, value);
  SetNormalLook(true);
}

bool RaiseButtonReport(cDialogBase* button, const std::string& report, bool pressEvent) {
  // Click sound phases: UP 1, DOWN 2, PRESS 4; message phases: 1 released, 5 held.
  auto clickFor = [button](int32_t phase) {
    if (button->GetSoundWhen() == phase) button->PlayClickSound();
  };
  if (report == "down") {
    clickFor(2);
    button->QueueEvent("onClick");
    return true;
  }
  if (report == "press") {
    if (!pressEvent) return true;
    clickFor(4);
    if (button->messageHook) button->messageHook(button, 5);
    button->QueueEvent("onPress");
    return true;
  }
  if (report == "up") {
    if (button->messageHook) button->messageHook(button, 1);
    clickFor(1);
    button->QueueEvent("onUp");
    button->QueueEvent("onClickUp");
    return true;
  }
  return false;
}

bool cDialogButton::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (RaiseButtonReport(this, property, pressEvent)) return property != "press" || pressEvent;
  if (property == "flip") {
    if (!normalImage->SetProperty(property, value, kind)) return false;
    return secondaryImage->SetProperty(property, value, kind);
  }

  if (kind == DIALOG_PROPERTY_TEXT) {
    const char* text = PropertyText(value);
    if (property == "image" || property == "texture") {
      normalImage->SetTexture(text);
      QueueEvent("changed");
      return true;
    }
    if (property == "secondaryImage" || property == "secondaryTexture") {
      secondaryImage->SetTexture(text);
      return true;
    }
  }
  return SetCaptionProperty(label, secondaryLabel, property, value, kind);
}

}  // namespace zqv
