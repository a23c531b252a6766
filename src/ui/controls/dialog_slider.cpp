#include "ui/controls/dialog_slider.h"

#include <cmath>
#include <string>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_property.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr uint32_t kCentred = DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER;

// Integer sliders map the pointer with travel ends cut to three decimals.
float ThreeDecimals(float t) { return static_cast<float>(SaturatingInt(t * 1000.0f)) / 1000.0f; }

}  // namespace

cDialogSlider::cDialogSlider() { Construct(); }

cDialogSlider::cDialogSlider(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogSlider::Construct() {
  line = new cDialogProgressBar("line");
  line->SetPercentVisible(false);
  line->pointerPress.SetClickable(true);
  knob = new cDialogImage("slider");
  knob->SetAlign(kCentred);
  knob->pointerPress.SetClickable(true);
  knob->SetLayer(2);
  AddChild(line, false);
  AddChild(knob, false);
  SetFocusFlag(false);
}

cDialogImage* cDialogSlider::GetLineBackground() const { return line != nullptr ? line->GetBackground() : nullptr; }

cDialogImage* cDialogSlider::GetLineForeground() const { return line != nullptr ? line->GetForeground() : nullptr; }

cDialogImage* cDialogSlider::Ball(cDialogImage*& ball, const char* childName, const char* pictureName) {
  if (ball == nullptr) {
    ball = new cDialogImage(childName);
    AddChild(ball, false);
  }
  ball->SetTexture(pictureName);
  return ball;
}

cDialogImage* cDialogSlider::SetLeftBallTexture(const char* pictureName) {
  return Ball(leftBall, "leftBall", pictureName);
}

cDialogImage* cDialogSlider::SetRightBallTexture(const char* pictureName) {
  return Ball(rightBall, "rightBall", pictureName);
}

// --- values ----------------------------------------------------------------------

float cDialogSlider::Fraction(float v) const {
  float range = std::fabs(maxValue - minValue);
  return range != 0.0f ? (v - minValue) / range : 0.0f;
}

float cDialogSlider::GetValue() const { return isInverse ? maxValue - value + minValue : value; }

bool cDialogSlider::SetValue(float v, bool setStart, bool playSound) {
  // Written out so that a minimum above the maximum cannot upset a clamp.
  if (v < minValue) v = minValue;
  if (v > maxValue) v = maxValue;
  if (isInteger) v = std::trunc(v);
  bool changed = false;
  if (v != value) {
    value = v;
    reportedValue = isInverse ? maxValue - v + minValue : v;
    if (playSound && isInteger) PlayClickSound();
    changedSinceDown = true;
    changed = true;
  }
  if (setStart) {
    startValue = v;
  } else if (!changed) {
    return false;
  }
  QueueEvent("onValueChanged");
  if (messageHook) messageHook(this, 2);
  if (parent != nullptr) parent->OnChildEvent(this, "onValueChanged", 0);
  return changed;
}

void cDialogSlider::SetMin(float m) {
  minValue = m;
  if (m > GetValue()) SetValue(m, false, false);
}

void cDialogSlider::SetMax(float m) {
  maxValue = m;
  if (m < GetValue()) SetValue(m, false, false);
}

// The step moves the knob: an inverted slider's reported value goes the
// other way, instead of jumping to its mirror image.
void cDialogSlider::StepUp() {
  step = isInteger ? 1.0f : std::fabs(maxValue - minValue) / 10.0f;
  SetValue(value + step, false, false);
}

void cDialogSlider::StepDown() {
  step = isInteger ? 1.0f : std::fabs(maxValue - minValue) / 10.0f;
  SetValue(value - step, false, false);
}

void cDialogSlider::SetVertical(bool verticalValue) {
  vertical = verticalValue;
  line->SetFillType(verticalValue ? PROGRESS_FILL_DOWN : PROGRESS_FILL_RIGHT);
}

void cDialogSlider::SetMask(float start, float end) {
  maskStart = start;
  maskEnd = end;
}

void cDialogSlider::SetImagesScale(float scaleValue) {
  line->SetImagesScale(scaleValue);
  if (leftBall != nullptr) leftBall->SetScale(scaleValue);
  if (rightBall != nullptr) rightBall->SetScale(scaleValue);
  for (auto& mark : marks) mark.first->SetScale(scaleValue);
}

// --- marks -------------------------------------------------------------------------

cDialogImage* cDialogSlider::AddMark(const char* pictureName, float markValue) {
  auto* mark = new cDialogImage(("mark" + std::to_string(marks.size())).c_str());
  mark->SetAlign(kCentred);
  mark->SetTexture(pictureName);
  AddChild(mark, false);
  marks[mark] = markValue;
  return mark;
}

void cDialogSlider::SetMarkValue(cDialogBase* mark, float markValue) {
  for (auto& entry : marks) {
    if (entry.first != mark) continue;
    entry.second = markValue < 0.0f ? 0.0f : (markValue > 1.0f ? 1.0f : markValue);
    return;
  }
}

void cDialogSlider::ClearMarks() {
  for (auto& entry : marks) {
    RemoveChild(entry.first);
    delete entry.first;
  }
  marks.clear();
}

// --- frame ---------------------------------------------------------------------------

void cDialogSlider::FollowDrag() {
  cXKernel* kernel = DialogKernel();
  cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
  if (input == nullptr || dragChild->pointerPress.CapturedPointer() == 0) return;
  float x = 0.0f;
  float y = 0.0f;
  if (!input->GetTouchPosition(dragChild->pointerPress.CapturedPointer() - 1, &x, &y)) return;
  sDialogRect k = knob->GetBaseDimension();
  float p = 0.0f;
  if (vertical) {
    travelStart = lineRect.top + k.Height() / 2.0f;
    travelEnd = lineRect.bottom - k.Height() / 2.0f;
    p = y;
  } else {
    travelStart = lineRect.left + k.Width() / 2.0f;
    travelEnd = lineRect.right - k.Width() / 2.0f;
    p = x;
  }
  if (isInteger) {
    travelStart = ThreeDecimals(travelStart);
    travelEnd = ThreeDecimals(travelEnd);
  }
  // A travel of no length maps every position to the minimum.
  float travel = std::fabs(travelEnd - travelStart);
  float v = std::fabs(maxValue - minValue) * SafeDivide(p - travelStart, travel) + minValue;
  if (isInteger) v = std::floor(v + 0.5f);
  SetValue(v, false, true);
}

int32_t cDialogSlider::Update(float frameTime) {
  (void)frameTime;
  cDialogImage* background = GetLineBackground();
  if (background == nullptr) return 0;
  sDialogRect r = background->GetBaseDimension();
  if (r.left == r.right) return 0;

  if (vertical) {
    r.top = r.top + (r.bottom - r.top) * maskStart;
    r.bottom = r.top + (r.bottom - r.top) * maskEnd;
  } else {
    r.left = r.left + (r.right - r.left) * maskStart;
    r.right = r.left + (r.right - r.left) * maskEnd;
  }
  lineLength = r.bottom - r.top;
  lineRect = r;

  if (dragChild != nullptr && knob->pointerPress.IsClickable() && !IsDisabledInTree()) FollowDrag();

  sDialogRect k = knob->GetBaseDimension();
  float kFraction = vertical ? SafeDivide(k.Height(), lineRect.Height()) : SafeDivide(k.Width(), lineRect.Width());
  line->SetValue((maskStart + kFraction / 2.0f) + Fraction(value) * (maskEnd - maskStart - kFraction));
  line->SetMaxValue(1.0f);

  PlaceChild(knob, value);
  for (auto& mark : marks) PlaceChild(mark.first, mark.second);
  return 0;
}

void cDialogSlider::PlaceChild(cDialogBase* child, float v) {
  if (child == nullptr) return;
  float f = maxValue == minValue ? (isInverse ? 1.0f : 0.0f) : Fraction(v);
  if (GetDialogFrameworkSettings().newStyle) {
    if (vertical) {
      child->SetDimension(0.5f, f, 0.0f, 0.0f);
    } else {
      child->SetDimension(f, 0.5f, 0.0f, 0.0f);
    }
    return;
  }
  sDialogRect c = child->GetBaseDimension();
  const float cw = c.Width();
  const float ch = c.Height();
  const sDialogRect& L = lineRect;
  const sDialogRect& m = GetMargin();
  float cx = 0.0f;
  float cy = 0.0f;
  if (vertical) {
    cx = (L.left + L.right) / 2.0f;
    cy = (L.top + ch / 2.0f) + f * ((L.bottom - ch / 2.0f) - (L.top + ch / 2.0f));
  } else {
    cx = (L.left + cw / 2.0f) + f * ((L.right - cw / 2.0f) - (L.left + cw / 2.0f));
    cy = (L.top + L.bottom) / 2.0f;
    if (skewed) {
      // The knob climbs with the slider's own value, so marks move with it.
      lineLength -= m.bottom;
      cx += m.left;
      cy = m.top + L.bottom - ch / 2.0f + (m.right - value * lineLength) + m.top;
    }
  }
  child->SetOverrideDimension(cx + cw * m.left, cy + ch * m.top, 0.0f, 0.0f);
  child->SetAlign(kCentred);
}

// --- events ----------------------------------------------------------------------------

void cDialogSlider::OnChildEvent(cDialogBase* child, const std::string& event, int32_t eventValue) {
  (void)eventValue;
  if (dragChild != nullptr) {
    if (child != dragChild) return;
    if (event == "lostFocus") {
      dragChild = nullptr;
    } else if (event == "up") {
      dragChild = nullptr;
      // A click without a drag toggles an on/off slider.
      if (!IsDisabledInTree() && !changedSinceDown && minValue == 0.0f && maxValue == 1.0f && isInteger) {
        SetValue(GetValue() == 0.0f ? 1.0f : 0.0f, false, true);
      }
    }
    return;
  }
  if (event == "down" && child != nullptr && (child == knob || child == line)) {
    dragChild = child;
    changedSinceDown = false;
  }
}

void cDialogSlider::OnPropertyChanged(cDialogBase* source, const char* property, const char* propertyValue) {
  (void)source;
  (void)property;
  (void)propertyValue;
}

bool cDialogSlider::SetProperty(const std::string& property, const void* propertyValue, int32_t kind) {
  if (kind == DIALOG_PROPERTY_NONE) {
    if (property == "down") {
      if (messageHook) messageHook(this, 1);
      QueueEvent("onClick");
      return true;
    }
    if (property == "press") {
      if (messageHook) messageHook(this, 5);
      QueueEvent("onPress");
      return true;
    }
    if (property == "up") {
      if (messageHook) messageHook(this, 4);
      QueueEvent("onUp");
      QueueEvent("onClickUp");
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_TEXT) {
    const char* text = PropertyText(propertyValue);
    if (property == "image" || property == "texture") {
      cDialogImage* background = GetLineBackground();
      if (background == nullptr) return false;
      background->SetTexture(text);
      QueueEvent("changed");
      return true;
    }
    if (property == "imageBall") {
      knob->SetTexture(text);
      QueueEvent("changed");
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_NUMBER) {
    float number = PropertyNumber(propertyValue);
    if (property == "value") {
      SetValue(number, false, false);
      return true;
    }
    if (property == "max") {
      SetMax(number);
      return true;
    }
    if (property == "min") {
      SetMin(number);
      return true;
    }
  }
  return false;
}

}  // namespace zqv
