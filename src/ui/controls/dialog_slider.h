// The slider: a number between a minimum and a maximum set by dragging a
// knob along a line (a progress bar whose foreground follows the knob), with
// optional balls at the line's ends and marks pinned at values. Horizontal
// or vertical, integer-only with a click per step, inverted, or skewed.
// Every change queues "onValueChanged", tells the parent and reports.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cDialogProgressBar;

class cDialogSlider : public cDialogProxy<cDialogSlider, DIALOG_TYPE_SLIDER> {
 public:
  cDialogSlider();
  explicit cDialogSlider(const char* controlName);

  // --- virtual operations ---
  // Masks the line, follows a drag, fills the line and places the knob and
  // the marks.
  int32_t Update(float frameTime) override;
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Clamps (and truncates an integer slider); a change, or setStart, queues
  // the events. True when the value changed.
  bool SetValue(float value, bool setStart, bool playSound);
  // The reported value: inverted sliders report max - value + min.
  float GetValue() const;
  float GetInternalValue() const { return value; }
  void SetMin(float value);
  void SetMax(float value);
  float GetMin() const { return minValue; }
  float GetMax() const { return maxValue; }
  // One step of the knob: 1 for integer sliders, a tenth of the range else.
  void StepUp();
  void StepDown();
  void SetInteger(bool value) { isInteger = value; }
  bool IsInteger() const { return isInteger; }
  void SetInverse(bool value) { isInverse = value; }
  bool IsInverse() const { return isInverse; }
  void SetVertical(bool value);
  bool IsVertical() const { return vertical; }
  void SetSkewed(bool value) { skewed = value; }
  void SetStepValue(float value) { step = value; }
  float GetStepValue() const { return step; }
  void SetStartValue(float value) { startValue = value; }
  float GetStartValue() const { return startValue; }
  // The used part of the line: from the first fraction, to the second
  // fraction of the rest.
  void SetMask(float start, float end);
  void SetImagesScale(float value);
  // The balls at the line's ends, made on first use.
  cDialogImage* SetLeftBallTexture(const char* pictureName);
  cDialogImage* SetRightBallTexture(const char* pictureName);

  // A picture named "mark<n>" pinned at a value.
  cDialogImage* AddMark(const char* pictureName, float value);
  // Clamped to 0..1; nothing for a control that is no mark.
  void SetMarkValue(cDialogBase* mark, float value);
  void ClearMarks();
  const std::map<cDialogImage*, float>& GetMarks() const { return marks; }

  cDialogImage* GetKnob() const { return knob; }
  cDialogProgressBar* GetLine() const { return line; }
  cDialogImage* GetLineBackground() const;
  cDialogImage* GetLineForeground() const;
  cDialogImage* GetLeftBall() const { return leftBall; }
  cDialogImage* GetRightBall() const { return rightBall; }
  const sDialogRect& GetLineRect() const { return lineRect; }
  cDialogBase* GetDragChild() const { return dragChild; }

  // Places a child at a value along the line (its fraction of the range).
  void PlaceChild(cDialogBase* child, float value);

  cDialogImage* leftBall = nullptr;
  cDialogImage* rightBall = nullptr;
  cDialogImage* knob = nullptr;          // child "slider"
  cDialogProgressBar* line = nullptr;    // child "line"
  std::map<cDialogImage*, float> marks;  // owned through the child list
  float minValue = 0.0f;
  float maxValue = 10.0f;
  float value = 0.0f;
  float startValue = 0.0f;
  float travelStart = 0.0f;  // pointer coordinates mapped to min and max
  float travelEnd = 0.0f;
  float step = 1.0f;
  bool isInteger = false;
  bool isInverse = false;
  float lineLength = 0.0f;
  sDialogRect lineRect;
  float maskStart = 0.0f;
  float maskEnd = 1.0f;
  bool changedSinceDown = false;
  bool vertical = false;
  float reportedValue = 0.0f;
  cDialogBase* dragChild = nullptr;  // the knob or the line while dragged
  bool skewed = false;

 private:
  void Construct();
  cDialogImage* Ball(cDialogImage*& ball, const char* childName, const char* pictureName);
  // (v - min) / |max - min|; 0 over an empty range.
  float Fraction(float v) const;
  void FollowDrag();
};

}  // namespace zqv
