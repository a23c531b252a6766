#include "ui/controls/dialog_progress_bar.h"

#include <cstdio>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_property.h"

namespace zqv {

cDialogProgressBar::cDialogProgressBar() { Construct(); }

cDialogProgressBar::cDialogProgressBar(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogProgressBar::Construct() {
  background = new cDialogImage("background");
  foreground = new cDialogImage("foreground");
  label = new cDialogText("label");
  label2 = new cDialogText("label2");
  AddChild(background, false);
  AddChild(foreground, false);
  AddChild(label, false);
  AddChild(label2, false);
  percentVisible = true;
  maxValue = 1.0f;
  value = 1.0f;
  ShowPercentage();
  fillType = PROGRESS_FILL_LEFT;
}

float cDialogProgressBar::Fraction() const { return maxValue != 0.0f ? value / maxValue : 0.0f; }

void cDialogProgressBar::ShowPercentage() {
  // "#" stands for the per cent sign in the game's fonts.
  char text[32];
  std::snprintf(text, sizeof(text), "%d %c", SaturatingInt(Fraction() * 100.0f), '#');
  label->SetTextUtf8(text);
}

void cDialogProgressBar::SetValue(float newValue) {
  value = newValue;
  if (percentVisible) ShowPercentage();
}

void cDialogProgressBar::SetPercentVisible(bool visibleValue) {
  if (visibleValue == percentVisible) return;
  percentVisible = visibleValue;
  if (visibleValue) ShowPercentage();
  label->SetVisible(visibleValue, true);
}

void cDialogProgressBar::SetLabel(const std::string& utf8) { label2->SetTextUtf8(utf8); }

void cDialogProgressBar::SetImagesScale(float scaleValue) {
  background->SetScale(scaleValue);
  foreground->SetScale(scaleValue);
}

bool cDialogProgressBar::SetProperty(const std::string& property, const void* propertyValue, int32_t kind) {
  if (kind == DIALOG_PROPERTY_TEXT && (property == "textID" || property == "labelID" || property == "langID")) {
    label2->SetTextID(PropertyText(propertyValue));
    return true;
  }
  return false;
}

int32_t cDialogProgressBar::Update(float frameTime) {
  (void)frameTime;
  if (background == nullptr || foreground == nullptr) return 0;
  HandlePointer();
  sDialogRect r = background->GetBaseDimension();
  if (r.left == r.right) return 0;
  const float f = Fraction();
  switch (fillType) {
    case PROGRESS_FILL_UP: r.bottom = r.top + f * (r.bottom - r.top); break;
    case PROGRESS_FILL_DOWN: r.top = r.top + f * (r.bottom - r.top); break;
    case PROGRESS_FILL_LEFT: r.right = r.left + f * (r.right - r.left); break;
    case PROGRESS_FILL_RIGHT: r.left = r.left + f * (r.right - r.left); break;
    default: break;
  }
  // The foreground keeps its size; the clip cuts it when it is drawn.
  foreground->SetClip(r);
  return 0;
}

}  // namespace zqv
