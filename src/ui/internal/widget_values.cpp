#include "ui/internal/widget_values.h"

#include "kernel/text_util.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"

namespace zqv {

float cDialogWidgetValues::GetValue(cDialogBase& owner) {
  if (auto* panel = dynamic_cast<cDialogRadioPanel*>(&owner)) return static_cast<float>(panel->GetIndex());
  if (auto* slider = dynamic_cast<cDialogSlider*>(&owner)) return slider->GetValue();
  return -1.0f;
}

sDialogPoint cDialogWidgetValues::GetValueRange(cDialogBase& owner) {
  if (auto* slider = dynamic_cast<cDialogSlider*>(&owner)) return sDialogPoint{slider->GetMin(), slider->GetMax()};
  return sDialogPoint{0.0f, 0.0f};
}

void cDialogWidgetValues::SetTextUtf8(cDialogBase& owner, const std::string& value) {
  if (owner.GetType() != DIALOG_TYPE_TEXT) return;
  if (auto* label = dynamic_cast<cDialogText*>(&owner)) label->SetText(Utf8ToWideString(value));
}

}  // namespace zqv
