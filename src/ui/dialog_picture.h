// Pictures by name, as every control that shows or measures one finds them:
// an atlas item when a dialog set uses atlases, else a registered texture.
#pragma once

#include <string>

#include "ui/dialog_geometry.h"

namespace zqv {

class cTexture;
struct sAtlasItem;

struct sDialogPicture {
  sAtlasItem* item = nullptr;
  cTexture* texture = nullptr;
  bool Found() const { return item != nullptr || texture != nullptr; }
};

// The atlas item of that name (atlases in use and an atlas manager present),
// else the registered texture; neither when nothing has the name.
sDialogPicture FindDialogPicture(const std::string& name);

// The picture's size in pixels as it is stored (an item turned in its atlas
// is turned back); 0, 0 without a picture.
sDialogPoint PicturePixelSize(const sDialogPicture& picture);

// The texel under fractions (fx, fy) of the picture, red in the low byte and
// alpha in the top byte; 0 without a picture or texture.
uint32_t PictureTexel(const sDialogPicture& picture, float fx, float fy);

// Alpha above 128, as the pointer tests count a texel opaque.
inline bool IsOpaqueTexel(uint32_t texel) { return (texel >> 24) > 128; }

}  // namespace zqv
