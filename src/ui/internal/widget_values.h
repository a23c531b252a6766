// What any control answers for the widgets that hold a value or a text: a
// radio panel's index or a slider's value and range (what a linked label
// shows), and the text written into a label. Other kinds answer -1, an
// empty range, and take no text.
#pragma once

#include <string>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogWidgetValues {
 public:
  // Radio panel: the selected index; slider: its value; else -1.
  static float GetValue(cDialogBase& owner);
  // Slider: minimum and maximum; else 0, 0.
  static sDialogPoint GetValueRange(cDialogBase& owner);
  // Text controls only: the literal text from UTF-8, the text id cleared.
  static void SetTextUtf8(cDialogBase& owner, const std::string& value);
};

}  // namespace zqv
