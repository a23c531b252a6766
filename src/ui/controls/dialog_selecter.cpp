#include "ui/controls/dialog_selecter.h"

#include <cstring>

#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

namespace {

constexpr int32_t kPointerWentUp = 4;

bool IsArrowName(const char* name) {
  if (name == nullptr) return false;
  for (const char* arrow : {"left", "right", "disabledLeft", "disabledRight"}) {
    if (std::strcmp(name, arrow) == 0) return true;
  }
  return false;
}

}  // namespace

cDialogSelecter::cDialogSelecter() { Construct(); }

cDialogSelecter::cDialogSelecter(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogSelecter::Construct() {
  label = new cDialogText("label");
  left = new cDialogImage("left");
  right = new cDialogImage("right");
  disabledRight = new cDialogImage("disabledRight");
  disabledLeft = new cDialogImage("disabledLeft");
  AddChild(label, false);
  AddChild(left, false);
  AddChild(right, false);
  AddChild(disabledRight, false);
  AddChild(disabledLeft, false);
  SetFocusFlag(false);
  SetEnable(true);
  latched = false;
}

void cDialogSelecter::SetIndex(int32_t value) {
  index = value;
  const int32_t count = GetChildCount();
  for (int32_t i = kBuiltInChildren; i < count; ++i) {
    cDialogBase* child = GetChild(i);
    if (!IsArrowName(child->GetName())) child->SetVisible(false, true);
  }
  // A negative index shows no option (and never one of the built-in children).
  if (value >= 0 && count >= value + kBuiltInChildren + 1) GetChild(value + kBuiltInChildren)->SetVisible(true, true);

  if (!left->GetTexture().empty() && !right->GetTexture().empty()) {
    bool atEnd = false;
    if (value != 0) {
      left->SetVisible(true, true);
      disabledLeft->SetVisible(false, true);
      atEnd = count == value + kBuiltInChildren + 1;
    } else {
      left->SetVisible(false, true);
      disabledLeft->SetVisible(true, true);
    }
    right->SetVisible(!atEnd, true);
    disabledRight->SetVisible(atEnd, true);
  } else {
    left->SetVisible(true, true);
    right->SetVisible(true, true);
  }
}

void cDialogSelecter::Press(int32_t step, bool possible) {
  if (possible) {
    SetIndex(index + step);
    if (messageHook) messageHook(this, 2);
  }
  // The click answers every press, also one that cannot step.
  PlayClickSound();
  SetFocusFlag(true);
  latched = true;
}

int32_t cDialogSelecter::Update(float frameTime) {
  (void)frameTime;
  if (!latched && IsEnabledInTree(false)) {
    if (IsPointerPressedOn(left) != 0) {
      Press(-1, index > 0);
    } else if (IsPointerPressedOn(right) != 0) {
      Press(1, index < GetChildCount() - kBuiltInChildren - 1);
    }
  }
  if ((DialogPointerState(0) & kPointerWentUp) != 0) {
    latched = false;
    SetFocusFlag(false);
  }
  return 0;
}

}  // namespace zqv
