// The push button: a normal and a pressed picture and two labels, all child
// controls. The normal picture takes the pointer and reports to the button,
// which swaps the looks, plays its click, reports to the screens and queues
// its script events.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cDialogText;

class cDialogButton : public cDialogProxy<cDialogButton, DIALOG_TYPE_BUTTON> {
 public:
  cDialogButton();
  explicit cDialogButton(const char* controlName);

  // --- virtual operations ---
  int32_t Update(float frameTime) override;
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // The normal picture; a new name queues "changed" and "onChangedTexture"
  // and, with the new style, sizes the button from the picture.
  void SetTexture(const char* pictureName);
  // The pressed picture; while none is named the look never changes.
  void SetSecondaryTexture(const char* pictureName);
  const char* GetTexture() const { return textureName.Get(); }
  const char* GetSecondaryTexture() const { return secondaryTextureName.Get(); }
  void SetFlip(int32_t bits);
  int32_t GetFlip() const;
  void SetAlphaCheck(bool value);
  void SetPressEvent(bool value) { pressEvent = value; }
  bool GetPressEvent() const { return pressEvent; }
  void SetOverlay(bool value) { overlay = value; }
  bool GetOverlay() const { return overlay; }
  void SetLabel(const std::string& utf8);
  void SetFlashing(bool value);
  void SetFlashingSpeed(int32_t value);
  // Shows the normal (true) or the pressed look.
  void SetNormalLook(bool normal);
  bool IsNormalLook() const { return normalLook; }

  cDialogImage* GetNormalImage() const { return normalImage; }
  cDialogImage* GetSecondaryImage() const { return secondaryImage; }
  cDialogText* GetLabel() const { return label; }
  cDialogText* GetSecondaryLabel() const { return secondaryLabel; }

  cOwnedText textureName;
  cOwnedText secondaryTextureName;
  cDialogImage* normalImage = nullptr;     // child "normal"
  cDialogImage* secondaryImage = nullptr;  // child "secondary"
  cDialogText* label = nullptr;            // child "label"
  cDialogText* secondaryLabel = nullptr;   // child "secondaryLabel"
  bool normalLook = true;
  bool overlay = false;     // the pressed picture lies over the normal one
  bool pressEvent = false;  // "press" reports and queues "onPress"

 private:
  void Construct();
};

// A button's reports "down", "press" and "up" become the click sound of that
// phase (when the button's sound phases are exactly it), the state messages
// (5 held, 1 released) and the events "onClick", "onPress", "onUp" and
// "onClickUp"; "press" only with pressEvent. False for any other name.
bool RaiseButtonReport(cDialogBase* button, const std::string& report, bool pressEvent);

}  // namespace zqv
