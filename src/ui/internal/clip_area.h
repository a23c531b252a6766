// A control's clip area and margin: the clip rectangle (screen units, or
// fractions of the parent's base rectangle in mode 1), cut by every clip up
// the tree, and the margin widgets keep inside their rectangle.
#pragma once

#include <cstdint>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogClipArea {
 public:
  void SetClipMode(int32_t value) { clipMode = value; }
  int32_t GetClipMode() const { return clipMode; }
  void SetClip(const sDialogRect& value) { clip = value; }
  const sDialogRect& GetOwnClip() const { return clip; }
  // The owner's clip cut by its ancestors' (empty when they do not meet).
  static sDialogRect GetClipRect(cDialogBase& owner);
  void SetMargin(const sDialogRect& value) { margin = value; }
  const sDialogRect& GetMargin() const { return margin; }

 private:
  int32_t clipMode = 0;  // 1: clip relative to the parent's base rectangle
  sDialogRect clip{0.0f, 0.0f, 1.0f, 1.0f};
  sDialogRect margin;
};

}  // namespace zqv
