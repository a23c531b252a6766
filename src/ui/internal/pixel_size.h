// A control's pixel size: from a picture ("textureDimension"), the screen
// ("screenSize", kept as -1) or set directly, with the units it spans. A
// control with a pixel size is laid out by it, and its descendants in its
// pixels.
#pragma once

#include <string>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogPixelSize {
 public:
  // Pixel size from a picture (atlas item or texture) or "screenSize"; a
  // null picture keeps the size. The control is marked dirty.
  void SetTextureDimension(cDialogBase& self, const char* picture, float factor);
  void SetPixelDimension(cDialogBase& self, float width, float height, float unitX, float unitY);
  void SetPixelSize(cDialogBase& self, float width, float height) {
    SetPixelDimension(self, width, height, 1.0f, 1.0f);
  }
  sPixelDimension GetPixelSettings() const {
    return sPixelDimension{pixelUnit.x, pixelUnit.y, pixelSize.x, pixelSize.y};
  }
  // Units and sizes with a screen-sized (-1) value resolved against the
  // sized ancestor of the control, else the screen.
  sPixelDimension GetPixelDimension(const cDialogBase& self) const;
  bool HasPixelSize() const { return pixelSize.x != 0.0f && pixelSize.y != 0.0f; }
  const std::string& GetTextureDimensionName() const { return textureDimensionName; }

  // Pixels per unit of the sized ancestor, or of the screen at the current
  // layout ratio.
  static sDialogPoint PixelGrid(const cDialogBase* sizedAncestor);

 private:
  std::string textureDimensionName;
  sDialogPoint pixelUnit;
  sDialogPoint pixelSize;  // 0: none; -1: the screen's size
};

}  // namespace zqv
