// The checkbox: a "check" picture while checked, a "notCheck" picture while
// not, a further picture and a label. A click toggles it; it reports its
// state to the screens and queues "onValueChanged". It may belong to a radio
// panel as the panel's child or through a "link" by name.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cDialogText;
class cDialogRadioPanel;

class cDialogCheckbox : public cDialogProxy<cDialogCheckbox, DIALOG_TYPE_CHECKBOX> {
 public:
  cDialogCheckbox();
  explicit cDialogCheckbox(const char* controlName);
  // Leaves the panel it is linked to.
  ~cDialogCheckbox() override;

  // --- virtual operations ---
  void UpdateLayout() override;
  // Also while not checkable or while its linked panel is disabled.
  bool IsDisabled() override;
  // Looks for the panel named by the link until it exists.
  int32_t Update(float frameTime) override;
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Shows the state's pictures; a change reports to the screens (notify)
  // and queues "onValueChanged" (notify or force); force queues it also
  // when nothing changed.
  void SetChecked(bool value, bool notify, bool force);
  bool IsChecked() const { return checked; }
  // Not checkable: the pictures take no pointer and it counts as disabled.
  void SetCheckable(bool value);
  bool IsCheckable() const { return checkable; }
  void SetOverlay(bool value) { overlay = value; }
  // Joins the panel: the link name and target become the panel's.
  void SetLink(cDialogRadioPanel* panel);
  // The name a later update or load task links to.
  void SetLinkName(const std::string& name) { link = name; }
  const std::string& GetLinkName() const { return link; }
  cDialogRadioPanel* GetLinkTarget() const { return linkTarget; }
  // The panel is going: the checkbox forgets it (and its name).
  void Unlink();

  cDialogImage* GetCheckImage() const { return checkImage; }
  cDialogImage* GetNotCheckImage() const { return notCheckImage; }
  cDialogImage* GetImage() const { return image; }
  cDialogText* GetLabel() const { return label; }
  cDialogImage* GetCurrentImage() const { return checked ? checkImage : notCheckImage; }

  cDialogImage* checkImage = nullptr;     // child "check"
  cDialogImage* notCheckImage = nullptr;  // child "notCheck"
  cDialogText* label = nullptr;           // child "label"
  cDialogImage* image = nullptr;          // child "image"
  cDialogRadioPanel* linkTarget = nullptr;
  std::string link;
  bool checked = false;
  bool overlay = false;  // the notCheck picture stays under the check picture
  bool checkable = true;

 private:
  void Construct();
  void ShowState();
};

}  // namespace zqv
