// The text label: one text in one font, from a language key or given
// literally, optionally with the value of a linked slider or radio panel
// written over its first "$", wrapped into a rectangle or kept on one line.
// Buttons, check boxes and the other widgets own labels as inner controls,
// so the rules here decide how their captions look too.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cFont;

class cDialogText : public cDialogProxy<cDialogText, DIALOG_TYPE_TEXT> {
 public:
  cDialogText() = default;
  explicit cDialogText(const char* controlName) : cDialogProxy(controlName) {}

  // --- virtual operations ---
  // The laid-out text's bounds; the empty rectangle at the control's
  // position when nothing could be laid out.
  sDialogRect GetBaseDimension() override;
  void UpdateLayout() override {}
  // Draws the text, then the base click handling.
  int32_t Update(float frameTime) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;
  // The shown text: the display text with the linked value over its first
  // "$" (while text commands are on and the text does not begin with "^!").
  virtual std::u16string GetText();

  // The literal text; the text id is emptied.
  void SetText(const std::u16string& value);
  // The text id; the literal text stays (a non-empty id wins).
  void SetTextID(const std::string& value) { textId = value; }
  const std::string& GetTextID() const { return textId; }
  const std::u16string& GetLiteralText() const { return text; }
  // Text commands: the "$" value, variable expansion, the font's colour codes.
  void SetControlCommand(bool value) { controlCommand = value; }
  bool GetControlCommand() const { return controlCommand; }
  // Pixels before screen scaling.
  void SetFontSize(int32_t value) { fontSize = value; }
  int32_t GetFontSize() const { return fontSize; }
  void SetFont(const std::string& value) { font = value; }
  // The own font name, else the nearest one up the tree (empty: none).
  const std::string& GetFontName() const;
  // The language text of the id, else the literal text; with text commands,
  // variable references are replaced unless the text begins with "^!".
  std::u16string GetDisplayText();
  const sDialogRect& GetTextBounds() const { return textBounds; }
  const std::u16string& GetShownText() const { return shownText; }

  // Lays the text out and, unless only measuring, draws it; false when the
  // label is hidden, has no font or no text.
  bool Layout(bool draw);

  std::string font;
  std::string textId;
  std::u16string shownText;  // the text last laid out
  std::u16string text;
  float min = 0.0f;  // the range a linked value is mapped onto
  float max = 1.0f;
  sDialogRect textBounds;
  int32_t fontSize = 33;
  bool isInteger = false;
  bool isInverse = false;
  bool isWrap = false;        // wrapped into the parent's base rectangle
  bool isWrapScroll = false;  // a text too wide keeps its end visible
  bool controlCommand = true;
  cDialogBase* linkedControl = nullptr;  // the control named by the tag, once found

 protected:
  // The font of the name, or null after the "font( %s ) nem letezik" line
  // under the tag given.
  static cFont* FindLabelFont(const std::string& fontName, const char* logTag);
  // The control's alignment as text flags: the ratio and grid words a label
  // may inherit from its parent mean something else to the font.
  uint32_t TextAlignFlags() const;
  // The value of the linked control written as the label formats it.
  std::u16string FormatLinkedValue(cDialogBase* linked) const;
};

// The caption properties a widget with a normal and a secondary label
// takes for both: "text"/"label", "textID"/"labelID"/"langID",
// "labelColor", "labelDimension", "labelScale" and "labelSize" (the font
// size and the scale size / 33). True when the name and kind were one of them.
bool SetCaptionProperty(cDialogText* first, cDialogText* second, const std::string& property, const void* value,
                        int32_t kind);

}  // namespace zqv
