// A control's own colour and alpha on the 0..255 scale, and the colour
// multiplied down the tree from the root.
#pragma once

#include <string>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogColor {
 public:
  void SetColor(const sDialogColor& value) { color = value; }
  const sDialogColor& GetColor() const { return color; }
  // "#RRGGBB", "#RRGGBBAA" or "r,g,b,a"; an empty text changes nothing.
  void SetColorText(const std::string& text);
  void SetAlpha(float value) { color.a = value; }
  float GetAlpha() const { return color.a; }
  // The owner's colour (its slot 4) times every ancestor's.
  static sDialogColor GetWorldColor(cDialogBase& owner);

 private:
  sDialogColor color;
};

}  // namespace zqv
