// The text box: a one-line keyboard entry field. Letters, digits and spaces
// are appended after a fixed default text in an inner label, backspace
// deletes, Enter reports the box; a caret "|" blinks while the box has the
// key focus. Typing a letter or digit gives a box with a highlight the
// focus.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogText;

class cDialogTextBox : public cDialogProxy<cDialogTextBox, DIALOG_TYPE_TEXTBOX> {
 public:
  cDialogTextBox();
  explicit cDialogTextBox(const char* controlName);

  // The label's rectangle.
  sDialogRect GetBaseDimension() override;
  int32_t Update(float frameTime) override;

  // The label shows the default text alone; the entry is emptied.
  void Clear();
  void RemoveCaret();
  void AddCaret();

  void SetDefaultText(const std::string& utf8) { defaultText = utf8; }
  const std::string& GetDefaultText() const { return defaultText; }
  const std::string& GetEnteredText() const { return text; }
  cDialogText* GetLabel() const { return label; }

  cDialogText* label = nullptr;  // child "label"
  float blink = 0.0f;            // caret phase, 0..1 s
  std::string defaultText;       // UTF-8
  std::string text;              // the entered characters

 private:
  void Construct();
  void ShowEntry();
};

}  // namespace zqv
