// The news-ticker label: a text that moves across its rectangle at a
// constant speed and comes back from the other side.
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/dialog_text.h"

namespace zqv {

class cDialogTextScroller : public cDialogText {
 public:
  cDialogTextScroller() = default;
  explicit cDialogTextScroller(const char* controlName) : cDialogText(controlName) {}

  // Moves the text by speed x frame time and draws it; -1 when the font is
  // missing. A hidden scroller keeps its offset.
  int32_t Update(float frameTime) override;
  // "offset" as a number; the rest as the label takes it.
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;
  // A horizontal scroller shows its text on one line.
  std::u16string GetText() override;

  void SetSpeed(float value) { speed = value; }
  float GetSpeed() const { return speed; }
  void SetOffset(float value) { offset = value; }
  float GetOffset() const { return offset; }
  void SetVertical(bool value) { vertical = value; }
  bool IsVertical() const { return vertical; }

  float speed = 0.01f;   // dialog units per second; negative runs the other way
  float offset = -1.0f;  // of the text from the rectangle's left (or top) edge
  bool vertical = false;
};

}  // namespace zqv
