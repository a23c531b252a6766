#include "ui/controls/dialog_slider_button.h"

#include <algorithm>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr uint32_t kKnobCentred = DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER;
constexpr float kSlideBackSpeed = 5.0f;  // track lengths per second
constexpr int32_t kFired = 1;

}  // namespace

cDialogSliderButton::cDialogSliderButton() { Construct(); }

cDialogSliderButton::cDialogSliderButton(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogSliderButton::Construct() {
  track = new cDialogProgressBar("slider");
  track->SetDimension(0.5f, 0.5f, 0.0f, 0.0f);
  track->SetAlign(kKnobCentred);
  track->SetPercentVisible(false);
  knob = new cDialogButton("slider");
  knob->SetDimension(0.0f, 0.0f, 0.0f, 0.0f);
  knob->SetAlign(kKnobCentred);
  knob->SetLayer(1);
  AddChild(track, false);
  AddChild(knob, false);
}

cDialogImage* cDialogSliderButton::GetTrackImage() const { return track->GetBackground(); }

cDialogImage* cDialogSliderButton::GetTrackSecondaryImage() const { return track->GetForeground(); }

int32_t cDialogSliderButton::KnobPointer() const {
  int32_t held = knob->GetNormalImage()->pointerPress.CapturedPointer();
  return held != 0 ? held : knob->GetSecondaryImage()->pointerPress.CapturedPointer();
}

void cDialogSliderButton::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  if (event == "down") {
    dragging = true;
  } else if (event == "up" || event == "lostFocus") {
    dragging = false;
  }
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

int32_t cDialogSliderButton::Update(float frameTime) {
  if (!IsEnabledInTree(false)) return 0;
  track->SetAlign(kKnobCentred);
  const std::string& trackPicture = GetTrackImage()->GetTexture();
  if (!trackPicture.empty()) SetTextureDimension(trackPicture.c_str(), 1.0f);

  if (dragging) {
    int32_t pointer = KnobPointer();
    cXKernel* kernel = DialogKernel();
    cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
    if (pointer != 0 && (DialogPointerState(pointer - 1) & DIALOG_POINTER_HELD) != 0 && input != nullptr) {
      float x = 0.0f;
      float y = 0.0f;
      input->GetTouchPosition(pointer - 1, &x, &y);
      const float h = knob->GetBaseDimension().Width() / 2.0f;
      const sDialogRect t = track->GetBaseDimension();
      const float from = t.left + h;
      const float to = t.right - h;
      position = to != from ? (x - from) / (to - from) : 0.0f;
      if (position >= 1.0f) {
        if (messageHook) messageHook(this, kFired);
        QueueEvent("onClickUp");
        knob->OnPropertyChanged(this, "reset", nullptr);
        dragging = false;
      }
    }
  }
  if (!dragging) position -= kSlideBackSpeed * frameTime;
  position = std::clamp(position, 0.0f, 1.0f);
  PlaceKnob(knob, position);
  return 0;
}

void cDialogSliderButton::PlaceKnob(cDialogBase* control, float fraction) {
  if (control == nullptr) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  const float width = baseRect.Width();
  const sDialogRect k = control->GetBaseDimension();
  const float d = width != 0.0f ? (k.left - baseRect.left) / width : 0.0f;
  const float e = width != 0.0f ? (k.right - baseRect.left) / width : 0.0f;
  const float half = (e - d) / 2.0f;
  control->SetDimension((1.0f - 2.0f * half) * fraction + half, 0.5f, 0.0f, 0.0f);
  control->SetAlign(kKnobCentred);
}

}  // namespace zqv
