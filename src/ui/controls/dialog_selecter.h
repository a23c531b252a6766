// The selecter: a row of options of which one is shown, stepped through
// with a left and a right arrow that turn into their disabled pictures at
// the ends. The options are the children after the five built-in ones.
#pragma once

#include <cstdint>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cDialogText;

class cDialogSelecter : public cDialogProxy<cDialogSelecter, DIALOG_TYPE_SELECTER> {
 public:
  // Children before the first option.
  static constexpr int32_t kBuiltInChildren = 5;

  cDialogSelecter();
  explicit cDialogSelecter(const char* controlName);

  // One step per press of an arrow, until pointer 0 is released.
  int32_t Update(float frameTime) override;

  // Shows option i alone (none past the last) and sets the arrows; no
  // clamping, no report.
  void SetIndex(int32_t value);
  int32_t GetIndex() const { return index; }
  int32_t GetOptionCount() const { return GetChildCount() - kBuiltInChildren; }

  cDialogImage* GetLeft() const { return left; }
  cDialogImage* GetRight() const { return right; }
  cDialogImage* GetDisabledLeft() const { return disabledLeft; }
  cDialogImage* GetDisabledRight() const { return disabledRight; }
  cDialogText* GetLabel() const { return label; }

  cDialogImage* left = nullptr;           // child "left"
  cDialogImage* right = nullptr;          // child "right"
  cDialogImage* disabledRight = nullptr;  // child "disabledRight"
  cDialogImage* disabledLeft = nullptr;   // child "disabledLeft"
  cDialogText* label = nullptr;           // child "label"
  int32_t index = 0;
  bool latched = false;  // a step was taken; waits for pointer 0 to go up

 private:
  void Construct();
  // A press of one arrow: the step when there is one, the click either way.
  void Press(int32_t step, bool possible);
};

}  // namespace zqv
