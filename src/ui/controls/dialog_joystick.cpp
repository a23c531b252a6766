#include "ui/controls/dialog_joystick.h"

#include <algorithm>
#include <cmath>

#include "gfx/render_device.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr float kDeadZone = 0.02f;
constexpr uint32_t kStickCentred = DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER;

// The length of (x, y); below 1e-30 squared the squared value itself.
float StickLength(float x, float y) {
  float squared = x * x + y * y;
  return squared > 1e-30f ? std::sqrt(squared) : squared;
}

}  // namespace

cDialogJoystick::cDialogJoystick() { Construct(); }

cDialogJoystick::cDialogJoystick(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogJoystick::Construct() {
  frame = new cDialogImage("frame");
  button = new cDialogImage("button");
  frame->pointerPress.SetClickable(true);
  for (cDialogImage* image : {frame, button}) {
    image->SetDimension(0.0f, 0.0f, 0.0f, 0.0f);
    image->SetAlign(kStickCentred);
    AddChild(image, false);
  }
}

void cDialogJoystick::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  (void)value;
  if (event == "down" || event == "press") {
    active = true;
  } else if (event == "up" || event == "lostFocus") {
    active = false;
  }
}

int32_t cDialogJoystick::Update(float frameTime) {
  (void)frameTime;
  cXKernel* kernel = DialogKernel();
  cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
  if (active && frame->pointerPress.CapturedPointer() != 0) {
    sDialogRect f = frame->GetBaseDimension();
    float a = 1.0f;
    if (kernel != nullptr && kernel->m_d3d != nullptr && kernel->m_d3d->GetViewHeight() > 0) {
      a = static_cast<float>(kernel->m_d3d->GetViewWidth()) / static_cast<float>(kernel->m_d3d->GetViewHeight());
    }
    const float radius = a * f.Width() / 2.0f;
    float x = baseRect.left;
    float y = baseRect.top;
    if (input != nullptr) input->GetTouchPosition(frame->pointerPress.CapturedPointer() - 1, &x, &y);
    const float dx = (x - baseRect.left) * a;
    const float dy = y - baseRect.top;
    const float l = StickLength(dx, dy);
    const float ux = l > 1e-30f ? dx / l : dx;
    const float uy = l > 1e-30f ? dy / l : dy;
    const float c = std::min(l, radius);
    button->SetDimension(c * ux / a, c * uy, 0.0f, 0.0f);
    valueX = radius > 0.0f ? c * ux / radius : 0.0f;
    valueY = radius > 0.0f ? c * uy / radius : 0.0f;
  } else if (!active) {
    button->SetDimension(0.0f, 0.0f, 0.0f, 0.0f);
    valueX = 0.0f;
    valueY = 0.0f;
  }

  // The values start from 0 at the edge of the dead zone and still reach 1
  // at full deflection.
  const float m = std::sqrt(valueX * valueX + valueY * valueY);
  if (m < kDeadZone) {
    valueX = 0.0f;
    valueY = 0.0f;
  } else {
    const float rescale = (m - kDeadZone) / (1.0f - kDeadZone) / m;
    valueX *= rescale;
    valueY *= rescale;
  }
  return 0;
}

}  // namespace zqv
