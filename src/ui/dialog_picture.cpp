#include "ui/dialog_picture.h"

#include <utility>

#include "draw2d/atlas_map.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/atlas_item.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

sDialogPicture FindDialogPicture(const std::string& name) {
  sDialogPicture picture;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || name.empty()) return picture;
  if (GetDialogFrameworkSettings().useAtlas && kernel->m_manAtlasMap != nullptr) {
    picture.item = kernel->m_manAtlasMap->FindItem(name);
    if (picture.item != nullptr) return picture;
  }
  if (kernel->m_manTexture != nullptr) picture.texture = kernel->m_manTexture->Search(name);
  return picture;
}

sDialogPoint PicturePixelSize(const sDialogPicture& picture) {
  if (picture.item != nullptr) {
    sDialogPoint size{picture.item->width, picture.item->height};
    if (picture.item->rotate == 1) std::swap(size.x, size.y);
    return size;
  }
  if (picture.texture != nullptr) {
    return sDialogPoint{static_cast<float>(picture.texture->GetWidth()),
                        static_cast<float>(picture.texture->GetHeight())};
  }
  return sDialogPoint{};
}

uint32_t PictureTexel(const sDialogPicture& picture, float fx, float fy) {
  cTexture* texture = picture.texture;
  if (picture.item != nullptr) {
    texture = picture.item->texture;
    if (texture == nullptr) return 0;
    const sAtlasItem& item = *picture.item;
    float u = item.uLeft + (item.uRight - item.uLeft) * fx;
    float v = item.vTop + (item.vBottom - item.vTop) * fy;
    return texture->GetPixel(static_cast<float>(texture->GetWidth()) * u, static_cast<float>(texture->GetHeight()) * v,
                             false);
  }
  if (texture == nullptr) return 0;
  return texture->GetPixel(static_cast<float>(texture->GetWidth()) * fx, static_cast<float>(texture->GetHeight()) * fy,
                           false);
}

}  // namespace zqv
