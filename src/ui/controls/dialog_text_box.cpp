#include "ui/controls/dialog_text_box.h"

#include <cmath>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr char16_t kCaret = u'|';

int32_t KeyState(cXControll* input, int32_t key) { return input != nullptr ? input->GetKeyState(key) : 0; }
bool Pressed(cXControll* input, int32_t key) { return (KeyState(input, key) & 2) != 0; }
bool Held(cXControll* input, int32_t key) { return (KeyState(input, key) & 1) != 0; }

bool AnyPressed(cXControll* input, int32_t first, int32_t last) {
  for (int32_t key = first; key <= last; ++key) {
    if (Pressed(input, key)) return true;
  }
  return false;
}

}  // namespace

cDialogTextBox::cDialogTextBox() { Construct(); }

cDialogTextBox::cDialogTextBox(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogTextBox::Construct() {
  label = new cDialogText("label");
  AddChild(label, false);
  label->SetDimension(0.0f, 0.0f, 0.0f, 0.0f);
  label->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_BOTTOM);
  SetFocusFlag(false);
  SetEnable(true);
}

sDialogRect cDialogTextBox::GetBaseDimension() { return label->GetBaseDimension(); }

void cDialogTextBox::ShowEntry() { label->SetTextUtf8(defaultText + text); }

void cDialogTextBox::Clear() {
  blink = 0.0f;
  label->SetTextUtf8(defaultText);
  text.clear();
}

void cDialogTextBox::RemoveCaret() {
  std::u16string shown = label->GetDisplayText();
  if (!shown.empty() && shown.back() == kCaret) {
    shown.pop_back();
    label->SetText(shown);
  }
}

void cDialogTextBox::AddCaret() {
  std::u16string shown = label->GetDisplayText();
  if (shown.empty() || shown.back() != kCaret) label->SetText(shown + kCaret);
}

int32_t cDialogTextBox::Update(float frameTime) {
  if (!IsVisibleInTree()) {
    RemoveCaret();
    blink = 0.0f;
    return 0;
  }
  cXControll* input = DialogInput();
  if (KeyFocusOwner() != this) {
    // A letter or digit asks for the focus, which only a box with a
    // highlight takes; the key is then entered below.
    if (AnyPressed(input, 'A', 'Z')) SetKeyFocus(this);
    if (AnyPressed(input, '0', '9')) SetKeyFocus(this);
    if (KeyFocusOwner() != this) {
      RemoveCaret();
      blink = 0.0f;
      return 0;
    }
  }
  const bool shift = Held(input, DIALOG_KEY_LEFT_SHIFT) || Held(input, DIALOG_KEY_RIGHT_SHIFT);
  auto enter = [this](char c) {
    RemoveCaret();
    blink = 0.0f;
    text.push_back(c);
    ShowEntry();
  };
  for (int32_t key = 'A'; key <= 'Z'; ++key) {
    if (Pressed(input, key)) enter(static_cast<char>(shift ? key : key + 32));
  }
  for (int32_t key = '0'; key <= '9'; ++key) {
    if (Pressed(input, key)) enter(static_cast<char>(key));
  }
  if (Pressed(input, DIALOG_KEY_SPACE)) enter(' ');
  if (Pressed(input, DIALOG_KEY_BACKSPACE)) {
    RemoveCaret();
    blink = 0.0f;
    if (!text.empty()) {
      text.pop_back();
      ShowEntry();
    }
  }
  if (Pressed(input, DIALOG_KEY_ENTER) && messageHook) messageHook(this, 1);
  blink = std::fmod(blink + frameTime, 1.0f);
  if (blink <= 0.5f) {
    AddCaret();
  } else {
    RemoveCaret();
  }
  return 0;
}

}  // namespace zqv
