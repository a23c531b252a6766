#include "ui/internal/pixel_size.h"

#include <cmath>

#include "ui/dialog_base.h"
#include "ui/dialog_layout.h"

namespace zqv {

void cDialogPixelSize::SetTextureDimension(cDialogBase& self, const char* picture, float factor) {
  if (picture == nullptr) {
    self.MarkDirty();
    return;
  }
  std::string pictureName(picture);
  if (pictureName == "screenSize") {
    pixelSize = sDialogPoint{-1.0f, -1.0f};
    pixelUnit = sDialogPoint{1.0f, 1.0f};
  } else {
    pixelSize = sDialogPoint{};
    pixelUnit = sDialogPoint{};
    sDialogPoint size;
    if (FindPicturePixelSize(pictureName.c_str(), factor, &size)) {
      pixelSize = size;
      pixelUnit = sDialogPoint{1.0f, 1.0f};
    }
  }
  textureDimensionName = pictureName;
  self.MarkDirty();
}

void cDialogPixelSize::SetPixelDimension(cDialogBase& self, float width, float height, float unitX, float unitY) {
  pixelSize = sDialogPoint{width, height};
  pixelUnit = sDialogPoint{unitX, unitY};
  self.MarkDirty();
}

sPixelDimension cDialogPixelSize::GetPixelDimension(const cDialogBase& self) const {
  sPixelDimension d = GetPixelSettings();
  if (d.width >= 0.0f && d.height >= 0.0f) return d;
  sDialogPoint grid = PixelGrid(self.FindSizedAncestor());
  if (d.width < 0.0f) {
    d.width = std::fabs(d.width) * grid.x;
    d.unitX = 1.0f;
  }
  if (d.height < 0.0f) {
    d.height = std::fabs(d.height) * grid.y;
    d.unitY = 1.0f;
  }
  return d;
}

sDialogPoint cDialogPixelSize::PixelGrid(const cDialogBase* sizedAncestor) {
  if (sizedAncestor != nullptr) {
    sPixelDimension a = sizedAncestor->GetPixelDimension();
    return sDialogPoint{SafeDivide(a.width, a.unitX), SafeDivide(a.height, a.unitY)};
  }
  sDialogPoint view = DialogViewSize();
  const sDialogPoint& ratio = CurrentLayoutRatio();
  return sDialogPoint{SafeDivide(view.x, ratio.x), SafeDivide(view.y, ratio.y)};
}

}  // namespace zqv
