// The text control: shows a literal text or the language text of a text id.
// Its drawing and layout come with the fonts.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogText : public cDialogProxy<cDialogText, DIALOG_TYPE_TEXT> {
 public:
  cDialogText() = default;
  explicit cDialogText(const char* controlName) : cDialogProxy(controlName) {}

  // The shown text, formatted for the control.
  virtual std::u16string GetText();

  // The literal text; the text id is emptied.
  void SetText(const std::u16string& value);
  // The text id; the literal text stays (a non-empty id wins).
  void SetTextID(const std::string& value) { textId = value; }
  const std::string& GetTextID() const { return textId; }
  const std::u16string& GetLiteralText() const { return text; }
  void SetExpand(bool value) { expand = value; }
  bool GetExpand() const { return expand; }
  // Pixels before screen scaling.
  void SetFontSize(int32_t value) { fontSize = value; }
  int32_t GetFontSize() const { return fontSize; }
  // The language text of the id, else the literal text; with expand,
  // variable references are replaced unless the text begins with "^!".
  std::u16string GetDisplayText();

  std::string textId;
  std::u16string text;
  bool expand = false;
  int32_t fontSize = 33;
};

}  // namespace zqv
