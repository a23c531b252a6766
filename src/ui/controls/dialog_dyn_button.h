// The dynamic button: two stretchable borders and two labels, a normal look
// at rest and a secondary look while held. The borders' pictures take the
// pointer and report to the button, which switches the look, plays its
// click, raises its events and posts its control messages.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogBorder;
class cDialogText;

class cDialogDynButton : public cDialogProxy<cDialogDynButton, DIALOG_TYPE_DYNBUTTON> {
 public:
  cDialogDynButton();
  explicit cDialogDynButton(const char* controlName);

  // --- virtual operations ---
  int32_t Update(float frameTime) override;
  // The borders' reports switch the look and become the button's events;
  // every report then goes on to the button's parent.
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  // "reset" goes to both borders and brings back the normal look.
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override;
  // "down", "press" and "up" raise the events by hand and answer false.
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // A new name goes to the normal border and queues "changed" and
  // "onChangedTexture".
  void SetTexture(const char* baseName);
  // The held look's border; while none is named the look never changes.
  void SetSecondaryTexture(const char* baseName);
  const char* GetTexture() const { return textureName.Get(); }
  const char* GetSecondaryTexture() const { return secondaryTextureName.Get(); }
  void SetLabel(const std::string& utf8);
  void SetPressEvent(bool value) { pressEvent = value; }
  bool GetPressEvent() const { return pressEvent; }
  // Shows the normal (true) or the held look, handing the held pointer to
  // the border being shown.
  void ShowNormal(bool normal);
  bool IsNormalShown() const { return normalShown; }

  cDialogBorder* GetNormalBorder() const { return normalBorder; }
  cDialogBorder* GetSecondaryBorder() const { return secondaryBorder; }
  cDialogText* GetLabel() const { return label; }
  cDialogText* GetSecondaryLabel() const { return secondaryLabel; }

  cOwnedText textureName;
  cOwnedText secondaryTextureName;
  cDialogBorder* normalBorder = nullptr;     // child "normal"
  cDialogBorder* secondaryBorder = nullptr;  // child "secondary"
  cDialogText* label = nullptr;              // child "label"
  cDialogText* secondaryLabel = nullptr;     // child "secondaryLabel"
  bool normalShown = true;
  bool pressEvent = false;  // "press" reports become "onPress"

 private:
  void Construct();
};

}  // namespace zqv
